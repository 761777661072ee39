// Work on many items side by side: one thread per processor, each taking the
// next item until none is left.
#pragma once

#include <cstddef>
#include <functional>

namespace veltrine::commands {

// Calls `work` once for each index below `count`, from the calling thread and
// up to one more per processor besides, and returns when all are done.
// `work` must be safe to call from several threads at once.
void for_each_index(std::size_t count, const std::function<void(std::size_t)>& work);

} // namespace veltrine::commands
