// The exported page's ink coverage section: a table of plates by pages with
// the document's figures, or the sentence saying why there is none.
#pragma once

#include <veltrine/preflight/coverage_table.hpp>

#include <expected>
#include <string>

namespace veltrine::preflight::detail {

// The section's markup, every text escaped; its styles are the page's.
std::string coverage_section(const std::expected<CoverageTable, std::string>& coverage);

} // namespace veltrine::preflight::detail
