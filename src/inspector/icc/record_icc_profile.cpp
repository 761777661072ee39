#include "icc/record_icc_profile.hpp"

namespace veltrine::inspector {

// Profiles are not parsed yet: nothing is recorded for them.
void record_icc_profile(const PdfDocument& /*document*/, QPDFObjectHandle /*profile*/,
                        const std::string& /*role*/, PageNumber /*page*/,
                        Inventory& /*inventory*/) {}

std::vector<OutputIntent> output_intents(const PdfDocument& /*document*/,
                                         Inventory& /*inventory*/) {
    return {};
}

} // namespace veltrine::inspector
