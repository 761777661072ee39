// The print-check commands over the command table: profiles and the
// remembered choice, checks answered from the kept reports, and the
// report's export to a granted destination.
#include "command_calls.hpp"
#include "pdf_builder.hpp"
#include "scripted_dialogs.hpp"

#include <veltrine/commands/command_table.hpp>
#include <veltrine/contract/contract.hpp>
#include <veltrine/preflight/profile.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <memory>

namespace veltrine::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::expect_error;
using testing::gold_spot_pdf;
using testing::read_file;
using testing::ScriptedDialogs;
using testing::single_page_pdf;
using testing::TempDir;
using Entries = std::vector<std::optional<std::string>>;

// An A4 page without a trim box, and one with trim and bleed boxes: the
// profiles report the first and not the second.
const std::string untrimmed_pdf = single_page_pdf("/MediaBox [0 0 595 842]");
// The trim box is 595 by 841 points, and the bleed box goes 8.5 points beyond it on each side,
// which is about 3 mm (8.5 / 72 * 25.4).
const std::string trimmed_pdf =
    single_page_pdf("/MediaBox [0 0 612 858] /TrimBox [8.5 8.5 603.5 849.5] "
                    "/BleedBox [0 0 612 858]");

// The title of the sheetfed-offset profile, compared word for word in the profile list, in the
// notice about a lost profile and in the exported JSON. A new wording of the title has to be made
// here too.
const std::string default_title = "Sheetfed offset, PDF/X-4, CMYK";
// The title holds an ampersand and angle brackets to show that it comes through the JSON answers
// unescaped. An empty rules object is accepted; the test of a refused file puts a number there.
const std::string valid_profile = R"({"name": "house", "title": "House & <press>", "rules": {}})";

// Each test runs commands by name, with JSON arguments, against a table over its own temporary
// folder, so grants, kept reports and settings do not carry over between tests. Tests change files
// in that folder behind the table's back to tell a kept report from a new reading, and call
// restart to drop what the table itself holds while the settings file stays.
class PreflightCommandsTest : public ::testing::Test {
protected:
    Reply call(std::string_view name, const json& arguments = json::object()) {
        return testing::call_command(*table_, name, arguments);
    }

    // For calls that should succeed. An error reply is a plain sentence, so it is recorded as a
    // failure with its text and not parsed, and the caller gets a null value. EXPECT and not
    // ASSERT, since ASSERT cannot be used in a function that returns a value.
    json call_json(std::string_view name, const json& arguments = json::object()) {
        const Reply reply = call(name, arguments);
        EXPECT_EQ(reply.kind, Reply::Kind::json) << name << ": " << reply.body;
        return reply.kind == Reply::Kind::json ? json::parse(reply.body) : json();
    }

    // Writes the file, makes it known to access_ and returns its path. Writing with dir_.write
    // alone is not enough: check_pdfs refuses such a path with "Choose this PDF in Veltrine
    // first."
    std::string grant(const std::string& name, const std::string& bytes) {
        return testing::grant_file(dir_, access_, name, bytes);
    }

    // The rules of one file's findings, checked against a profile.
    std::vector<std::string> rules_found(const std::string& path,
                                         const std::string& profile = "sheetfed-offset") {
        const auto entries = call_json("check_pdfs", {{"paths", {path}}, {"profile", profile}});
        EXPECT_EQ(entries.size(), 1U);
        std::vector<std::string> rules;
        // The size is tested again because EXPECT_EQ lets the function go on, and entries[0] of an
        // empty list must not be read.
        if (entries.size() == 1 && entries[0]["check"].is_object()) {
            for (const auto& finding : entries[0]["check"]["findings"]) {
                rules.push_back(finding["rule"]);
            }
        } else {
            // Without a failure here an unchecked file would give an empty list, and the tests
            // that expect a rule to be absent would pass for the wrong reason.
            ADD_FAILURE() << entries.dump();
        }
        return rules;
    }

    static bool has(const std::vector<std::string>& rules, const std::string& rule) {
        return std::find(rules.begin(), rules.end(), rule) != rules.end();
    }

    // A new table over the same settings file, as after a restart.
    void restart() { table_ = std::make_unique<CommandTable>(access_, dialogs_, pool_, settings_); }

