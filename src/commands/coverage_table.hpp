// The ink coverage table of a document: each plate's mean coverage on every
// page, and over the whole document, for ink estimates.
#pragma once

#include <veltrine/separations/separations_engine.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace veltrine::commands {

// Every page of the document rendered at `dpi`, as the contract's
// CoverageTable JSON naming the file as `file`. A page that fails is listed
// with its reason; when none could be rendered the error is the first
// page's.
std::expected<std::string, std::string>
coverage_table_json(separations::SeparationsEngine& engine,
                    const separations::SeparationsDocument& document, std::string_view file,
                    unsigned dpi);

} // namespace veltrine::commands
