#include "main_thread.hpp"

#include <glib.h>

namespace veltrine::shell::gtk {

void run_on_main_thread(std::function<void()> job) {
    auto* held = new std::function<void()>(std::move(job));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace veltrine::shell::gtk
