// Reading print profiles from JSON: every key is known, every value checked,
// and each mistake is one sentence naming the profile and the key.
#include "builtin_profile_texts.hpp"

#include <veltrine/preflight/profile.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <sstream>
#include <tuple>
#include <type_traits>
#include <variant>

namespace veltrine::preflight {

namespace {

using Json = nlohmann::json;

template <typename T>
using Parsed = std::expected<T, std::string>;

// Where in a profile a value sits, for error texts.
class Place {
public:
    Place(std::string_view source, std::string key) : source_(source), key_(std::move(key)) {}

    [[nodiscard]] Place at(std::string_view key) const {
        return {source_, key_.empty() ? std::string(key) : key_ + "." + std::string(key)};
    }

    [[nodiscard]] std::string error(std::string_view problem) const {
        return "The profile \"" + std::string(source_) + "\" " + std::string(problem) + " at \"" +
               key_ + "\".";
    }

    [[nodiscard]] const std::string& key() const { return key_; }
    [[nodiscard]] std::string_view source() const { return source_; }

private:
    std::string_view source_;
    std::string key_;
};

// Rejects any key of `object` that is not in `known`.
Parsed<void> only_known_keys(const Json& object, std::span<const std::string_view> known,
                             const Place& place, std::string_view what) {
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            return std::unexpected(
                place.at(key).error("has an unknown " + std::string(what) + " \"" + key + "\""));
        }
    }
    return {};
}

Parsed<Level> level_at(const Json& object, std::string_view key, const Place& place) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        return Level{};
    }
    const auto here = place.at(key);
    if (!found->is_string()) {
        return std::unexpected(here.error("needs \"error\", \"warning\", \"info\" or \"off\""));
    }
    const auto text = found->get<std::string>();
    if (text == "error") {
        return Level{Severity::error};
    }
    if (text == "warning") {
        return Level{Severity::warning};
    }
    if (text == "info") {
        return Level{Severity::info};
    }
    if (text == "off") {
        return Level{};
    }
    return std::unexpected(
        here.error("needs \"error\", \"warning\", \"info\" or \"off\", not \"" + text + "\""));
}

Parsed<std::optional<double>> number_at(const Json& object, std::string_view key, double low,
                                        double high, std::string_view unit, const Place& place) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        return std::optional<double>{};
    }
    const auto here = place.at(key);
    if (!found->is_number()) {
        return std::unexpected(here.error("needs a number"));
    }
    const double value = found->get<double>();
    if (!std::isfinite(value) || value < low || value > high) {
        std::ostringstream range;
        range << "has a value out of range (" << found->dump() << "; it must be from " << low
              << " to " << high << " " << unit << ")";
        return std::unexpected(here.error(range.str()));
    }
    return std::optional<double>{value};
}

// A list of names (strings), or nothing when the key is left out.
Parsed<std::optional<std::vector<std::string>>> names_at(const Json& object, std::string_view key,
                                                         const Place& place) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        return std::optional<std::vector<std::string>>{};
    }
    const auto here = place.at(key);
    if (!found->is_array()) {
        return std::unexpected(here.error("needs a list of names"));
    }
    std::vector<std::string> names;
    for (const auto& item : *found) {
        if (!item.is_string() || item.get<std::string>().empty()) {
            return std::unexpected(here.error("needs a list of names"));
        }
        names.push_back(item.get<std::string>());
    }
    return std::optional<std::vector<std::string>>{std::move(names)};
}

// The rule's settings object, or nothing when the rule is left out or false.
Parsed<const Json*> rule_object(const Json& rules, std::string_view name, const Place& place) {
    const auto found = rules.find(std::string(name));
    if (found == rules.end() || (found->is_boolean() && !found->get<bool>())) {
        return nullptr;
    }
    if (!found->is_object()) {
        return std::unexpected(
            place.at(name).error("needs an object of settings, or false to switch the rule off"));
    }
    return &*found;
}

// The values a number setting accepts, and the unit its error text names.
struct NumberRange {
    double low = 0;
    double high = 0;
    std::string_view unit;
};

// The texts a text setting accepts.
using Choices = std::span<const std::string_view>;

Parsed<std::optional<std::string>> choice_at(const Json& object, std::string_view key,
                                             Choices choices, const Place& place) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        return std::optional<std::string>{};
    }
    std::string listed;
    for (std::size_t index = 0; index < choices.size(); ++index) {
        listed += (index == 0 ? "" : index + 1 == choices.size() ? " or " : ", ");
        listed += "\"" + std::string(choices[index]) + "\"";
    }
    const auto here = place.at(key);
    if (!found->is_string()) {
        return std::unexpected(here.error("needs " + listed));
    }
    const auto text = found->get<std::string>();
    if (std::find(choices.begin(), choices.end(), text) == choices.end()) {
        return std::unexpected(here.error("needs " + listed + ", not \"" + text + "\""));
    }
    return std::optional<std::string>{text};
}

