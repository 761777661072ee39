#include <veltrine/preflight/coverage_table.hpp>

#include <nlohmann/json.hpp>

namespace veltrine::preflight {

std::string coverage_table_json(const CoverageTable& table, std::string_view file) {
    nlohmann::ordered_json plates = nlohmann::ordered_json::array();
    for (const auto& plate : table.plates) {
        plates.push_back({{"name", plate.name},
                          {"kind", plate.spot ? "spot" : "process"},
                          {"cmyk", plate.cmyk},
                          {"coverage_percent", plate.coverage_percent},
                          {"ink_area_mm2", plate.ink_area_mm2}});
    }
    nlohmann::ordered_json pages = nlohmann::ordered_json::array();
    for (const auto& row : table.pages) {
        nlohmann::ordered_json page{{"page", row.page}};
        if (row.coverage_percent) {
            page["coverage_percent"] = *row.coverage_percent;
            page["error"] = nullptr;
        } else {
            page["coverage_percent"] = nullptr;
            page["error"] = row.error;
        }
        pages.push_back(std::move(page));
    }
    const nlohmann::ordered_json answer{{"file", file},
                                        {"dpi", table.dpi},
                                        {"colour_profile", table.colour_profile},
                                        {"plates", std::move(plates)},
                                        {"pages", std::move(pages)}};
    return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace veltrine::preflight
