// A one-line progress count on standard error, redrawn in place, for a
// person watching a terminal: never drawn when standard error is not one.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace veltrine::cli {

class ProgressLine {
public:
    explicit ProgressLine(std::size_t total);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine();

    // One more file done; `failed` when it could not be read.
    void count(bool failed);
    // Redraws the line when it is due (a few times a second).
    void redraw_if_due();
    // Takes the line off the terminal, before anything else is written there.
    void clear();

private:
    void draw();

    bool shown_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawn_at_;
    std::size_t drawn_width_ = 0;
};

} // namespace veltrine::cli
