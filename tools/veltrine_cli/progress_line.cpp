/*
 * Keeps the counts and draws them over the previous line with a carriage return, at most once per
 * interval after the first draw. drawn_width_ is the number of columns to cover, and 0 means that
 * no line stands. Without a terminal nothing is drawn, so clear has nothing to do either.
 */
#include "progress_line.hpp"

#include <cstdio>
#include <unistd.h>

namespace veltrine::cli {

namespace {

constexpr auto redraw_interval = std::chrono::milliseconds(100);

void write_err(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

ProgressLine::ProgressLine(std::size_t total)
    : shown_(::isatty(STDERR_FILENO) == 1), total_(total), start_(std::chrono::steady_clock::now()),
      drawn_at_(start_) {
    if (shown_) {
        draw();
    }
}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::count(bool failed) {
    ++done_;
    if (failed) {
        ++failed_;
    }
}

void ProgressLine::redraw_if_due() {
    // Clearing leaves drawn_at_ alone, so a cleared line returns only when the interval has
    // passed.
    if (shown_ && std::chrono::steady_clock::now() - drawn_at_ >= redraw_interval) {
        draw();
    }
}

void ProgressLine::clear() {
    if (drawn_width_ == 0) {
        return;
    }
    // Spaces over the old line rather than an erase sequence, so that any
    // terminal clears it.
    write_err("\r" + std::string(drawn_width_, ' ') + "\r");
    drawn_width_ = 0;
}

void ProgressLine::draw() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    char line[160];
    const int width =
        std::snprintf(line, sizeof line, "%zu/%zu files, %.1f files/s, %zu failed", done_, total_,
                      seconds > 0 ? static_cast<double>(done_) / seconds : 0.0, failed_);
    if (width <= 0) {
        return;
    }
    std::string text = "\r" + std::string(line);
    const auto drawn = static_cast<std::size_t>(width);
    // When "10.0 files/s" becomes "9.9 files/s" the line is one column shorter: a space covers the
    // leftover character, and writing the line again puts the cursor at its end.
    if (drawn < drawn_width_) {
        text.append(drawn_width_ - drawn, ' ');
        text.append("\r" + std::string(line));
    }
    write_err(text);
    drawn_width_ = drawn;
    drawn_at_ = now;
}

} // namespace veltrine::cli
