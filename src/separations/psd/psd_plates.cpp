/*
 * Takes apart a complete image held in memory and describes its planes as plates. A cursor moves
 * once through the header, three sized sections, the compression field and the planes, and the
 * first part that does not fit ends the work with an error. The resources section is set aside on
 * the way and searched for spot names and colours only after the sizes have been checked. Those
 * are then matched to the channels after the process plates by position.
 */
#include "psd/psd_plates.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace veltrine::separations {

namespace {

constexpr std::size_t header_size = 26;
constexpr std::uint16_t cmyk_mode = 4;
constexpr std::uint16_t cmyk_colour_space = 2;
constexpr std::uint16_t spot_names_resource = 0x03EE;
constexpr std::uint16_t spot_colours_resource = 0x03EF;
// Ghostscript writes each spot's display colour in 14 bytes: colour space,
// four 16-bit values, opacity, kind and a padding byte.
constexpr std::size_t spot_colour_entry = 14;
// Ghostscript's separation devices stop at 64 colorants; the four process
// plates come first.
constexpr std::size_t process_plates = 4;
constexpr std::size_t colorant_limit = 64;

const std::array<const char*, process_plates> process_names = {"Cyan", "Magenta", "Yellow",
                                                               "Black"};

// Holds at most four bytes; with more, the first ones would be shifted out. The bytes 03 EE give
// 0x03 << 8 | 0xEE, which is 0x03EE.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

std::unexpected<std::string> malformed() {
    return std::unexpected(
        std::string("The renderer's output is not the separations image that was asked for."));
}

// Reads the image front to back; every take is bounded by what is left.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

    [[nodiscard]] bool has(std::size_t count) const { return rest_.size() >= count; }
    // Does not check `count` itself: a caller asks `has` first, as a span cut beyond its end is
    // undefined behaviour.
    std::span<const std::uint8_t> take(std::size_t count) {
        const auto taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }
    // A length-prefixed section: its 4-byte length, then that many bytes.
    std::expected<std::span<const std::uint8_t>, std::string> section() {
        if (!has(4)) {
            return malformed();
        }
        const std::size_t length = big_endian(take(4));
        if (!has(length)) {
            return malformed();
        }
        return take(length);
    }

private:
    std::span<const std::uint8_t> rest_;
};

// The two lists are filled from separate resources and matched by index, so either may be shorter
// than the other or empty.
struct SpotInks {
    std::vector<std::string> names;
    std::vector<std::array<double, 4>> colours;
};

// Each name is a length byte followed by that many characters. A name that runs past the end stops
// the reading and keeps those before it; an empty name still takes its place, so later names stay
// with their channels.
void read_spot_names(std::span<const std::uint8_t> data, SpotInks& spots) {
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t length = data[at];
        if (at + 1 + length > data.size()) {
            break;
        }
        spots.names.emplace_back(reinterpret_cast<const char*>(data.data() + at + 1), length);
        at += 1 + length;
    }
}

void read_spot_colours(std::span<const std::uint8_t> data, SpotInks& spots) {
    for (std::size_t at = 0; at + spot_colour_entry <= data.size(); at += spot_colour_entry) {
        std::array<double, 4> cmyk{};
        // A colour in another colour space stays at four zeros but is still added, since leaving
        // it out would shift the colours of the spots after it.
        if (big_endian(data.subspan(at, 2)) == cmyk_colour_space) {
            for (std::size_t c = 0; c < 4; ++c) {
                // Stored inverted: 65535 is no ink.
                const double value = 65535.0 - big_endian(data.subspan(at + 2 + 2 * c, 2));
                // A stored 13107 leaves 52428, which is 80 percent ink.
                cmyk[c] = value / 65535.0 * 100.0;
            }
        }
        spots.colours.push_back(cmyk);
    }
}

