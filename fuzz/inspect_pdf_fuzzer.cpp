// The whole inspection engine on arbitrary file bytes, then the report's JSON.
#include "fuzz_support.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>
#include <veltrine/support/utf8.hpp>

namespace {

constexpr std::size_t record_limit = 5000;
constexpr std::size_t xmp_value_limit = 2048;

} // namespace

// libFuzzer calls this entry point by its fixed name.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using veltrine::fuzz::require;
    static veltrine::fuzz::MemoryFile file;
    file.assign(veltrine::fuzz::bytes_of(data, size));

    const auto report = veltrine::inspector::inspect_pdf_file(file.path());
    if (!report) {
        require(!report.error().empty(), "an error has a text");
        return 0;
    }
    require(report->color_regions.size() <= record_limit, "colour regions within their limit");
    require(report->spot_paths.size() <= record_limit, "spot paths within their limit");
    for (const auto& [key, value] : report->metadata.xmp_fields) {
        require(!value.empty() && value.size() <= xmp_value_limit, "XMP values within bounds");
    }
    const std::string json = veltrine::inspector::report_to_json(*report);
    require(veltrine::is_valid_utf8(json), "report JSON is valid UTF-8");
    return 0;
}
