// A page's plates packed one after another, as the page reads them all at
// once: the ink each leaves, counted upwards, in PackBits. Begun on a thread
// of its own as soon as the plates are kept, the answer is ready, or nearly,
// by the time the page has read the render's answer and asks for it.
#pragma once

#include "plate_handles.hpp"

#include <cstdint>
#include <string>

namespace veltrine::commands {

// The page counts ink upwards, 0 for none: a plate's film turned over.
inline constexpr std::uint8_t film_to_ink = 0xFF;

std::string pack_plates(const separations::SeparatedPage& page);

// pack_plates(*plates) on a thread of its own from now on; none when no
// thread can be started, and the answer is packed when asked for.
PackedPlates pack_plates_ahead(const SharedPlates& plates);

} // namespace veltrine::commands
