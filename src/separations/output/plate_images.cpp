#include <veltrine/separations/plate_images.hpp>
#include <veltrine/support/new_file.hpp>

#include <cctype>

namespace veltrine::separations {

std::string plate_file_name(std::string_view stem, std::size_t page, std::string_view plate) {
    std::string name = std::string(stem) + "-p" + std::to_string(page) + "-";
    for (const char c : plate) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
        name.push_back(kept ? c : '_');
    }
    return name + ".pgm";
}

std::expected<void, std::string> write_plate_images(const std::filesystem::path& folder,
                                                    std::string_view stem, std::size_t page,
                                                    const SeparatedPage& plates) {
    for (const PlateRaster& plate : plates.plates) {
        std::string image =
            "P5\n" + std::to_string(plates.width) + " " + std::to_string(plates.height) + "\n255\n";
        // The film is the image: ink dark on white.
        image.append(reinterpret_cast<const char*>(plate.film.data()), plate.film.size());
        const auto path = folder / plate_file_name(stem, page, plate.name);
        if (auto written = replace_file(path.string(), image); !written) {
            return std::unexpected("The plate image " + path.string() +
                                   " could not be written: " + written.error() + ".");
        }
    }
    return {};
}

} // namespace veltrine::separations
