#include "pdf/pread_input_source.hpp"

#include <veltrine/support/file_descriptor.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::inspector {

namespace {

constexpr qpdf_offset_t block_size = qpdf_offset_t{64} * 1024;

} // namespace

std::expected<std::shared_ptr<PreadInputSource>, std::string>
PreadInputSource::open(const std::string& path, std::string description, FinalLink links) {
    auto opened = open_regular_file(path, "This is not a regular file.", links);
    if (!opened) {
        return std::unexpected(std::move(opened.error()));
    }
    return std::shared_ptr<PreadInputSource>(new PreadInputSource(
        std::move(opened->descriptor), opened->status.st_size, std::move(description)));
}

std::shared_ptr<PreadInputSource>
PreadInputSource::adopt(FileDescriptor descriptor, qpdf_offset_t size, std::string description) {
    return std::shared_ptr<PreadInputSource>(
        new PreadInputSource(std::move(descriptor), size, std::move(description)));
}

PreadInputSource::PreadInputSource(FileDescriptor descriptor, qpdf_offset_t size,
                                   std::string description)
    : descriptor_(std::move(descriptor)), size_(size), description_(std::move(description)),
      block_(static_cast<std::size_t>(block_size)) {}

bool PreadInputSource::load_block(qpdf_offset_t offset) {
    if (offset < 0 || offset >= size_) {
        return false;
    }
    const qpdf_offset_t start = offset - (offset % block_size);
    if (start == block_start_) {
        return offset < block_start_ + block_length_;
    }
    const qpdf_offset_t wanted = std::min(block_size, size_ - start);
    const auto filled = read_at(descriptor_.get(), block_.data(), static_cast<std::size_t>(wanted),
                                static_cast<std::uint64_t>(start));
    if (!filled) {
        block_start_ = -1;
        throw std::runtime_error(system_error_text(filled.error()));
    }
    // A file that became shorter while it was read simply ends early.
    block_start_ = start;
    block_length_ = static_cast<qpdf_offset_t>(*filled);
    return offset < block_start_ + block_length_;
}

qpdf_offset_t PreadInputSource::findAndSkipNextEOL() {
    while (load_block(position_)) {
        const char* begin = block_.data() + (position_ - block_start_);
        const char* end = block_.data() + block_length_;
        const char* found = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        if (found == end) {
            position_ = block_start_ + block_length_;
            continue;
        }
        const qpdf_offset_t eol = block_start_ + (found - block_.data());
        position_ = eol + 1;
        char next = 0;
        while (load_block(position_)) {
            next = block_[static_cast<std::size_t>(position_ - block_start_)];
            if (next != '\r' && next != '\n') {
                break;
            }
            ++position_;
        }
        return eol;
    }
    position_ = std::max(position_, size_);
    last_offset = position_;
    return position_;
}

void PreadInputSource::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t target = 0;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = position_ + offset;
        break;
    case SEEK_END:
        target = size_ + offset;
        break;
    default:
        throw std::logic_error("invalid seek origin");
    }
    if (target < 0) {
        throw std::runtime_error("data was asked for before the beginning of the file");
    }
    position_ = target;
}

size_t PreadInputSource::read(char* destination, size_t length) {
    if (position_ >= size_) {
        last_offset = size_;
        return 0;
    }
    last_offset = position_;
    size_t copied = 0;
    while (copied < length && load_block(position_)) {
        const qpdf_offset_t available = block_start_ + block_length_ - position_;
        const auto count = std::min(static_cast<size_t>(available), length - copied);
        std::memcpy(destination + copied, block_.data() + (position_ - block_start_), count);
        copied += count;
        position_ += static_cast<qpdf_offset_t>(count);
    }
    return copied;
}

void PreadInputSource::unreadCh(char /*character*/) {
    if (position_ > 0) {
        --position_;
    }
}

} // namespace veltrine::inspector