    // The order of these members matters: settings_ is built from dir_, and table_ from the ones
    // after dir_, so it comes last and is destroyed first, while the objects it was given still
    // exist.
    TempDir dir_;
    // The folders config and veltrine are not created here, so a test starts without a settings
    // file and can see whether a command writes one.
    fs::path settings_ = dir_.path() / "config" / "veltrine" / "settings.json";
    file_access::FileAccess access_;
    ScriptedDialogs dialogs_;
    BlockingPool pool_;
    std::unique_ptr<CommandTable> table_ =
        std::make_unique<CommandTable>(access_, dialogs_, pool_, settings_);
};

TEST_F(PreflightCommandsTest, ChecksComeFromTheKeptReportNotTheFile) {
    const std::string one = grant("one.pdf", untrimmed_pdf);
    const std::string many = grant("many.pdf", untrimmed_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", one}}).kind, Reply::Kind::json);
    ASSERT_EQ(call("inspect_pdfs", {{"paths", {many}}}).kind, Reply::Kind::json);

    // Replaced after the inspection: the check still answers what was
    // inspected, whether the file now differs or is no PDF at all.
    dir_.write("one.pdf", trimmed_pdf);
    dir_.write("many.pdf", "no longer a PDF");
    // After the replacement a new reading would give no finding for one.pdf and an error for
    // many.pdf. The rule found in both shows that inspect_pdf and inspect_pdfs alike keep the
    // report.
    EXPECT_TRUE(has(rules_found(one), "no-trim-box"));
    EXPECT_TRUE(has(rules_found(many), "no-trim-box"));

    // A file never inspected (as one whose report is no longer kept) is
    // read when it is checked, and kept from then on.
    const std::string fresh = grant("fresh.pdf", trimmed_pdf);
    EXPECT_FALSE(has(rules_found(fresh), "no-trim-box"));
    dir_.write("fresh.pdf", untrimmed_pdf);
    EXPECT_FALSE(has(rules_found(fresh), "no-trim-box"));
}

TEST_F(PreflightCommandsTest, ACheckThatReadTheFileAgainBringsItsReport) {
    const std::string kept = grant("kept.pdf", untrimmed_pdf);
    ASSERT_EQ(call("inspect_pdfs", {{"paths", {kept}}}).kind, Reply::Kind::json);
    const std::string fresh = grant("fresh.pdf", trimmed_pdf);

    // The page's report of a file read again may be of the file as it was:
    // the answer carries the report the check describes, and only then.
    const auto entries =
        call_json("check_pdfs", {{"paths", {kept, fresh}}, {"profile", "sheetfed-offset"}});
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_FALSE(entries[0].contains("report")) << entries[0].dump();
    ASSERT_TRUE(entries[1].contains("report")) << entries[1].dump();
    EXPECT_FALSE(entries[1]["report"]["pages"][0]["trim_box"].is_null());
    EXPECT_EQ(entries[1]["report"]["file_name"], "fresh.pdf");

    // Kept from then on: the next check needs no second reading.
    const auto again =
        call_json("check_pdfs", {{"paths", {fresh}}, {"profile", "sheetfed-offset"}});
    ASSERT_EQ(again.size(), 1U);
    EXPECT_FALSE(again[0].contains("report"));
}

TEST_F(PreflightCommandsTest, ARenamedCopyIsKeptLikeAnInspectedFile) {
    const std::string source = grant("spot.pdf", gold_spot_pdf());
    const std::string output = (dir_.path() / "renamed.pdf").string();
    ASSERT_TRUE(access_.register_destination(output));
    ASSERT_EQ(
        call("rename_spot",
             {{"path", source}, {"source", "Gold"}, {"target", "Silver"}, {"destination", output}})
            .kind,
        Reply::Kind::json);
    // The output is overwritten with text that is no PDF, and the test has not inspected it, so a
    // finding can come from the report kept by rename_spot and from nowhere else.
    dir_.write("renamed.pdf", "replaced");
    EXPECT_TRUE(has(rules_found(output), "no-trim-box"));
}

TEST_F(PreflightCommandsTest, CheckAnswersEachPathInOrderWithItsCheckOrError) {
    const std::string good = grant("good.pdf", untrimmed_pdf);
    const std::string broken = grant("broken.pdf", "%PDF-1.7 nothing else");
    const std::string stranger = (dir_.path() / "stranger.pdf").string();
    // A sound PDF that was written but not granted, so its error comes from the missing grant and
    // not from the content.
    dir_.write("stranger.pdf", untrimmed_pdf);

    const auto entries = call_json(
        "check_pdfs", {{"paths", {good, stranger, broken}}, {"profile", "digital-press"}});
    // One refused path and one unreadable file do not fail the command: each has its own entry, in
    // the order asked, with either check or error set and the other null.
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0]["path"], good);
    EXPECT_EQ(entries[0]["error"], nullptr);
    EXPECT_EQ(entries[0]["check"]["file"], good);
    EXPECT_EQ(entries[0]["check"]["profile"], "digital-press");
    EXPECT_EQ(entries[1], (json{{"path", stranger},
                                {"check", nullptr},
                                {"error", "Choose this PDF in Veltrine first."}}));
    EXPECT_EQ(entries[2]["check"], nullptr);
    EXPECT_TRUE(entries[2]["error"].is_string());
}

