#include <veltrine/support/new_file.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine {

namespace {

constexpr int temporary_name_attempts = 16;

// Six letters or digits drawn from the system's random source.
std::expected<std::string, int> random_suffix() {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 248 is the largest multiple of 62 below 256: larger bytes are drawn
    // again so that every character is equally likely.
    constexpr unsigned char unbiased_limit = 248;
    std::string suffix;
    while (suffix.size() < 6) {
        std::array<unsigned char, 16> bytes{};
        const ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(errno);
        }
        for (std::size_t index = 0; index < static_cast<std::size_t>(got) && suffix.size() < 6;
             ++index) {
            if (bytes[index] < unbiased_limit) {
                suffix.push_back(alphabet[bytes[index] % alphabet.size()]);
            }
        }
    }
    return suffix;
}

// Writes every byte, repeating short and interrupted writes; the errno on
// failure.
int write_all(int descriptor, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A finished temporary file beside `destination`, with the permissions any
// new file of the user's gets, its bytes on the disk.
std::expected<std::string, std::string> written_temporary(const std::string& destination,
                                                          std::string_view content) {
    std::filesystem::path folder = std::filesystem::path(destination).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    auto temporary = create_temporary(folder);
    if (!temporary) {
        return std::unexpected(temporary.error());
    }
    int error = write_all(temporary->descriptor, content);
    if (error == 0 && (::fchmod(temporary->descriptor, new_file_mode()) != 0 ||
                       ::fsync(temporary->descriptor) != 0)) {
        error = errno;
    }
    if (::close(temporary->descriptor) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary->path.c_str());
        return std::unexpected(system_error_text(error));
    }
    return std::move(temporary->path);
}

} // namespace

std::expected<OpenedTemporary, std::string> create_temporary(const std::filesystem::path& folder) {
    int error = EEXIST;
    for (int attempt = 0; attempt < temporary_name_attempts && error == EEXIST; ++attempt) {
        const auto suffix = random_suffix();
        if (!suffix) {
            return std::unexpected(system_error_text(suffix.error()));
        }
        std::string path = (folder / (".tmp" + *suffix)).string();
        const int descriptor =
            ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (descriptor >= 0) {
            return OpenedTemporary{descriptor, std::move(path)};
        }
        error = errno;
    }
    return std::unexpected(system_error_text(error));
}

TemporaryFileGuard::~TemporaryFileGuard() {
    if (!released_) {
        ::unlink(path_.c_str());
    }
}

// The mask is read from /proc, because asking the system for it also changes
// it, for every thread at once.
mode_t new_file_mode() {
    constexpr mode_t everyone_reads_and_writes = 0666;
    constexpr mode_t usual_mask = 022;
    mode_t mask = usual_mask;
    if (std::FILE* status = std::fopen("/proc/self/status", "re"); status != nullptr) {
        std::array<char, 256> line{};
        while (std::fgets(line.data(), static_cast<int>(line.size()), status) != nullptr) {
            unsigned int value = 0;
            if (std::sscanf(line.data(), "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value) & 0777;
                break;
            }
        }
        std::fclose(status);
    }
    return everyone_reads_and_writes & ~mask;
}

std::expected<void, std::string> move_without_replacing(const std::string& temporary,
                                                        const std::string& destination) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) ==
        0) {
        return {};
    }
    const int rename_error = errno;
    if (rename_error != EINVAL && rename_error != ENOSYS) {
        return std::unexpected(system_error_text(rename_error));
    }
    // The file system cannot rename without replacing: a hard link fails on
    // an existing name just the same.
    if (::link(temporary.c_str(), destination.c_str()) != 0) {
        return std::unexpected(system_error_text(errno));
    }
    // The file is safe under its final name; a temporary name left behind
    // here could only be removed by hand.
    ::unlink(temporary.c_str());
    return {};
}

std::expected<void, std::string> write_new_file(const std::string& destination,
                                                std::string_view content) {
    auto temporary = written_temporary(destination, content);
    if (!temporary) {
        return std::unexpected(temporary.error());
    }
    TemporaryFileGuard guard(*temporary);
    if (auto moved = move_without_replacing(*temporary, destination); !moved) {
        return std::unexpected(moved.error());
    }
    guard.release();
    return {};
}

std::expected<void, std::string> replace_file(const std::string& destination,
                                              std::string_view content) {
    auto temporary = written_temporary(destination, content);
    if (!temporary) {
        return std::unexpected(temporary.error());
    }
    TemporaryFileGuard guard(*temporary);
    if (::rename(temporary->c_str(), destination.c_str()) != 0) {
        return std::unexpected(system_error_text(errno));
    }
    guard.release();
    return {};
}

} // namespace veltrine