// The image resources: "8BIM", an id, a padded name, then sized data. A
// resource that is not whole ends the reading; spots without a name then go
// by number.
SpotInks read_resources(std::span<const std::uint8_t> rest) {
    SpotInks spots;
    // 12 bytes is the smallest resource: signature 4, id 2, empty padded name 2, size 4.
    while (rest.size() >= 12 && std::equal(rest.begin(), rest.begin() + 4, "8BIM")) {
        const auto id = big_endian(rest.subspan(4, 2));
        const std::size_t name_length = rest[6];
        // The length byte counts towards the field, which is rounded up to an even size: names of
        // 0 or 1 characters take 2 bytes, names of 2 or 3 take 4.
        const std::size_t name_field = (1 + name_length + 1) & ~std::size_t{1};
        if (rest.size() < 6 + name_field + 4) {
            break;
        }
        const std::size_t size = big_endian(rest.subspan(6 + name_field, 4));
        const std::size_t start = 6 + name_field + 4;
        // `start` is known to fit by now, so the subtraction cannot wrap below zero.
        if (rest.size() - start < size) {
            break;
        }
        const auto data = rest.subspan(start, size);
        if (id == spot_names_resource) {
            read_spot_names(data, spots);
        } else if (id == spot_colours_resource) {
            read_spot_colours(data, spots);
        }
        // Data of odd size is followed by a padding byte, so 5 bytes advance by 6. The minimum
        // covers a last resource whose padding is absent.
        rest = rest.subspan(std::min(rest.size(), start + size + (size & 1)));
    }
    return spots;
}

} // namespace

std::expected<SeparatedPage, std::string> psd_plates(std::shared_ptr<const void> storage,
                                                     std::span<const std::uint8_t> image,
                                                     std::size_t pixel_limit) {
    Cursor cursor(image);
    if (!cursor.has(header_size)) {
        return malformed();
    }
    const auto header = cursor.take(header_size);
    if (!std::equal(header.begin(), header.begin() + 4, "8BPS") ||
        big_endian(header.subspan(4, 2)) != 1 || big_endian(header.subspan(22, 2)) != 8 ||
        big_endian(header.subspan(24, 2)) != cmyk_mode) {
        return malformed();
    }
    const std::size_t channels = big_endian(header.subspan(12, 2));
    SeparatedPage page;
    // The height is stored ahead of the width.
    page.height = big_endian(header.subspan(14, 4));
    page.width = big_endian(header.subspan(18, 4));
    if (channels < process_plates || channels > colorant_limit || page.width == 0 ||
        page.height == 0) {
        return malformed();
    }
    // Dividing avoids a product that might overflow, and the zero height was refused above. With a
    // limit of 100 and a height of 30 the quotient is 3, so a width of 4 (120 pixels) is refused
    // and 3 (90) passes.
    if (page.width > pixel_limit / page.height) {
        return std::unexpected(
            std::string("The page would need more pixels than a render may have."));
    }
    // Colour mode data, image resources and layers, each a sized section,
    // then the compression: only raw planes are read.
    const auto mode_data = cursor.section();
    // A failed section passes its error along and nothing more is read, so testing `layers` below
    // covers all three.
    const auto resources =
        mode_data ? cursor.section() : std::unexpected(mode_data.error());
    const auto layers = resources ? cursor.section() : std::unexpected(resources.error());
    if (!layers || !cursor.has(2) || big_endian(cursor.take(2)) != 0) {
        return malformed();
    }
    const std::size_t plate_bytes = page.width * page.height;
    // One check for all planes together, which is what allows the loop below to take each without
    // asking again.
    if (!cursor.has(plate_bytes * channels)) {
        return malformed();
    }
    const SpotInks spots = read_resources(*resources);
    page.plates.resize(channels);
    for (std::size_t index = 0; index < channels; ++index) {
        auto& plate = page.plates[index];
        plate.film = cursor.take(plate_bytes);
        if (index < process_plates) {
            plate.name = process_names[index];
            // A process plate is full ink of its own component: index 1, Magenta, becomes 0, 100,
            // 0, 0.
            plate.cmyk[index] = 100.0;
            continue;
        }
        const std::size_t spot = index - process_plates;
        plate.kind = PlateKind::spot;
        // Channel 4 is spot 0, so without a name it is called "Spot 1".
        plate.name =
            spot < spots.names.size() ? spots.names[spot] : "Spot " + std::to_string(spot + 1);
        if (spot < spots.colours.size()) {
            plate.cmyk = spots.colours[spot];
        }
    }
    // The films are views into this memory, so the page has to hold it for as long as they are
    // used.
    page.storage = std::move(storage);
    return page;
}

} // namespace veltrine::separations