TEST_F(PreflightCommandsTest, CheckRefusesWhatItCannotDo) {
    const std::string good = grant("good.pdf", untrimmed_pdf);
    const std::string list_error =
        "Command check_pdfs needs the argument paths as a list of 1 to " +
        std::to_string(contract::max_check_paths) + " strings.";
    const struct {
        const char* label;
        json arguments;
        std::string error;
    } cases[] = {
        {"unknown profile",
         {{"paths", {good}}, {"profile", "nope"}},
         R"(There is no profile "nope" to choose. Choose a listed profile.)"},
        {"no profile", {{"paths", {good}}}, "Command check_pdfs is missing the argument profile."},
        {"too many paths",
         {{"paths", json(std::vector<std::string>(contract::max_check_paths + 1, good))},
          {"profile", "digital-press"}},
         list_error},
        {"no paths", {{"paths", json::array()}, {"profile", "digital-press"}}, list_error},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.label);
        expect_error(call("check_pdfs", sample.arguments), sample.error);
    }
    // Exactly the limit is accepted, which with the refusal of one more fixes the boundary. The
    // same path repeated is answered once per place in the list, not merged.
    const auto most = call_json(
        "check_pdfs", {{"paths", json(std::vector<std::string>(contract::max_check_paths, good))},
                       {"profile", "digital-press"}});
    EXPECT_EQ(most.size(), contract::max_check_paths);
}

TEST_F(PreflightCommandsTest, ProfilesListTheBuiltInOnesWithTheDefaultChosen) {
    const auto choices = call_json("preflight_profiles");
    ASSERT_EQ(choices["profiles"].size(), preflight::builtin_profile_names().size());
    // A built-in profile has its short name as id and no file; a profile taken from a file has its
    // path as both. The first one listed is also the default.
    EXPECT_EQ(choices["profiles"][0],
              (json{{"id", "sheetfed-offset"}, {"title", default_title}, {"file", nullptr}}));
    EXPECT_EQ(choices["selected"], "sheetfed-offset");
    EXPECT_EQ(choices["notice"], nullptr);
    EXPECT_FALSE(fs::exists(settings_)) << "nothing chosen, nothing written";
}

TEST_F(PreflightCommandsTest, TheChosenProfileIsRememberedBetweenRuns) {
    EXPECT_EQ(call_json("select_profile", {{"profile", "digital-press"}})["selected"],
              "digital-press");
    // A refused choice must leave the last good one in place, which the restart below then reads
    // back from the settings file.
    expect_error(call("select_profile", {{"profile", "/nowhere.json"}}),
                 R"(There is no profile "/nowhere.json" to choose. Choose a listed profile.)");
    restart();
    EXPECT_EQ(call_json("preflight_profiles")["selected"], "digital-press");
    EXPECT_EQ(json::parse(read_file(settings_))["profile"], "digital-press");
}

