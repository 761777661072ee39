#include <veltrine/support/large_buffer.hpp>

#include <cerrno>
#include <sys/mman.h>

namespace veltrine {

namespace {

// The huge page size on x86-64 and most 64-bit ARM systems. Elsewhere the
// advice is simply not taken.
constexpr std::size_t huge_page = std::size_t{2} << 20;

void unmap(std::span<std::uint8_t> mapping) {
    if (!mapping.empty()) {
        ::munmap(mapping.data(), mapping.size());
    }
}

} // namespace

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        unmap(mapping_);
        mapping_ = std::exchange(other.mapping_, {});
        bytes_ = std::exchange(other.bytes_, {});
        footprint_ = std::exchange(other.footprint_, 0);
    }
    return *this;
}

LargeBuffer::~LargeBuffer() {
    unmap(mapping_);
}

std::expected<LargeBuffer, int> LargeBuffer::allocate(std::size_t size) {
    if (size == 0) {
        return LargeBuffer();
    }
    if (size > SIZE_MAX - 2 * huge_page) {
        return std::unexpected(ENOMEM);
    }
    // Whole huge pages from a huge page boundary: room for the bytes,
    // rounded up, and for the alignment.
    const std::size_t rounded = (size + huge_page - 1) & ~(huge_page - 1);
    const std::size_t length = rounded + huge_page;
    void* address =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        return std::unexpected(errno);
    }
    const std::span<std::uint8_t> mapping(static_cast<std::uint8_t*>(address), length);
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    const std::size_t skip = ((start + huge_page - 1) & ~(huge_page - 1)) - start;
    // Only advice: without huge pages the memory is there all the same.
    ::madvise(mapping.data() + skip, rounded, MADV_HUGEPAGE);
    return LargeBuffer(mapping, mapping.subspan(skip, size), rounded);
}

} // namespace veltrine
