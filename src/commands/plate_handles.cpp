#include "plate_handles.hpp"

namespace veltrine::commands {

std::optional<std::string> PlateHandles::keep(SharedPlates plates) {
    const std::size_t bytes = plates->byte_size();
    if (bytes > budget_) {
        return std::nullopt;
    }
    const std::lock_guard guard(lock_);
    while (bytes_ + bytes > budget_ && !order_.empty()) {
        const auto oldest = std::prev(order_.end());
        bytes_ -= oldest->plates->byte_size();
        by_handle_.erase(oldest->handle);
        order_.erase(oldest);
    }
    std::string handle = "plates-" + std::to_string(++last_handle_);
    order_.push_front({handle, std::move(plates)});
    by_handle_.emplace(handle, order_.begin());
    bytes_ += bytes;
    return handle;
}

std::expected<SharedPlates, std::string> PlateHandles::find(const std::string& handle) {
    const std::lock_guard guard(lock_);
    const auto found = by_handle_.find(handle);
    if (found == by_handle_.end()) {
        return std::unexpected(
            std::string("These plates are no longer kept. Render the page's separations again."));
    }
    order_.splice(order_.begin(), order_, found->second);
    return found->second->plates;
}

void PlateHandles::release(const std::string& handle) {
    const std::lock_guard guard(lock_);
    const auto found = by_handle_.find(handle);
    if (found == by_handle_.end()) {
        return;
    }
    bytes_ -= found->second->plates->byte_size();
    order_.erase(found->second);
    by_handle_.erase(found);
}

} // namespace veltrine::commands
