// Looking up named resources along a resource chain.
#pragma once

#include "pdf/pdf_object.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::inspector {

// The resource dictionaries in force, searched first to last: a form's own
// resources, then those of whatever invoked it, up to the page's ancestors.
using ResourceChain = std::vector<PdfObject>;

// The first object named `name` (its bytes, without the slash) under
// `category` (such as "/XObject") in the chain, references followed.
std::optional<PdfObject> resource(const ResourceChain& chain, const std::string& category,
                                  std::string_view name);

} // namespace veltrine::inspector
