// Values registered once at startup and reachable from every handler and
// command for the whole run, looked up by type.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace veltrine::shell {

class SharedState {
public:
    template <class T>
    void manage(std::shared_ptr<T> value) {
        values_[std::type_index(typeid(T))] = std::move(value);
    }

    // The value registered for T, or null.
    template <class T>
    T* find() const {
        const auto found = values_.find(std::type_index(typeid(T)));
        return found == values_.end() ? nullptr : static_cast<T*>(found->second.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

} // namespace veltrine::shell
