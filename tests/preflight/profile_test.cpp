// Profiles: the built-in ones load and differ as documented; every mistake
// in a user's profile is one sentence naming the file and the key.
#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/profile.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace veltrine::preflight;

// Loads profiles by built-in name, from JSON text and from a path, and compares either the
// settings or the exact error text. The parameterised cases hand parse_profile one faulty text at
// a time, so a reworded message must be changed here too. The last part runs the other way: it
// turns each built-in profile into a table row and searches the README for it. The tests share no
// state, apart from the temporary folder that the file test creates and removes for itself.
TEST(BuiltinProfiles, LoadWithSheetfedOffsetFirst) {
    const auto names = builtin_profile_names();
    ASSERT_EQ(names.size(), 5U);
    EXPECT_EQ(names[0], "sheetfed-offset");
    for (const auto name : names) {
        const auto profile = builtin_profile(name);
        // Stops the test here on a failed load, because the lines below dereference the profile.
        ASSERT_TRUE(profile.has_value()) << name;
        EXPECT_EQ(profile->name, name);
        EXPECT_FALSE(profile->title.empty());
        EXPECT_FALSE(applied_rule_ids(*profile).empty());
    }
    const auto offset = builtin_profile("sheetfed-offset");
    const auto wide = builtin_profile("wide-format");
    EXPECT_EQ(offset->output, Output::cmyk);
    EXPECT_EQ(wide->output, Output::any);
    // Two optionals are unwrapped on each side: the rule itself, and then its threshold. Both
    // profiles must therefore keep image_resolution with an error_below_ppi. Sheetfed work is held
    // to the stricter, higher limit.
    EXPECT_GT(*offset->image_resolution->error_below_ppi, *wide->image_resolution->error_below_ppi);
    // Part of a name is not enough: "offset" must not find "sheetfed-offset".
    EXPECT_FALSE(builtin_profile("offset").has_value());
}

