// The compact JSON form of an inspection report, the contract with the page.
#pragma once

#include <veltrine/inspector/report.hpp>

#include <string>

namespace veltrine::inspector {

// Every key is written, in declaration order; absent values are null.
std::string report_to_json(const DocumentInspection& report);

} // namespace veltrine::inspector