template <typename>
struct MemberOf;
template <typename Value, typename Class>
struct MemberOf<Value Class::*> {
    using Rule = Class;
    using Type = Value;
};

// One setting of a rule: its key, how its value is read into the rule and,
// for a number, the range it must fall in.
template <typename Rule>
struct Setting {
    std::string_view key;
    Parsed<void> (*read)(const Json& object, const Setting& setting, const Place& here, Rule& rule);
    NumberRange range{};
    Choices choices{};
};

// Reads a setting into `Member`: a level, a number, a number with a default
// (kept when the setting is left out) or a whole number.
template <auto Member>
Parsed<void> read_member(const Json& object,
                         const Setting<typename MemberOf<decltype(Member)>::Rule>& setting,
                         const Place& here, typename MemberOf<decltype(Member)>::Rule& rule) {
    using Value = typename MemberOf<decltype(Member)>::Type;
    // A member of any other kind would be read and then silently dropped.
    static_assert(std::is_same_v<Value, Level> || std::is_same_v<Value, double> ||
                      std::is_same_v<Value, std::optional<double>> ||
                      std::is_same_v<Value, std::optional<int>> ||
                      std::is_same_v<Value, std::optional<std::string>> ||
                      std::is_same_v<Value, std::optional<std::vector<std::string>>>,
                  "A setting reads a level, a number, a number with a default, a whole number, "
                  "one of a list of texts or a list of names.");
    if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
        auto text = choice_at(object, setting.key, setting.choices, here);
        if (!text) {
            return std::unexpected(std::move(text.error()));
        }
        rule.*Member = std::move(*text);
    } else if constexpr (std::is_same_v<Value, std::optional<std::vector<std::string>>>) {
        auto names = names_at(object, setting.key, here);
        if (!names) {
            return std::unexpected(std::move(names.error()));
        }
        rule.*Member = std::move(*names);
    } else if constexpr (std::is_same_v<Value, Level>) {
        auto level = level_at(object, setting.key, here);
        if (!level) {
            return std::unexpected(std::move(level.error()));
        }
        rule.*Member = *level;
    } else {
        const auto& range = setting.range;
        auto number = number_at(object, setting.key, range.low, range.high, range.unit, here);
        if (!number) {
            return std::unexpected(std::move(number.error()));
        }
        const std::optional<double> given = *number;
        if constexpr (std::is_same_v<Value, std::optional<double>>) {
            rule.*Member = given;
            return {};
        }
        if (!given.has_value()) {
            return {}; // left out: the rule's default stands
        }
        const double value = given.value();
        if constexpr (std::is_same_v<Value, std::optional<int>>) {
            if (std::floor(value) != value) {
                return std::unexpected(here.at(setting.key).error("needs a whole number"));
            }
            rule.*Member = static_cast<int>(value);
        } else if constexpr (std::is_same_v<Value, double>) {
            rule.*Member = value;
        }
    }
    return {};
}

template <auto Member>
constexpr Setting<typename MemberOf<decltype(Member)>::Rule> setting(std::string_view key,
                                                                     NumberRange range = {}) {
    return {key, &read_member<Member>, range};
}

template <auto Member>
constexpr Setting<typename MemberOf<decltype(Member)>::Rule> choice_setting(std::string_view key,
                                                                            Choices choices) {
    return {key, &read_member<Member>, {}, choices};
}

// One rule: its key in "rules", where the profile keeps it, and its settings
// in the order they are read (the first mistake is the one reported).
template <typename Rule, std::size_t Count>
struct RuleReader {
    std::string_view name;
    std::optional<Rule> Profile::*slot;
    std::array<Setting<Rule>, Count> settings;
};

// Reads one rule into the profile; leaves its slot empty when the rule is off.
template <typename Rule, std::size_t Count>
Parsed<void> read_rule(const Json& rules, const RuleReader<Rule, Count>& reader, const Place& place,
                       Profile& profile) {
    const auto object = rule_object(rules, reader.name, place);
    if (!object) {
        return std::unexpected(object.error());
    }
    if (*object == nullptr) {
        return {};
    }
    const auto here = place.at(reader.name);
    std::array<std::string_view, Count> keys;
    std::ranges::transform(reader.settings, keys.begin(), &Setting<Rule>::key);
    if (auto known = only_known_keys(**object, keys, here, "setting"); !known) {
        return known;
    }
    Rule rule;
    for (const auto& setting : reader.settings) {
        if (auto read = setting.read(**object, setting, here, rule); !read) {
            return read;
        }
    }
    profile.*reader.slot = std::move(rule);
    return {};
}

