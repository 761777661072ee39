/*
 * Opens and renders the test PDFs and looks up plates in the result. render_page() hands an error
 * back for the test to judge, while open_fixture() and ink_at() record a test failure themselves.
 * The pointers from plate() and raster() point into the page, which must outlive them.
 */
#include "render_fixtures.hpp"

namespace veltrine::separations::testing {

std::string page_pdf(const std::string& page_entries, const std::string& content) {
    return veltrine::testing::single_page_pdf(page_entries, content);
}

SeparationsDocument open_fixture(const std::filesystem::path& path) {
    auto document = open_separations_document(path.string(), FinalLink::follow);
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error());
    // EXPECT does not leave the function, so a failed opening still needs something to return: an
    // empty document.
    return document ? std::move(*document) : SeparationsDocument{};
}

std::expected<PageSeparations, std::string> render_page(const std::filesystem::path& path,
                                                        unsigned dpi, const EngineOptions& options,
                                                        const InkSettings& settings) {
    auto document = open_separations_document(path.string(), FinalLink::follow);
    if (!document) {
        return std::unexpected(document.error());
    }
    // A new engine for each call, so no render here depends on an earlier one.
    SeparationsEngine engine(options);
    return engine.page(*document, 1, dpi, settings);
}

const PlateFigures* plate(const PageSeparations& page, std::string_view name) {
    for (const auto& figures : page.figures.plates) {
        if (figures.name == name) {
            return &figures;
        }
    }
    return nullptr;
}

const PlateRaster* raster(const PageSeparations& page, std::string_view name) {
    for (const auto& plate : page.plates->plates) {
        if (plate.name == name) {
            return &plate;
        }
    }
    return nullptr;
}

int ink_at(const PageSeparations& page, std::string_view name, std::size_t x, std::size_t y) {
    const PlateRaster* found = raster(page, name);
    if (found == nullptr || x >= page.plates->width || y >= page.plates->height) {
        // A missing plate is reported, not dereferenced, and -1 lies outside the 0–255 an ink can
        // have.
        ADD_FAILURE() << "no plate " << name << " or pixel outside";
        return -1;
    }
    // Rows follow one another: on a page 200 pixels wide, (100, 100) is index 20,100.
    return found->ink_at(y * page.plates->width + x);
}

} // namespace veltrine::separations::testing
