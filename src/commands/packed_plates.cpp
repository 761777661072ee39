#include "packed_plates.hpp"

#include "pack_bits.hpp"

#include <system_error>

namespace veltrine::commands {

std::string pack_plates(const separations::SeparatedPage& page) {
    std::string packed;
    for (const auto& plate : page.plates) {
        append_pack_bits(packed, plate.film, film_to_ink);
    }
    return packed;
}

PackedPlates pack_plates_ahead(const SharedPlates& plates) {
    try {
        return std::async(std::launch::async, [plates] { return pack_plates(*plates); });
    } catch (const std::system_error&) {
        return {};
    }
}

} // namespace veltrine::commands