TEST_F(PreflightCommandsTest, AMissingOrDamagedSettingsFileMeansTheDefault) {
    const struct {
        const char* label;
        std::optional<std::string> settings;
    } cases[] = {
        {"missing", std::nullopt},
        {"not JSON", "{\"profile\": \"digital-press\""},
        {"not an object", "[\"digital-press\"]"},
        {"no text", R"({"profile": 3})"},
        {"empty", ""},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.label);
        // Takes away the file that the case before left through select_profile. When there is
        // none, remove returns false and does not throw.
        fs::remove(settings_);
        if (sample.settings) {
            fs::create_directories(settings_.parent_path());
            dir_.write("config/veltrine/settings.json", *sample.settings);
        }
        // The table must be new after the file is in place, or it could answer with the choice it
        // made in the case before.
        restart();
        const auto choices = call_json("preflight_profiles");
        EXPECT_EQ(choices["selected"], "sheetfed-offset");
        // Damaged settings are passed over without a word, unlike a remembered profile file that
        // cannot be read, which gives a notice.
        EXPECT_EQ(choices["notice"], nullptr);
        // Choosing mends the file.
        call_json("select_profile", {{"profile", "wide-format"}});
        EXPECT_EQ(json::parse(read_file(settings_))["profile"], "wide-format");
    }
}

TEST_F(PreflightCommandsTest, AChosenProfileFileIsListedRememberedAndMissedWhenGone) {
    const auto profile_path = dir_.write("house.json", valid_profile).string();
    dialogs_.answer(Entries{profile_path});
    const auto chosen = call_json("choose_profile");
    EXPECT_EQ(dialogs_.last_filter.extensions, std::vector<std::string>{"json"});
    const auto builtins = preflight::builtin_profile_names().size();
    ASSERT_EQ(chosen["profiles"].size(), builtins + 1);
    EXPECT_EQ(chosen["profiles"][builtins],
              (json{{"id", profile_path}, {"title", "House & <press>"}, {"file", profile_path}}));
    EXPECT_EQ(chosen["selected"], profile_path);

    // Checks take it by its id; a built-in profile stays available.
    const std::string pdf = grant("a.pdf", untrimmed_pdf);
    const auto checked = call_json("check_pdfs", {{"paths", {pdf}}, {"profile", profile_path}});
    // The check gives the name written inside the profile, "house", while commands choose the
    // profile by its path.
    EXPECT_EQ(checked[0]["check"]["profile"], "house");

    restart();
    const auto remembered = call_json("preflight_profiles");
    EXPECT_EQ(remembered["selected"], profile_path);
    EXPECT_EQ(remembered["profiles"].size(), preflight::builtin_profile_names().size() + 1);

    // The path stays in the settings while the file is gone, so the new table has a choice it
    // cannot load: it must fall back to the default, drop the entry from the list and say which
    // profile was lost.
    fs::remove(profile_path);
    restart();
    const auto missed = call_json("preflight_profiles");
    EXPECT_EQ(missed["selected"], "sheetfed-offset");
    EXPECT_EQ(missed["profiles"].size(), preflight::builtin_profile_names().size());
    EXPECT_EQ(missed["notice"], "The profile \"" + profile_path +
                                    "\" could not be read. The default profile, " + default_title +
                                    ", is chosen instead.");
    // Choosing again clears the notice.
    EXPECT_EQ(call_json("select_profile", {{"profile", "sheetfed-offset"}})["notice"], nullptr);
}

TEST_F(PreflightCommandsTest, ChoosingAProfileFileThatIsNoProfile) {
    // A choice other than the default, so that the checks at the end can tell a choice left alone
    // from a fall back to the default.
    call_json("select_profile", {{"profile", "digital-press"}});
    const auto invalid = dir_.write("broken.json", R"({"name": "x", "title": "X", "rules": 7})");
    dialogs_.answer(Entries{invalid.string()});
    const Reply refused = call("choose_profile");
    EXPECT_EQ(refused.kind, Reply::Kind::error);
    // Only the start, with the path, and the closing full stop are fixed; the reason in between is
    // left open.
    EXPECT_TRUE(refused.body.starts_with("The profile \"" + invalid.string() + "\""))
        << refused.body;
    EXPECT_TRUE(refused.body.ends_with(".")) << refused.body;

    // One item chosen, but without a local path, which is an error. A plain nullopt below means
    // that the dialog was closed without a choice, and the command then answers null, not an
    // error.
    dialogs_.answer(Entries{std::nullopt});
    expect_error(call("choose_profile"),
                 "The chosen item is not a file on this computer. Choose a local file.");
    dialogs_.answer(std::nullopt);
    EXPECT_EQ(call("choose_profile").body, "null");

    const auto choices = call_json("preflight_profiles");
    EXPECT_EQ(choices["selected"], "digital-press");
    EXPECT_EQ(choices["profiles"].size(), preflight::builtin_profile_names().size());
}

