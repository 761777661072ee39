// Hands work to the GTK main thread from any thread.
#pragma once

#include <functional>

namespace veltrine::shell::gtk {

// Runs `job` on the main loop: soon, in order with other main-thread work.
// Jobs posted after the loop has ended never run.
void run_on_main_thread(std::function<void()> job);

} // namespace veltrine::shell::gtk
