#include <veltrine/app/core_menu.hpp>

namespace veltrine::app {

std::optional<std::string_view> menu_event_for(std::string_view id) {
    for (const auto& item : core_menu_items) {
        if (item.id == id) {
            return item.event;
        }
    }
    return std::nullopt;
}

} // namespace veltrine::app
