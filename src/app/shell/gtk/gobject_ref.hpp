// An owning reference to a GObject, released on destruction.
#pragma once

#include <glib-object.h>
#include <utility>

namespace veltrine::shell::gtk {

template <class T>
class GObjectRef {
public:
    GObjectRef() = default;
    // Takes over a reference the caller owns.
    static GObjectRef adopt(T* object) { return GObjectRef(object); }
    // Adds a reference of its own.
    static GObjectRef retain(T* object) {
        return GObjectRef(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
    }
    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr) {
            g_object_ref(object_);
        }
    }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectRef() {
        if (object_ != nullptr) {
            g_object_unref(object_);
        }
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    explicit GObjectRef(T* object) : object_(object) {}
    T* object_ = nullptr;
};

} // namespace veltrine::shell::gtk