TEST_F(PreflightCommandsTest, AChoiceThatCannotBeSavedStillHoldsAndSaysSo) {
    fs::create_directories(settings_.parent_path().parent_path());
    // A plain file now takes the name of the settings folder, so creating the folder must fail.
    // This holds for a user with full rights too, where a read-only folder would not stop the
    // write.
    dir_.write("config/veltrine", "a file where the folder goes");
    const auto choices = call_json("select_profile", {{"profile", "wide-format"}});
    EXPECT_EQ(choices["selected"], "wide-format");
    ASSERT_TRUE(choices["notice"].is_string());
    EXPECT_TRUE(choices["notice"].get<std::string>().starts_with("The settings folder "))
        << choices["notice"];
}

TEST_F(PreflightCommandsTest, ChoosingAReportDestinationProposesANameBesideThePdf) {
    // Two dots in the name show that just the last extension is dropped: "Proof.final.pdf" gives
    // "Proof.final", then "-report" and the extension of the format.
    const std::string source = grant("Proof.final.pdf", untrimmed_pdf);
    const struct {
        const char* format;
        const char* proposed;
        const char* extension;
    } cases[] = {{"html", "Proof.final-report.html", "html"},
                 {"json", "Proof.final-report.json", "json"}};
    for (const auto& sample : cases) {
        dialogs_.answer(std::nullopt);
        EXPECT_EQ(
            call("choose_report_destination", {{"path", source}, {"format", sample.format}}).body,
            "null");
        EXPECT_EQ(dialogs_.last_folder, dir_.path().string());
        EXPECT_EQ(dialogs_.last_proposed_name, sample.proposed);
        EXPECT_EQ(dialogs_.last_filter.extensions, std::vector<std::string>{sample.extension});
    }
    expect_error(call("choose_report_destination", {{"path", source}, {"format", "pdf"}}),
                 "Command choose_report_destination needs the argument format as html or json.");
    dialogs_.answer(Entries{(dir_.path() / "report.txt").string()});
    expect_error(call("choose_report_destination", {{"path", source}, {"format", "html"}}),
                 "Save the report as an HTML page, with a name ending in .html.");
    dialogs_.answer(Entries{source});
    expect_error(call("choose_report_destination", {{"path", source}, {"format", "json"}}),
                 "Save the report as a JSON file, with a name ending in .json.");
}

TEST_F(PreflightCommandsTest, ExportWritesOnlyToAGrantedDestinationOnceAndNeverOverAFile) {
    const std::string source = grant("a.pdf", untrimmed_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", source}}).kind, Reply::Kind::json);
    const std::string html = (dir_.path() / "a-report.html").string();
    const json arguments = {
        {"path", source}, {"profile", "digital-press"}, {"format", "html"}, {"destination", html}};
    expect_error(call("export_report", arguments), "Choose a destination in Veltrine first.");

    dialogs_.answer(Entries{html});
    ASSERT_EQ(call_json("choose_report_destination", {{"path", source}, {"format", "html"}}),
              json(html));
    EXPECT_EQ(call_json("export_report", arguments), (json{{"path", html}}));
    const std::string page = read_file(html);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("Digital press"), std::string::npos);
    // The same call again, now that the first export has created the file. The page is compared
    // afterwards to show that the refused call left it untouched.
    expect_error(call("export_report", arguments),
                 "Choose a new file name. Existing files are not overwritten.");
    EXPECT_EQ(read_file(html), page);

    // A file that appears after the grant is not replaced either, and the
    // grant of one format does not write the other.
    const std::string json_path = (dir_.path() / "a-report.json").string();
    // The grant is for a .json name. The refusal of the HTML format below uses the words for HTML,
    // not those given here.
    ASSERT_TRUE(access_.register_destination(json_path, {"json", "Save it as JSON."}));
    json as_html = arguments;
    as_html["destination"] = json_path;
    expect_error(call("export_report", as_html),
                 "Save the report as an HTML page, with a name ending in .html.");
    // The file is created between the grant and the export, and the format now fits the name, so
    // the existing file is the one reason left to refuse.
    dir_.write("a-report.json", "someone else's");
    json as_json = as_html;
    as_json["format"] = "json";
    expect_error(call("export_report", as_json),
                 "Choose a new file name. Existing files are not overwritten.");
    EXPECT_EQ(read_file(json_path), "someone else's");
}

