// What evaluating a document's functions has cost and found so far.
#pragma once

#include "pdf/object_id.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace veltrine::inspector {

// Decoded bytes of sampled functions and calculator programs read per
// document, each stream counting at least 1,024: content can select the same
// colour space millions of times, and a sampled function's table can be
// megabytes.
inline constexpr std::size_t function_stream_budget = 67'108'864;

struct FunctionEvaluations {
    // (function object, inputs) -> outputs, nothing when it could not be
    // evaluated; only functions that are objects of their own are kept.
    std::map<std::pair<ObjectId, std::vector<double>>, std::optional<std::vector<double>>> results;
    std::size_t stream_budget = function_stream_budget;
    // Set once a function was left unevaluated for want of budget.
    bool budget_exhausted = false;
};

} // namespace veltrine::inspector
