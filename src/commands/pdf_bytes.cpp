#include "pdf_bytes.hpp"

#include <veltrine/support/system_error_text.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::commands {

namespace {

// Closes the descriptor on every way out.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    [[nodiscard]] int get() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace

Reply pdf_file_size(file_access::FileAccess& access, const std::string& path) {
    const auto granted = access.require_file(path);
    if (!granted) {
        return Reply::error(granted.error());
    }
    struct stat status {};
    if (::stat(granted->c_str(), &status) != 0) {
        return Reply::error(system_error_text(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return Reply::error("Choose a PDF file.");
    }
    return Reply::json(std::to_string(status.st_size));
}

Reply read_pdf_range(file_access::FileAccess& access, const std::string& path, std::uint64_t begin,
                     std::uint64_t end) {
    const auto granted = access.require_file(path);
    if (!granted) {
        return Reply::error(granted.error());
    }
    if (begin >= end || end - begin > pdf_range_limit) {
        return Reply::error("Invalid PDF byte range.");
    }
    const OpenFile file(::open(granted->c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return Reply::error(system_error_text(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return Reply::error(system_error_text(errno));
    }
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) < end) {
        return Reply::error("PDF byte range exceeds the file size.");
    }
    // One allocation of the full size, then positioned reads until it is full.
    std::string buffer(static_cast<std::size_t>(end - begin), '\0');
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = ::pread(file.get(), buffer.data() + filled, buffer.size() - filled,
                                      static_cast<off_t>(begin + filled));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Reply::error(system_error_text(errno));
        }
        if (count == 0) {
            return Reply::error("failed to fill whole buffer");
        }
        filled += static_cast<std::size_t>(count);
    }
    return Reply::bytes(std::move(buffer));
}

} // namespace veltrine::commands
