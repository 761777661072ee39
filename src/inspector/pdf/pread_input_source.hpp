// A QPDF input source that reads a regular file with positioned reads through
// a small block cache.
//
// QPDF's own file source seeks before every read, which dominates the time of
// walking a large document. Reading whole blocks with pread keeps that cost
// down without holding the file in memory, and a file that shrinks while it is
// read simply ends early instead of faulting as a memory map would.
#pragma once

#include <veltrine/support/file_descriptor.hpp>

#include <qpdf/InputSource.hh>

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace veltrine::inspector {

class PreadInputSource final : public InputSource {
public:
    // Opens a regular file without waiting on a FIFO or device and without
    // following a link in its place; the error is a text for the user.
    static std::expected<std::shared_ptr<PreadInputSource>, std::string>
    open(const std::string& path, std::string description, FinalLink links);

    // Reads a regular file already open, `size` bytes long.
    static std::shared_ptr<PreadInputSource> adopt(FileDescriptor descriptor, qpdf_offset_t size,
                                                   std::string description);

    PreadInputSource(const PreadInputSource&) = delete;
    PreadInputSource& operator=(const PreadInputSource&) = delete;
    ~PreadInputSource() override = default;

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return description_; }
    qpdf_offset_t tell() override { return position_; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { position_ = 0; }
    size_t read(char* destination, size_t length) override;
    void unreadCh(char character) override;

    [[nodiscard]] qpdf_offset_t size() const { return size_; }

private:
    PreadInputSource(FileDescriptor descriptor, qpdf_offset_t size, std::string description);

    // Makes the block holding `offset` current; false at or past the end.
    bool load_block(qpdf_offset_t offset);

    FileDescriptor descriptor_;
    qpdf_offset_t size_;
    std::string description_;
    qpdf_offset_t position_ = 0;
    std::vector<char> block_;
    qpdf_offset_t block_start_ = -1;
    qpdf_offset_t block_length_ = 0;
};

} // namespace veltrine::inspector
