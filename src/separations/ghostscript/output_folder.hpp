// A folder only this process can use, for the plates of a run of several
// pages: Ghostscript writes one image per page there, and each is read and
// removed as soon as it is finished.
#pragma once

#include <veltrine/support/file_descriptor.hpp>

#include <cstddef>
#include <expected>
#include <string>

namespace veltrine::separations {

class OutputFolder {
public:
    // Made in the runtime folder (memory, where the session has one), else
    // the temporary folder. The error is one sentence.
    static std::expected<OutputFolder, std::string> make();

    OutputFolder(OutputFolder&& other) noexcept;
    OutputFolder& operator=(OutputFolder&&) = delete;
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    // Removes whatever is left in it, and the folder itself.
    ~OutputFolder();

    // What Ghostscript writes to: the nth image of the run is "<n>.psd".
    [[nodiscard]] std::string output_pattern() const { return path_ + "/%d.psd"; }
    // Opens the nth image for reading and removes its name: its bytes go
    // when the descriptor does. A failure gives the errno.
    [[nodiscard]] std::expected<FileDescriptor, int> take_image(std::size_t nth) const;

private:
    OutputFolder(std::string path, FileDescriptor folder)
        : path_(std::move(path)), folder_(std::move(folder)) {}

    std::string path_;
    FileDescriptor folder_;
};

} // namespace veltrine::separations