TEST_F(PreflightCommandsTest, ExportedJsonHoldsTheKeptReportAndItsCheck) {
    const std::string source = grant("a.pdf", untrimmed_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", source}}).kind, Reply::Kind::json);
    dir_.write("a.pdf", trimmed_pdf); // the export, too, uses the kept report
    const std::string output = (dir_.path() / "out.json").string();
    dialogs_.answer(Entries{output});
    ASSERT_EQ(call("choose_report_destination", {{"path", source}, {"format", "json"}}).kind,
              Reply::Kind::json);
    // The unknown profile is refused without using up the destination: the next call writes to the
    // same one without another dialog.
    expect_error(
        call("export_report",
             {{"path", source}, {"profile", "nope"}, {"format", "json"}, {"destination", output}}),
        R"(There is no profile "nope" to choose. Choose a listed profile.)");
    ASSERT_EQ(call_json("export_report", {{"path", source},
                                          {"profile", "sheetfed-offset"},
                                          {"format", "json"},
                                          {"destination", output}}),
              (json{{"path", output}}));
    const auto exported = json::parse(read_file(output));
    EXPECT_TRUE(exported["veltrine_version"].is_string());
    // The time itself changes from run to run, so just the Z that marks UTC is checked.
    EXPECT_TRUE(exported["exported"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(exported["profile"], (json{{"name", "sheetfed-offset"}, {"title", default_title}}));
    EXPECT_EQ(exported["check"]["file"], source);
    EXPECT_EQ(exported["check"]["findings"][0]["rule"], "no-trim-box");
    EXPECT_EQ(exported["report"]["file_name"], "a.pdf");
    EXPECT_EQ(exported["report"]["pages"][0]["trim_box"], nullptr);
}

// A file whose report is no longer kept is read again for its export: the
// answer brings the report written, for the page to show in place of its
// own, and only then.
TEST_F(PreflightCommandsTest, AnExportThatReadTheFileAgainBringsItsReport) {
    const std::string kept = grant("kept.pdf", untrimmed_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", kept}}).kind, Reply::Kind::json);
    const std::string fresh = grant("fresh.pdf", trimmed_pdf);
    // Runs the dialog and the export for one source. Each call needs a name of its own, because an
    // export does not overwrite a file; that is why the last one uses "fresh-again.json".
    const auto export_of = [&](const std::string& source, const std::string& name) {
        const std::string output = (dir_.path() / name).string();
        dialogs_.answer(Entries{output});
        EXPECT_EQ(call("choose_report_destination", {{"path", source}, {"format", "json"}}).kind,
                  Reply::Kind::json);
        return call_json("export_report", {{"path", source},
                                           {"profile", "sheetfed-offset"},
                                           {"format", "json"},
                                           {"destination", output}});
    };

    EXPECT_EQ(export_of(kept, "kept.json"), (json{{"path", (dir_.path() / "kept.json").string()}}));
    const auto read_again = export_of(fresh, "fresh.json");
    EXPECT_EQ(read_again["path"], (dir_.path() / "fresh.json").string());
    ASSERT_TRUE(read_again.contains("report")) << read_again.dump();
    EXPECT_EQ(read_again["report"]["file_name"], "fresh.pdf");
    EXPECT_EQ(read_again["report"], json::parse(read_file(dir_.path() / "fresh.json"))["report"]);
    // Kept from then on.
    EXPECT_FALSE(export_of(fresh, "fresh-again.json").contains("report"));
}

} // namespace
} // namespace veltrine::commands
