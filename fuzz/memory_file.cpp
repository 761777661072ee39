#include "fuzz_support.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace veltrine::fuzz {

MemoryFile::MemoryFile() : descriptor_(memfd_create("fuzz-input.pdf", MFD_CLOEXEC)) {
    require(descriptor_ >= 0, "memfd_create");
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

MemoryFile::~MemoryFile() {
    close(descriptor_);
}

void MemoryFile::assign(std::string_view bytes) {
    require(ftruncate(descriptor_, 0) == 0, "ftruncate");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = pwrite(descriptor_, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(written));
        require(count > 0, "pwrite");
        written += static_cast<std::size_t>(count);
    }
}

} // namespace veltrine::fuzz
