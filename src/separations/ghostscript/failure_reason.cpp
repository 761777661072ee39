/*
 * Turns the way a Ghostscript child ended into one sentence for the user. render_failure_text
 * looks first at how the process ended; only an ordinary exit goes on to what was printed, then to
 * the exit status, and last to the image reader's complaint. The order matters because several of
 * these can hold at once, and the first match wins.
 */
#include "ghostscript/failure_reason.hpp"

#include <algorithm>
#include <csignal>

namespace veltrine::separations {

namespace {

// An error line longer than this is mostly Ghostscript's stack dump.
constexpr std::size_t error_line_limit = 160;

// Stars and dots go from both ends but stay inside the text: " **** Bad font 1.2." becomes "Bad
// font 1.2". Dropping the final dot lets the caller add its own.
std::string trimmed(std::string_view text) {
    const auto is_noise = [](char c) { return c == ' ' || c == '\t' || c == '*' || c == '.'; };
    while (!text.empty() && is_noise(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_noise(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string page_text(std::size_t page) {
    return "page " + std::to_string(page);
}

} // namespace

std::string ghostscript_missing_text() {
    return "Separations need Ghostscript, which is not installed here: install the package "
           "ghostscript.";
}

std::string ghostscript_error_line(std::string_view standard_error) {
    std::size_t start = 0;
    while (start < standard_error.size()) {
        // A last line without a newline makes find return npos, which min turns into the end of
        // the text; start then passes the size and the loop ends.
        const std::size_t end = std::min(standard_error.find('\n', start), standard_error.size());
        std::string_view line = standard_error.substr(start, end - start);
        start = end + 1;
        const std::size_t marker = line.find("Error:");
        if (marker == std::string_view::npos) {
            continue;
        }
        // The 6 is the length of "Error:", so only what follows the marker is kept.
        std::string text = trimmed(line.substr(marker + 6));
        // Only printable ASCII: an error can quote the file's own bytes.
        std::erase_if(text, [](char c) { return c < 0x20 || c > 0x7e; });
        // The text is plain ASCII by now, so cutting at a byte count cannot split a character. The
        // ellipsis comes on top of the limit.
        if (text.size() > error_line_limit) {
            text.resize(error_line_limit);
            text += "…";
        }
        // A marker with nothing readable after it does not count; the search goes on to the next
        // line.
        if (!text.empty()) {
            return text;
        }
    }
    return {};
}

std::string render_failure_text(std::size_t page, const ChildOutcome& outcome,
                                const RenderLimits& limits, std::string_view output_problem) {
    switch (outcome.end) {
    case ChildOutcome::End::timed_out:
        // The division drops the remainder: a count of 90500 reads as 90 seconds.
        return "Ghostscript was stopped after " + std::to_string(limits.wall_time.count() / 1000) +
               " seconds rendering " + page_text(page) + ", the longest a render may take.";
    case ChildOutcome::End::stopped_by_reader:
        return "Ghostscript was stopped on " + page_text(page) + ": " + std::string(output_problem);
    case ChildOutcome::End::signalled:
        // The kernel sends SIGXCPU at the soft limit on processor time and SIGKILL at the hard
        // one, so both get the same sentence.
        if (outcome.signal_number == SIGXCPU || outcome.signal_number == SIGKILL) {
            return "Ghostscript was stopped after " + std::to_string(limits.cpu_seconds) +
                   " seconds of processor time on " + page_text(page) +
                   ", the most a render may use.";
        }
        // SIGXFSZ is what a process gets for writing past its file size limit.
        if (outcome.signal_number == SIGXFSZ) {
            return "Ghostscript was stopped on " + page_text(page) +
                   " for writing more than a page's plates can hold.";
        }
        return "Ghostscript ended abnormally on " + page_text(page) + " (signal " +
               std::to_string(outcome.signal_number) + ").";
    case ChildOutcome::End::exited:
        break;
    }
    const std::string error = ghostscript_error_line(outcome.standard_error);
    // Tested before the general error line, which would otherwise win whenever the same output
    // also holds "Error:". The shift turns bytes into whole mebibytes: 2147483648 becomes 2048.
    if (outcome.standard_error.find("VMerror") != std::string::npos) {
        return "Ghostscript ran out of the " + std::to_string(limits.address_space_bytes >> 20) +
               " MB of memory a render may use on " + page_text(page) + ".";
    }
    if (!error.empty()) {
        return "Ghostscript could not render " + page_text(page) + ": " + error + ".";
    }
    if (outcome.exit_code != 0) {
        return "Ghostscript could not render " + page_text(page) + " (exit status " +
               std::to_string(outcome.exit_code) + ").";
    }
    // Ghostscript exited with 0 and printed no error, so only the reader's complaint is left. It
    // is appended as it stands and must bring its own full stop.
    return "Ghostscript could not render " + page_text(page) + ": " + std::string(output_problem);
}

} // namespace veltrine::separations
