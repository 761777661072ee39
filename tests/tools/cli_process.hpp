// Runs veltrine-cli as a child process, as a terminal user or a script does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrine::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
    long peak_kib = 0; // the child's peak resident memory
};

// Standard output and error go to files in `scratch`; with `merged` both go
// to `out`, in the order they were written.
CliRun run_cli(const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
               bool merged = false);

// The number of lines in a text.
std::size_t count_lines(const std::string& text);

// How many elements named `name` a text has, or -1 when it is not one
// well-formed XML document.
int xml_element_count(const std::string& text, const std::string& name);

} // namespace veltrine::testing