// One faulty profile text and the whole message it must give, compared character for character.
struct BadProfile {
    std::string json;
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup and prints the JSON of a failing case instead
// of the raw bytes of the struct.
void PrintTo(const BadProfile& bad, std::ostream* out) {
    *out << bad.json;
}

class BadProfiles : public ::testing::TestWithParam<BadProfile> {};

// The second argument is the label that the message quotes; the JSON itself comes from the case,
// so no file is needed. The ASSERT has to come first because error() may be read only when there
// is no value.
TEST_P(BadProfiles, GiveOneSentenceNamingFileAndKey) {
    const auto profile = parse_profile(GetParam().json, "mine.json");
    ASSERT_FALSE(profile.has_value());
    EXPECT_EQ(profile.error(), GetParam().error);
}

// The cases go from the outside in: syntax, the top-level object, its keys, rule names, setting
// names, then values. The key in a message is a dotted path such as "rules.fonts.type3". In the
// first case the text is 25 bytes long and lacks its last brace, so the error is at byte 26, one
// past the end. A value out of range is quoted along with its limits: 12 fails against 0 to 10
// points.
INSTANTIATE_TEST_SUITE_P(
    EachMistake, BadProfiles,
    ::testing::Values(
        BadProfile{R"({"name": "x", "rules": {})",
                   "The profile \"mine.json\" is not valid JSON (at byte 26)."},
        BadProfile{R"([1, 2])", "The profile \"mine.json\" needs a JSON object at its top."},
        BadProfile{R"({"rules": {}})", "The profile \"mine.json\" needs a text at \"name\"."},
        BadProfile{R"({"name": "x", "colour": "cmyk", "rules": {}})",
                   "The profile \"mine.json\" has an unknown key \"colour\" at \"colour\"."},
        BadProfile{
            R"({"name": "x", "output": "rgb", "rules": {}})",
            "The profile \"mine.json\" needs \"cmyk\" or \"any\", not \"rgb\" at \"output\"."},
        BadProfile{R"({"name": "x"})",
                   "The profile \"mine.json\" needs an object of rules at \"rules\"."},
        BadProfile{R"({"name": "x", "rules": {"images": {}}})",
                   "The profile \"mine.json\" has an unknown rule \"images\" at \"rules.images\"."},
        BadProfile{R"({"name": "x", "rules": {"fonts": true}})",
                   "The profile \"mine.json\" needs an object of settings, or false to switch the "
                   "rule off at "
                   "\"rules.fonts\"."},
        BadProfile{R"({"name": "x", "rules": {"fonts": {"embedded": "error"}}})",
                   "The profile \"mine.json\" has an unknown setting \"embedded\" at "
                   "\"rules.fonts.embedded\"."},
        BadProfile{R"({"name": "x", "rules": {"fonts": {"type3": "fatal"}}})",
                   "The profile \"mine.json\" needs \"error\", \"warning\", \"info\" or \"off\", "
                   "not \"fatal\" at "
                   "\"rules.fonts.type3\"."},
        BadProfile{R"({"name": "x", "rules": {"hairlines": {"min_width_pt": "thin"}}})",
                   "The profile \"mine.json\" needs a number at \"rules.hairlines.min_width_pt\"."},
        BadProfile{R"({"name": "x", "rules": {"hairlines": {"min_width_pt": 12}}})",
                   "The profile \"mine.json\" has a value out of range (12; it must be from 0 to "
                   "10 points) at "
                   "\"rules.hairlines.min_width_pt\"."},
        BadProfile{
            R"({"name": "x", "rules": {"spot_inks": {"max_inks": 2.5}}})",
            "The profile \"mine.json\" needs a whole number at \"rules.spot_inks.max_inks\"."},
        BadProfile{R"({"name": "x", "rules": {"image_resolution": {"error_below_ppi": -1}}})",
                   "The profile \"mine.json\" has a value out of range (-1; it must be from 0 to "
                   "10000 ppi) at "
                   "\"rules.image_resolution.error_below_ppi\"."}));

TEST(ProfileFiles, LoadByNameOrPathAndSayWhatIsMissing) {
    const auto folder = std::filesystem::temp_directory_path() / "veltrine-profile-test";
    // Accepts a folder that already exists, and the ofstream below truncates an old house.json, so
    // leftovers from an earlier run do no harm.
    std::filesystem::create_directories(folder);
    const auto path = (folder / "house.json").string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // load_profile opens the same path. A named stream would still be open then, perhaps with the
    // text in its buffer.
    std::ofstream(path)
        << R"({"name": "house", "title": "Our press", "rules": {"fonts": {"not_embedded": "error"}}})";
    const auto house = load_profile(path);
    ASSERT_TRUE(house) << house.error();
    EXPECT_EQ(house->title, "Our press");
    // The same function also takes a built-in name; no file is written for this one.
    EXPECT_TRUE(load_profile("digital-press").has_value());
    // A bare word that matches no built-in profile gets the list of names, in a fixed order, so
    // adding or renaming a built-in profile changes this text.
    EXPECT_EQ(load_profile("offset").error(), "There is no built-in profile \"offset\"; the "
                                              "built-in ones are sheetfed-offset, digital-press, "
                                              "wide-format, pdfx-1a, pdfx-4, or name a profile "
                                              "file.");
    // A path to a file that does not exist gets a different message from an unknown name: it says
    // the file could not be read and lists nothing.
    const auto missing = (folder / "missing.json").string();
    EXPECT_EQ(load_profile(missing).error(), "The profile \"" + missing + "\" could not be read.");
    std::filesystem::remove_all(folder);
}

// The README's table of built-in profiles, row by row, from the profiles
// themselves: the table cannot drift from the data.
std::string number(double value) {
    // Default stream formatting drops trailing zeros, so 3.0 becomes "3" and 0.25 stays "0.25",
    // where std::to_string would give "3.000000".
    std::ostringstream text;
    text << value;
    return text.str();
}

// Builds one Markdown row of seven cells: name, title, image limits, line-art limits, hairline
// width, bleed and spot inks. Each branch has to fill its cells, even for a rule that is off, or
// the later ones would move to the wrong column.
std::string readme_row(const Profile& profile) {
    // A threshold that is not set prints as 0. Limits of 150 and 225 come out as "150 / 225",
    // error first.
    const auto ppi = [](const std::optional<double>& value) {
        std::ostringstream text;
        text << value.value_or(0);
        return text.str();
    };
    std::ostringstream row;
    row << "| `" << profile.name << "` | " << profile.title << " | ";
    if (const auto& images = profile.image_resolution) {
        row << ppi(images->error_below_ppi) << " / " << ppi(images->warning_below_ppi) << " | "
            << ppi(images->line_art_error_below_ppi) << " / "
            << ppi(images->line_art_warning_below_ppi) << " | ";
    } else {
        // Stands for two cells, since the branch above also writes two.
        row << "not checked | not checked | ";
    }
    // The conditionals need their parentheses because << binds tighter than ?:. Bleed counts as
    // checked when both the geometry rule and its bleed level are present.
    row << (profile.hairlines ? number(profile.hairlines->min_width_pt) + " pt"
                              : std::string("not checked"))
        << " | "
        << (profile.page_geometry && profile.page_geometry->bleed
                ? number(profile.page_geometry->min_bleed_mm) + " mm"
                : std::string("not checked"))
        << " | ";
    const auto& inks = profile.spot_inks;
    if (!inks) {
        row << "not checked";
    } else if (inks->max_inks && inks->too_many) {
        // A limit of 0 reads "none" and a limit of 2 reads "at most 2".
        row << (*inks->max_inks == 0 ? std::string("none")
                                     : "at most " + std::to_string(*inks->max_inks));
    } else {
        // Reached when the rule is on but lacks either the limit or the level for exceeding it, so
        // the count of inks is not judged.
        row << "any number";
    }
    row << " |";
    return row.str();
}

TEST(BuiltinProfiles, AreTheRowsOfTheReadmeTable) {
    std::ifstream readme(VELTRINE_README);
    std::stringstream text;
    // If the README cannot be opened the text stays empty, and the first row searched for then
    // fails the test.
    text << readme.rdbuf();
    for (const auto name : builtin_profile_names()) {
        const auto row = readme_row(*builtin_profile(name));
        // The added newline ties the match to the end of a line, so a README row with further
        // cells or trailing spaces does not pass.
        EXPECT_NE(text.str().find(row + "\n"), std::string::npos) << "README.md lacks the row\n"
                                                                  << row;
    }
}

} // namespace
