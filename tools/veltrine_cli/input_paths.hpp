// The PDFs a command line names: files as given, folders walked for the PDF
// files below them (sorted, links not followed), in the order named. The
// walk is the app's, with room for far more files than a folder opened in
// the app may hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace veltrine::cli {

// How many PDFs one named folder may hold; a larger one is refused, never
// cut short. A million paths take some 100 MB to list and sort.
inline constexpr std::size_t max_folder_pdfs = 1'000'000;

struct InputPath {
    std::string path;
    std::string error; // why a named folder could not be walked; empty otherwise
};

std::vector<InputPath> expand_input_paths(const std::vector<std::string>& named);

} // namespace veltrine::cli
