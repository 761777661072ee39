#include <veltrine/support/large_buffer.hpp>

#include <cerrno>
#include <sys/mman.h>

namespace veltrine {

namespace {

// The huge page size on x86-64 and most 64-bit ARM systems. Elsewhere the
// advice is simply not taken.
constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t small_page = 4096;

std::size_t whole_huge_pages(std::size_t size) {
    return (size + huge_page - 1) & ~(huge_page - 1);
}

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
    const std::size_t rounded = whole_huge_pages(size);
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

void LargeBuffer::make_ready() noexcept {
    if (footprint_ == 0) {
        return;
    }
    // One call for the whole range where the system has it (Linux 5.14);
    // else a write to every small page, each a fault of its own.
    if (::madvise(bytes_.data(), footprint_, MADV_POPULATE_WRITE) == 0) {
        return;
    }
    volatile std::uint8_t* const memory = bytes_.data();
    for (std::size_t at = 0; at < footprint_; at += small_page) {
        memory[at] = 0;
    }
}

bool LargeBuffer::keep_first(std::size_t size) noexcept {
    if (size > bytes_.size()) {
        return false;
    }
    const std::size_t kept = whole_huge_pages(size);
    if (kept < footprint_) {
        // The tail past the kept huge pages goes back, alignment slack included.
        std::uint8_t* const tail = bytes_.data() + kept;
        const auto mapping_end = mapping_.data() + mapping_.size();
        ::munmap(tail, static_cast<std::size_t>(mapping_end - tail));
        mapping_ = mapping_.first(static_cast<std::size_t>(tail - mapping_.data()));
        footprint_ = kept;
    }
    bytes_ = bytes_.first(size);
    return true;
}

} // namespace veltrine