constexpr double max_ppi = 10'000.0;
constexpr std::array<std::string_view, 3> pdfx_conformances = {"PDF/X-1a", "PDF/X-3", "PDF/X-4"};
constexpr NumberRange ppi{0, max_ppi, "ppi"};

// Every rule a profile may set, in the order they are read.
constexpr auto rule_readers = std::tuple{
    RuleReader<ImageResolutionRule, 4>{
        "image_resolution",
        &Profile::image_resolution,
        {{setting<&ImageResolutionRule::error_below_ppi>("error_below_ppi", ppi),
          setting<&ImageResolutionRule::warning_below_ppi>("warning_below_ppi", ppi),
          setting<&ImageResolutionRule::line_art_error_below_ppi>("line_art_error_below_ppi", ppi),
          setting<&ImageResolutionRule::line_art_warning_below_ppi>("line_art_warning_below_ppi",
                                                                    ppi)}}},
    RuleReader<FontRule, 3>{
        "fonts",
        &Profile::fonts,
        {{setting<&FontRule::not_embedded>("not_embedded"), setting<&FontRule::type3>("type3"),
          setting<&FontRule::unknown_embedding>("unknown_embedding")}}},
    RuleReader<ColourSpaceRule, 1>{
        "colour_spaces", &Profile::colour_spaces, {setting<&ColourSpaceRule::level>("level")}},
    RuleReader<SpotInkRule, 5>{
        "spot_inks",
        &Profile::spot_inks,
        {{setting<&SpotInkRule::max_inks>("max_inks", {0, 1000, "inks"}),
          setting<&SpotInkRule::too_many>("too_many"),
          setting<&SpotInkRule::duplicate_names>("duplicate_names"),
          setting<&SpotInkRule::missing_alternate>("missing_alternate"),
          setting<&SpotInkRule::conflicting_alternates>("conflicting_alternates")}}},
    RuleReader<WhiteOverprintRule, 1>{"white_overprint",
                                      &Profile::white_overprint,
                                      {setting<&WhiteOverprintRule::level>("level")}},
    RuleReader<HairlineRule, 2>{
        "hairlines",
        &Profile::hairlines,
        {{setting<&HairlineRule::min_width_pt>("min_width_pt", {0, 10, "points"}),
          setting<&HairlineRule::level>("level")}}},
    RuleReader<PageGeometryRule, 4>{
        "page_geometry",
        &Profile::page_geometry,
        {{setting<&PageGeometryRule::missing_trim>("missing_trim"),
          setting<&PageGeometryRule::min_bleed_mm>("min_bleed_mm", {0, 100, "millimetres"}),
          setting<&PageGeometryRule::bleed>("bleed"),
          setting<&PageGeometryRule::mixed_trim_sizes>("mixed_trim_sizes")}}},
    RuleReader<OutputIntentRule, 2>{
        "output_intent",
        &Profile::output_intent,
        {{setting<&OutputIntentRule::claim_without_intent>("claim_without_intent"),
          setting<&OutputIntentRule::no_pdfx_claim>("no_pdfx_claim")}}},
    RuleReader<PrintingAnnotationRule, 1>{"printing_annotations",
                                          &Profile::printing_annotations,
                                          {setting<&PrintingAnnotationRule::level>("level")}},
    RuleReader<IncompleteInspectionRule, 1>{"incomplete_inspection",
                                            &Profile::incomplete_inspection,
                                            {setting<&IncompleteInspectionRule::level>("level")}},
    RuleReader<PdfxRule, 2>{"pdfx",
                            &Profile::pdfx,
                            {{choice_setting<&PdfxRule::require>("require", pdfx_conformances),
                              setting<&PdfxRule::level>("level")}}},
    RuleReader<TotalInkRule, 5>{
        "total_ink_coverage",
        &Profile::total_ink_coverage,
        {{setting<&TotalInkRule::max_percent>("max_percent", {0, 400, "percent"}),
          setting<&TotalInkRule::min_area_mm2>("min_area_mm2", {0, 10'000, "square millimetres"}),
          setting<&TotalInkRule::dpi>("dpi", {18, 1200, "dpi"}),
          setting<&TotalInkRule::excluded_inks>("excluded_inks"),
          setting<&TotalInkRule::level>("level")}}},
};

Parsed<void> read_rules(const Json& rules, const Place& place, Profile& profile) {
    return std::apply(
        [&](const auto&... readers) -> Parsed<void> {
            const std::array<std::string_view, sizeof...(readers)> names = {readers.name...};
            if (auto known = only_known_keys(rules, names, place, "rule"); !known) {
                return known;
            }
            Parsed<void> read;
            // Stops at the first rule with a mistake.
            (void)((read = read_rule(rules, readers, place, profile)) && ...);
            return read;
        },
        rule_readers);
}

Parsed<std::string> text_at(const Json& object, std::string_view key, const Place& place,
                            bool required) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        if (required) {
            return std::unexpected(place.at(key).error("needs a text"));
        }
        return std::string();
    }
    if (!found->is_string() || found->get<std::string>().empty()) {
        return std::unexpected(place.at(key).error("needs a text"));
    }
    return found->get<std::string>();
}

} // namespace

