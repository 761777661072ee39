// Ghostscript as the commands find it on the PATH, for tests: none at all, or
// behind a wrapper that notes each run before it hands over to the real one,
// so that a test counts renders by what ran rather than by how long it took.
#pragma once

#include "pdf_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace veltrine::testing {

// Sets PATH for its lifetime. Only while no command runs: the engine reads
// PATH at each render.
class PathVariable {
public:
    explicit PathVariable(const std::string& value) {
        const char* old = std::getenv("PATH");
        saved_ = old != nullptr ? old : "";
        ::setenv("PATH", value.c_str(), 1);
    }
    PathVariable(const PathVariable&) = delete;
    PathVariable& operator=(const PathVariable&) = delete;
    ~PathVariable() { ::setenv("PATH", saved_.c_str(), 1); }

    [[nodiscard]] const std::string& saved() const { return saved_; }

private:
    std::string saved_;
};

// A folder on its own as the PATH, holding a `gs` that appends a line to a
// log at each run and then runs the Ghostscript the PATH found before, after
// `delay_seconds` when given (so that another request surely comes while it
// runs).
class CountedGhostscript {
public:
    explicit CountedGhostscript(const std::string& delay_seconds = "") {
        const auto folder = dir_.path() / "bin";
        std::filesystem::create_directory(folder);
        const std::string delay =
            delay_seconds.empty() ? ""
                                  : "PATH='" + path_.saved() + "' sleep " + delay_seconds + "\n";
        const auto wrapper =
            dir_.write("bin/gs", "#!/bin/sh\necho run >> '" + log_.string() + "'\n" + delay +
                                     "PATH='" + path_.saved() + "' exec gs \"$@\"\n");
        ::chmod(wrapper.c_str(), 0755);
        ::setenv("PATH", folder.c_str(), 1);
    }

    // How many times Ghostscript ran.
    [[nodiscard]] std::size_t runs() const {
        const std::string log = read_file(log_);
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }

private:
    TempDir dir_;
    std::filesystem::path log_ = dir_.path() / "runs.log";
    PathVariable path_{std::getenv("PATH") != nullptr ? std::getenv("PATH") : ""};
};

} // namespace veltrine::testing
