// Pages made for the separations tests and the plates they render to.
#pragma once

#include "pdf_builder.hpp"

#include <veltrine/separations/separations_engine.hpp>

#include <gtest/gtest.h>

#include <string>

namespace veltrine::separations::testing {

// A one-page PDF text: `page_entries` beside /Type and /Parent (its
// MediaBox, Resources…), `content` its content stream.
std::string page_pdf(const std::string& page_entries, const std::string& content);

// Opens a written fixture; fails the test when it cannot.
SeparationsDocument open_fixture(const std::filesystem::path& path);

// Renders page 1 at `dpi` with a fresh engine.
std::expected<PageSeparations, std::string> render_page(const std::filesystem::path& path,
                                                        unsigned dpi = 72,
                                                        const EngineOptions& options = {},
                                                        const InkSettings& settings = {});

// The plate called `name`, or null.
const PlateFigures* plate(const PageSeparations& page, std::string_view name);
const PlateRaster* raster(const PageSeparations& page, std::string_view name);

// Ink (0–255) of a plate at a pixel of the render.
int ink_at(const PageSeparations& page, std::string_view plate, std::size_t x, std::size_t y);

} // namespace veltrine::separations::testing