std::expected<Profile, std::string> parse_profile(std::string_view json_text,
                                                  std::string_view source) {
    Json document;
    try {
        document = Json::parse(json_text);
    } catch (const Json::parse_error& error) {
        return std::unexpected("The profile \"" + std::string(source) +
                               "\" is not valid JSON (at byte " + std::to_string(error.byte) +
                               ").");
    }
    const Place top(source, "");
    if (!document.is_object()) {
        return std::unexpected("The profile \"" + std::string(source) +
                               "\" needs a JSON object at its top.");
    }
    constexpr std::array<std::string_view, 5> keys = {"name", "title", "description", "output",
                                                      "rules"};
    for (const auto& [key, value] : document.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            return std::unexpected(top.at(key).error("has an unknown key \"" + key + "\""));
        }
    }
    Profile profile;
    auto name = text_at(document, "name", top, true);
    if (!name) {
        return std::unexpected(name.error());
    }
    profile.name = std::move(*name);
    auto title = text_at(document, "title", top, false);
    if (!title) {
        return std::unexpected(title.error());
    }
    profile.title = title->empty() ? profile.name : std::move(*title);
    if (auto description = text_at(document, "description", top, false); !description) {
        return std::unexpected(description.error());
    }
    auto output = text_at(document, "output", top, false);
    if (!output) {
        return std::unexpected(output.error());
    }
    if (*output == "cmyk" || output->empty()) {
        profile.output = Output::cmyk;
    } else if (*output == "any") {
        profile.output = Output::any;
    } else {
        return std::unexpected(
            top.at("output").error("needs \"cmyk\" or \"any\", not \"" + *output + "\""));
    }
    const auto rules = document.find("rules");
    if (rules == document.end() || !rules->is_object()) {
        return std::unexpected(top.at("rules").error("needs an object of rules"));
    }
    if (auto read = read_rules(*rules, top.at("rules"), profile); !read) {
        return std::unexpected(read.error());
    }
    return profile;
}

std::expected<Profile, std::string> read_profile_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::unexpected("The profile \"" + path + "\" could not be read.");
    }
    constexpr std::streamsize max_profile_bytes = 1 << 20;
    std::string text;
    text.resize(static_cast<std::size_t>(max_profile_bytes) + 1);
    file.read(text.data(), max_profile_bytes + 1);
    if (file.bad()) {
        return std::unexpected("The profile \"" + path + "\" could not be read.");
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > static_cast<std::size_t>(max_profile_bytes)) {
        return std::unexpected("The profile \"" + path +
                               "\" is larger than 1 MiB; a profile is a small JSON file.");
    }
    return parse_profile(text, path);
}

std::span<const std::string_view> builtin_profile_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const auto& entry : detail::builtin_profile_texts()) {
            list.push_back(entry.name);
        }
        return list;
    }();
    return names;
}

std::optional<Profile> builtin_profile(std::string_view name) {
    for (const auto& entry : detail::builtin_profile_texts()) {
        if (entry.name == name) {
            auto profile = parse_profile(entry.json, entry.name);
            return profile ? std::optional<Profile>(std::move(*profile)) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::expected<Profile, std::string> load_profile(const std::string& name_or_path) {
    if (auto builtin = builtin_profile(name_or_path)) {
        return std::move(*builtin);
    }
    if (name_or_path.find('/') == std::string::npos && !name_or_path.ends_with(".json")) {
        std::string names;
        for (const auto name : builtin_profile_names()) {
            names += names.empty() ? "" : ", ";
            names += name;
        }
        return std::unexpected("There is no built-in profile \"" + name_or_path +
                               "\"; the built-in ones are " + names + ", or name a profile file.");
    }
    return read_profile_file(name_or_path);
}

} // namespace veltrine::preflight
