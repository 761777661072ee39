// Evaluating the functions of a PDF document: sampled (type 0), exponential
// (type 2), stitching (type 3) and PostScript calculator (type 4).
#pragma once

#include "function_evaluations.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_object.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace veltrine::inspector {

// Stitching functions nested deeper than this are not evaluated.
inline constexpr unsigned function_depth_limit = 8;
// A sampled function's table or a calculator program decoding to more bytes
// than this is not read.
inline constexpr std::size_t function_stream_limit = 16'777'216;

// The function's outputs at `inputs`, clipped to its domain and range;
// nothing when the function is malformed, cannot be evaluated within the
// limits, or `evaluations` has no budget left for it.
std::optional<std::vector<double>> evaluate_function(const PdfDocument& document,
                                                     PdfObject function,
                                                     std::span<const double> inputs,
                                                     FunctionEvaluations& evaluations);

} // namespace veltrine::inspector
