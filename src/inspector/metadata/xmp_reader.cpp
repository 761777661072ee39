#include "metadata/xmp_reader.hpp"

namespace veltrine::inspector {

std::optional<std::string> xmp_field(std::string_view /*namespace_uri*/,
                                     std::string_view /*local_name*/) {
    return std::nullopt;
}

void insert_xmp(XmpFields& /*fields*/, const std::string& /*key*/, std::string_view /*value*/) {}

XmpFields read_xmp_fields(std::string_view /*xml*/) { return {}; }

} // namespace veltrine::inspector
