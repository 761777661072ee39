// The separations commands over the command table: a page's plates and
// figures under a handle, each plate's pixels by that handle, the coverage
// table of a document, and checks whose total ink comes from one render per
// resolution, kept with the report.
#include "command_calls.hpp"
#include "ghostscript_runs.hpp"
#include "pdf_builder.hpp"
#include "plate_handles.hpp"
#include "scripted_dialogs.hpp"

#include <veltrine/commands/command_table.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <memory>
#include <numeric>

namespace veltrine::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::expect_error;
using testing::ScriptedDialogs;
using testing::single_page_pdf;
using testing::TempDir;

// 200 × 200 pt pages: at 72 dpi a point is a pixel.
const std::string square_page = "/MediaBox [0 0 200 200]";
// The left half in 80 % cyan: a cyan mean of 40 %.
const std::string half_cyan_pdf = single_page_pdf(square_page, "0.8 0 0 0 k 0 0 100 200 re f");
// An inch square of all four inks at 100 %: 400 % total ink over 13 % of the page.
const std::string full_square_pdf = single_page_pdf(square_page, "1 1 1 1 k 36 54 72 72 re f");
// A page with no content, so no ink. Tests write it over a granted file to change the file behind
// a report that is already kept; a check of it after a new inspection has no total-ink finding.
const std::string blank_pdf = single_page_pdf(square_page);

// The refusal for a path that exists on disk but was not granted. Tests make such a file with
// `dir_.write` alone, where `grant` also lets the commands use it.
const std::string not_granted = "Choose this PDF in Veltrine first.";
const std::string no_ghostscript =
    "Separations need Ghostscript, which is not installed here: install the package ghostscript.";

// The fixture runs commands by name on a real table, with dialogs that answer from a script. Calls
// that should succeed go through `call_json`, which checks the kind of reply; calls that should
// fail use `call`, whose reply goes to `expect_error`. A test can also change the disk or the
// search path between two calls to see what the table kept from the first.
class SeparationsCommandsTest : public ::testing::Test {
protected:
    // The reply as it comes, whatever its kind: tests need it for plate bytes and for refusals,
    // which `call_json` would report as failures.
    Reply call(std::string_view name, const json& arguments) {
        return testing::call_command(*table_, name, arguments);
    }

    // A reply of another kind fails the test with its text, then gives a null value. The test runs
    // on after that, so one that reads several fields from the answer should first assert that it
    // is an object: a lookup by key in a const null throws.
    json call_json(std::string_view name, const json& arguments) {
        const Reply reply = call(name, arguments);
        EXPECT_EQ(reply.kind, Reply::Kind::json) << name << ": " << reply.body;
        return reply.kind == Reply::Kind::json ? json::parse(reply.body) : json();
    }

    std::string grant(const std::string& name, const std::string& bytes) {
        return testing::grant_file(dir_, access_, name, bytes);
    }

    // A null profile asks for the limit of the profile chosen at the time. The argument is still
    // sent, because the command refuses a call that leaves it out. At the default 72 dpi the
    // square test page gives 200 by 200 pixels.
    json render(const std::string& path, const json& profile = nullptr, unsigned dpi = 72) {
        return call_json("render_separations",
                         {{"path", path}, {"page", 1}, {"dpi", dpi}, {"profile", profile}});
    }

    // The one check of one file against a profile.
    json check(const std::string& path, const std::string& profile) {
        // The inner braces around the path make a JSON array of one string, so one entry is
        // expected back. Its `check` holds the findings and the ink regions that the findings
        // point to by index.
        const auto entries = call_json("check_pdfs", {{"paths", {path}}, {"profile", profile}});
        EXPECT_EQ(entries.size(), 1U);
        return entries.size() == 1 ? entries[0]["check"] : json();
    }

    // The coverage table of the file as the command answers it.
    json coverage(const std::string& path, bool render, const json& dpi = nullptr) {
        // With `render` false the command answers just what is kept, and null when nothing is. A
        // null `dpi` leaves the resolution to the command, which the tests below see settle on
        // 150.
        return call_json("separations_coverage",
                         {{"path", path}, {"dpi", dpi}, {"render", render}});
    }

    // The file's report exported against a profile, as the text written.
    std::string export_report(const std::string& path, const std::string& profile,
                              const std::string& format) {
        // The counter gives each export a file of its own, such as `report-1.json` and then
        // `report-2.html`, so the text read back cannot be left over from an earlier export in the
        // same test.
        const std::string output =
            (dir_.path() / ("report-" + std::to_string(++exports_) + "." + format)).string();
        // The answer has to be set before the next call, which opens the dialog. The path it gives
        // is then passed on as the destination of the export.
        dialogs_.answer(std::vector<std::optional<std::string>>{output});
        EXPECT_EQ(call("choose_report_destination", {{"path", path}, {"format", format}}).kind,
                  Reply::Kind::json);
        const Reply written = call(
            "export_report",
            {{"path", path}, {"profile", profile}, {"format", format}, {"destination", output}});
        EXPECT_EQ(written.kind, Reply::Kind::json) << written.body;
        return written.kind == Reply::Kind::json ? testing::read_file(output) : std::string();
    }

    // The check's total-ink finding, or null.
    static json total_ink_finding(const json& check) {
        // The first match is returned, and a null result means that the rule found nothing or is
        // not part of the profile. Callers compare with null to tell that apart from a warning
        // that the ink could not be checked.
        for (const auto& finding : check["findings"]) {
            if (finding["rule"] == "total-ink-coverage") {
                return finding;
            }
        }
        return nullptr;
    }

    TempDir dir_;
    int exports_ = 0;
    file_access::FileAccess access_;
    ScriptedDialogs dialogs_;
    BlockingPool pool_;
    // No plates kept by the engine, so that every render a command asks for
    // runs Ghostscript and can be counted.
    static separations::EngineOptions uncached() {
        separations::EngineOptions options;
        // A budget of nothing turns off the engine's own cache, but not the figures kept with a
        // report. When a later call adds no run to the count, the saving therefore comes from
        // those figures.
        options.cache_budget_bytes = 0;
        return options;
    }
    // Declared last because members are built in order and destroyed in reverse: the file access,
    // the dialogs and the pool exist before the table that is given them, and outlive it.
    std::unique_ptr<CommandTable> table_ =
        std::make_unique<CommandTable>(access_, dialogs_, pool_, fs::path(), uncached());
};

// Follows one render through its whole life: the figures, the raw plates behind them, both packed
// forms, a plate number out of range and the release. The later steps depend on the handle from
// the first, so the release has to come last.
TEST_F(SeparationsCommandsTest, ARenderAnswersFiguresAndPlatesThatHoldThem) {
    const std::string path = grant("half.pdf", half_cyan_pdf);
    const auto answer = render(path);
    // `answer` is const, so reading a key from the null of a failed call would throw. Stopping
    // here leaves the failure already reported by `call_json` as the result.
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["width"], 200);
    EXPECT_EQ(answer["height"], 200);
    EXPECT_EQ(answer["rotation"], 0);
    EXPECT_EQ(answer["rendered"], (json{{"x", 0}, {"y", 0}, {"width", 200}, {"height", 200}}));
    const auto& figures = answer["separations"];
    EXPECT_EQ(figures["file"], path);
    EXPECT_EQ(figures["page"], 1);
    EXPECT_EQ(figures["dpi"], 72);
    // The page sets just a MediaBox. In PDF a missing CropBox takes the MediaBox's value, so the
    // figures still name the CropBox and cover the full 200 by 200 points.
    EXPECT_EQ(figures["box"]["name"], "CropBox");
    const auto& plates = figures["plates"];
    ASSERT_EQ(plates.size(), 4U);
    EXPECT_EQ(plates[0]["name"], "Cyan");
    EXPECT_NEAR(plates[0]["coverage_percent"].get<double>(), 40.0, 0.5);

    // Each plate's bytes are its whole raster, and their mean is its figure
    // (the box is the whole render here).
    const std::string handle = answer["handle"];
    for (std::size_t index = 0; index < plates.size(); ++index) {
        const Reply plate = call("read_separation_plate", {{"handle", handle}, {"plate", index}});
        ASSERT_EQ(plate.kind, Reply::Kind::bytes) << plate.body;
        // One byte for each pixel, 40,000 in all. The size is asserted before the mean is taken,
        // since the division below uses it.
        ASSERT_EQ(plate.body.size(), 200U * 200U);
        // A byte of 255 is full ink. For cyan, 20,000 pixels at 204 sum to 4,080,000; divided by
        // 255 and by 40,000 pixels that is 0.4, or 40 %. The tolerance is far tighter than the one
        // above because the figure and the bytes come from the same raster, so the renderer's
        // rounding drops out.
        const double ink =
            std::accumulate(plate.body.begin(), plate.body.end(), 0.0, [](double sum, char value) {
                // Where `char` is signed, a byte of 204 would read as -52 and pull the sum down,
                // hence the cast before adding.
                return sum + static_cast<unsigned char>(value);
            });
        EXPECT_NEAR(100.0 * ink / 255.0 / static_cast<double>(plate.body.size()),
                    plates[index]["coverage_percent"].get<double>(), 0.01)
            << plates[index]["name"];
    }
    // Packed, each plate is the same bytes.
    for (std::size_t index = 0; index < plates.size(); ++index) {
        const Reply raw = call("read_separation_plate", {{"handle", handle}, {"plate", index}});
        const Reply packed =
            call("read_packed_separation_plate", {{"handle", handle}, {"plate", index}});
        ASSERT_EQ(packed.kind, Reply::Kind::bytes) << packed.body;
        // The limit is 4,000 bytes. These plates are long runs of one value: even with two runs of
        // 100 pixels in each row, at two bytes a run, the cyan plate takes about 800.
        EXPECT_LT(packed.body.size(), raw.body.size() / 10);
        std::string unpacked;
        // Undoes the run-length packing. The loop has no step of its own: each branch moves `at`
        // past what it used. If a literal stretch is cut short, `append` copies what is there,
        // `at` passes the end, and the comparison after the loop shows the loss.
        for (std::size_t at = 0; at < packed.body.size();) {
            const auto header = static_cast<unsigned char>(packed.body[at++]);
            // Headers below 128 announce header + 1 bytes to copy as they are, so 0 means one byte
            // and 127 means 128.
            if (header < 128) {
                unpacked.append(packed.body, at, header + 1U);
                at += header + 1U;
            } else {
                // Higher headers repeat the next byte 257 - header times: 255 gives two copies,
                // and 157 gives the 100 pixels of half a row.
                unpacked.append(257U - header, packed.body[at++]);
            }
        }
        EXPECT_EQ(unpacked, raw.body) << plates[index]["name"];
    }
    // All at once, the same packed plates one after the other.
    std::string every_plate;
    for (std::size_t index = 0; index < plates.size(); ++index) {
        // Nothing stands between the plates, neither a length nor a mark. What tells a reader
        // where one ends is that it unpacks to width times height bytes, here 40,000.
        every_plate +=
            call("read_packed_separation_plate", {{"handle", handle}, {"plate", index}}).body;
    }
    // The first answer was packed as the plates were kept; a second is packed anew.
    for (int time = 0; time < 2; ++time) {
        const Reply all = call("read_packed_separation_plates", {{"handle", handle}});
        ASSERT_EQ(all.kind, Reply::Kind::bytes) << all.body;
        // Both rounds must give the same bytes, so a caller cannot tell whether its answer was
        // packed ahead or on request.
        EXPECT_EQ(all.body, every_plate);
    }
    // Plates are numbered from 0, so 4 is the first number past the end. The packed and the raw
    // command refuse it in the same words.
    expect_error(call("read_packed_separation_plate", {{"handle", handle}, {"plate", 4}}),
                 "The render has no plate 4; it has 4 plates, numbered from 0.");
    // The left column is cyan, the right paper.
    const Reply cyan = call("read_separation_plate", {{"handle", handle}, {"plate", 0}});
    // Row 100, column 10 lies in the inked half, where 80 % of 255 is 204. Column 190 of the same
    // row is bare paper and reads 0, so the bytes measure ink and not brightness.
    EXPECT_NEAR(static_cast<unsigned char>(cyan.body[100 * 200 + 10]), 204, 1);
    EXPECT_EQ(static_cast<unsigned char>(cyan.body[100 * 200 + 190]), 0);

    expect_error(call("read_separation_plate", {{"handle", handle}, {"plate", 4}}),
                 "The render has no plate 4; it has 4 plates, numbered from 0.");

    // Once the page has let them go, they are no longer kept; letting go
    // twice is no error.
    for (int time = 0; time < 2; ++time) {
        // Release answers a JSON null both times, so a page can let its plates go without knowing
        // whether they are still kept.
        const Reply released = call("release_separation_plates", {{"handle", handle}});
        EXPECT_EQ(released.kind, Reply::Kind::json);
        EXPECT_EQ(released.body, "null");
    }
    expect_error(call("read_separation_plate", {{"handle", handle}, {"plate", 0}}),
                 "These plates are no longer kept. Render the page's separations again.");
    expect_error(call("read_packed_separation_plates", {{"handle", handle}}),
                 "These plates are no longer kept. Render the page's separations again.");
}

TEST_F(SeparationsCommandsTest, TotalInkFollowsTheProfileAskedForOrTheChosenOne) {
    const std::string path = grant("square.pdf", full_square_pdf);
    // This has to take effect before the loop, because the first case sends no profile and expects
    // the 320 % limit of the one chosen here. The other two name a profile and must not be swayed
    // by the choice.
    ASSERT_EQ(call_json("select_profile", {{"profile", "digital-press"}})["selected"],
              "digital-press");
    // The two limits of 300 differ in origin: sheetfed-offset has a total-ink rule, while pdfx-4
    // has none and still gets a limit to measure against.
    const struct {
        json profile;
        double limit;
    } cases[] = {{nullptr, 320.0}, {"sheetfed-offset", 300.0}, {"pdfx-4", 300.0}};
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.profile.dump());
        const auto total = render(path, sample.profile, 150)["separations"]["total_ink"];
        EXPECT_EQ(total["limit_percent"], sample.limit);
        EXPECT_NEAR(total["max_percent"].get<double>(), 400.0, 0.01);
        // The square is one unbroken block, so its pixels over the limit must be joined into a
        // single region. Asserted, because the next lines read element 0.
        ASSERT_EQ(total["over_limit_regions"].size(), 1U);
        // Regions are in points, not pixels. At 150 dpi the left edge lies at pixel 75 and the
        // square is 150 pixels wide, which must come back as 36 and 72; half a point is about one
        // pixel here.
        EXPECT_NEAR(total["over_limit_regions"][0]["x"].get<double>(), 36.0, 0.5);
        EXPECT_NEAR(total["over_limit_regions"][0]["width"].get<double>(), 72.0, 0.5);
    }
}

TEST_F(SeparationsCommandsTest, RendersRefuseWhatTheyCannotDo) {
    const std::string granted = grant("half.pdf", half_cyan_pdf);
    // Written to the same directory as the granted file and with the same contents, so the missing
    // grant is the one thing that can cause its refusal.
    const std::string stranger = dir_.write("stranger.pdf", half_cyan_pdf).string();
    // Page, resolution and profile are taken as JSON values so that a case can send one of the
    // wrong type, or a number too large for the command's own type.
    const auto arguments = [&](const std::string& path, const json& page, const json& dpi,
                               const json& profile) {
        return json{{"path", path}, {"page", page}, {"dpi", dpi}, {"profile", profile}};
    };
    // Each case spoils one argument and leaves the rest valid, so the message can come from
    // nothing else. The resolution of 17 is the nearest value below the range, and the last case
    // shows that a missing profile is not read as null.
    const struct {
        const char* label;
        json arguments;
        std::string error;
    } cases[] = {
        {"a path not granted", arguments(stranger, 1, 72, nullptr), not_granted},
        {"a page the file lacks", arguments(granted, 2, 72, nullptr),
         "The document has no page 2."},
        {"page 0", arguments(granted, 0, 72, nullptr), "The document has no page 0."},
        {"too low a resolution", arguments(granted, 1, 17, nullptr),
         "The resolution must be from 18 to 1200 dpi."},
        {"a resolution past any unsigned", arguments(granted, 1, 1ULL << 40, nullptr),
         "The resolution must be from 18 to 1200 dpi."},
        {"an unknown profile", arguments(granted, 1, 72, "nope"),
         R"(There is no profile "nope" to choose. Choose a listed profile.)"},
        {"a profile that is no text", arguments(granted, 1, 72, 7),
         "Command render_separations needs the argument profile as a string or null."},
        {"no profile at all",
         {{"path", granted}, {"page", 1}, {"dpi", 72}},
         "Command render_separations is missing the argument profile."},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.label);
        expect_error(call("render_separations", sample.arguments), sample.error);
    }
    const auto coverage = [&](const std::string& path, const json& dpi, const json& render) {
        return json{{"path", path}, {"dpi", dpi}, {"render", render}};
    };
    // 1201 is the nearest value above the range. It is refused with `render` false as well: a null
    // there would look like a table that is merely not kept yet.
    const struct {
        const char* label;
        json arguments;
        std::string error;
    } coverage_cases[] = {
        {"a path not granted", coverage(stranger, 72, true), not_granted},
        {"too high a resolution", coverage(granted, 1201, true),
         "The resolution must be from 18 to 1200 dpi."},
        {"too high a resolution for a kept table", coverage(granted, 1201, false),
         "The resolution must be from 18 to 1200 dpi."},
        {"a resolution that is no number", coverage(granted, "72", true),
         "Command separations_coverage needs the argument dpi as a whole number of at least 0 or "
         "null."},
        {"render that is no boolean", coverage(granted, 72, 1),
         "Command separations_coverage needs the argument render as true or false."},
        {"no render at all",
         {{"path", granted}, {"dpi", 72}},
         "Command separations_coverage is missing the argument render."},
    };
    for (const auto& sample : coverage_cases) {
        SCOPED_TRACE(sample.label);
        expect_error(call("separations_coverage", sample.arguments), sample.error);
    }
}

TEST_F(SeparationsCommandsTest, AHandleLetGoOrNeverGivenAsksForANewRender) {
    const std::string stale =
        "These plates are no longer kept. Render the page's separations again.";
    // No render has been made, so the table has given out no handle. The answer is the same as for
    // plates let go, as the remedy is the same: render again.
    expect_error(call("read_separation_plate", {{"handle", "plates-1"}, {"plate", 0}}), stale);

    // Room for the plates of two renders: the least recently used goes.
    const auto plates = [](std::size_t side) {
        // No pixels are filled in, and pages from this helper differ in width and height alone.
        // Counted at a byte for each pixel, four plates of 10 by 10 take 400 and the budget below
        // is 800, while a side of 20 takes 1,600 and can never fit.
        auto page = std::make_shared<separations::SeparatedPage>();
        page->width = side;
        page->height = side;
        page->plates.resize(4);
        return page;
    };
    PlateHandles handles(2 * plates(10)->byte_size());
    const auto first = handles.keep(plates(10));
    const auto second = handles.keep(plates(10));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    ASSERT_TRUE(handles.find(*first)); // now used more recently than the second
    // The budget is full, so one render has to go. By age it would be the first, but the lookup
    // above counted as a use, which leaves the second as the least recently used.
    const auto third = handles.keep(plates(10));
    ASSERT_TRUE(third);
    EXPECT_TRUE(handles.find(*first));
    EXPECT_EQ(handles.find(*second).error(), stale);
    EXPECT_TRUE(handles.find(*third));
    // Plates larger than the whole budget get no handle, and cost none kept.
    EXPECT_FALSE(handles.keep(plates(20)));
    // Had the oversized page pushed out others before it was refused, one of these two lookups
    // would fail.
    EXPECT_TRUE(handles.find(*first));
    EXPECT_TRUE(handles.find(*third));
    // Plates let go make room at once: two more fit beside none.
    handles.release(*first);
    // The handle is already gone here, and letting it go again must pass quietly.
    handles.release(*first);
    handles.release(*third);
    EXPECT_EQ(handles.find(*first).error(), stale);
    // The fourth and the fifth together fill the budget exactly. If the bytes of the released
    // plates were still counted, keeping the fifth would push out the fourth, which is looked up
    // below.
    const auto fourth = handles.keep(plates(10));
    const auto fifth = handles.keep(plates(10));
    ASSERT_TRUE(fourth && fifth);
    EXPECT_TRUE(handles.find(*fourth));

    // The packed answer is begun only for plates kept, and taken once; the
    // plates stay.
    std::promise<std::string> packing;
    int begun = 0;
    // Stands in for the work of packing: it counts how often it is begun and hands out a future
    // that the test completes by hand. A promise gives its future once, so a second start would
    // throw as well as raise the count.
    const PackAhead pack_ahead = [&](const SharedPlates&) {
        ++begun;
        return packing.get_future();
    };
    // Refused for its size, as before, and the packing must not be started for plates that nobody
    // could ask for.
    EXPECT_FALSE(handles.keep(plates(20), pack_ahead));
    EXPECT_EQ(begun, 0);
    const auto packed = handles.keep(plates(10), pack_ahead);
    ASSERT_TRUE(packed);
    EXPECT_EQ(begun, 1);
    // Set only after `keep` has returned, which shows that `keep` does not wait for the packing;
    // if it did, the test would hang.
    packing.set_value("packed");
    auto taken = handles.take_packed(*packed);
    ASSERT_TRUE(taken && taken->packed.valid());
    EXPECT_EQ(taken->packed.get(), "packed");
    // The second taking still succeeds but brings a future that is not valid. A caller has to test
    // `valid()` and pack the plates itself in that case, since `get()` on such a future is not
    // allowed.
    const auto again = handles.take_packed(*packed);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->packed.valid());
    EXPECT_EQ(again->plates, taken->plates);
    EXPECT_EQ(handles.take_packed("plates-0").error(), stale);
}

TEST_F(SeparationsCommandsTest, TheCoverageTableHasEveryPageAndTheDocumentsTotals) {
    // Page 1 as half_cyan_pdf; page 2 half as wide, all in the spot ink Gold.
    testing::PdfBuilder pdf;
    // The objects refer to each other in both directions: the page tree lists its pages, and each
    // page names its parent. The numbers are therefore reserved first and the bodies set
    // afterwards.
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int first = pdf.reserve();
    const int second = pdf.reserve();
    const std::string parent = " /Parent " + std::to_string(pages) + " 0 R";
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + std::to_string(first) + " 0 R " +
                       std::to_string(second) + " 0 R] /Count 2 >>");
    pdf.set(first, "<< /Type /Page" + parent + " " + square_page + " /Contents " +
                       std::to_string(pdf.add_stream("", "0.8 0 0 0 k 0 0 100 200 re f")) +
                       " 0 R >>");
    // Gold's tint function runs from no ink to 0, 0.2, 1, 0 in CMYK. At full tint that is the 0,
    // 20, 100, 0 expected for the plate's own colour below. The resource belongs to this page
    // alone, yet the table gives the whole document a Gold column.
    pdf.set(second, "<< /Type /Page" + parent +
                        " /MediaBox [0 0 100 200] /Resources << /ColorSpace << /Gold "
                        "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                        "/C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>] >> >> /Contents " +
                        std::to_string(pdf.add_stream("", "/Gold cs 1 scn 0 0 100 200 re f")) +
                        " 0 R >>");
    const std::string path = grant("two.pdf", pdf.build(catalog));

    const auto table =
        call_json("separations_coverage", {{"path", path}, {"dpi", 72}, {"render", true}});
    EXPECT_EQ(table["file"], path);
    EXPECT_EQ(table["dpi"], 72);
    EXPECT_TRUE(table["colour_profile"].is_string());
    std::vector<std::string> names;
    for (const auto& plate : table["plates"]) {
        names.push_back(plate["name"]);
    }
    // The four process inks come first and the spot ink after them. Asserted, because the rows
    // below are read by position and `names` is indexed with the same numbers.
    ASSERT_EQ(names, (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Gold"}));
    EXPECT_EQ(table["plates"][4]["kind"], "spot");
    EXPECT_EQ(table["plates"][4]["cmyk"], (json{0, 20, 100, 0}));

    // Both rows have five figures: an ink that a page does not use stands as 0 and is not left
    // out, so a column means the same ink on each page.
    const std::vector<std::vector<double>> rows = {{40, 0, 0, 0, 0}, {0, 0, 0, 0, 100}};
    ASSERT_EQ(table["pages"].size(), rows.size());
    for (std::size_t page = 0; page < rows.size(); ++page) {
        const auto& row = table["pages"][page];
        EXPECT_EQ(row["page"], page + 1);
        EXPECT_EQ(row["error"], nullptr);
        for (std::size_t plate = 0; plate < rows[page].size(); ++plate) {
            EXPECT_NEAR(row["coverage_percent"][plate].get<double>(), rows[page][plate], 0.5)
                << "page " << page + 1 << " " << names[plate];
        }
    }
    // Over the document, each page counts by its area: 40 % of two thirds,
    // 100 % of one third; solid ink areas in mm².
    const double mm2_per_pt2 = (25.4 / 72) * (25.4 / 72);
    // The pages measure 40,000 and 20,000 square points. Cyan comes to 26.7 % and Gold to 33.3 %;
    // a plain mean of the two pages would give 20 % and 50 %, well outside the tolerance.
    EXPECT_NEAR(table["plates"][0]["coverage_percent"].get<double>(), 40.0 * 2 / 3, 0.5);
    EXPECT_NEAR(table["plates"][4]["coverage_percent"].get<double>(), 100.0 / 3, 0.5);
    // Cyan's 16,000 square points of solid ink are about 1,991 mm², and Gold's 20,000 about 2,489.
    // The tolerance of 40 mm² is roughly half a percent of both pages together, in line with that
    // of the percentages.
    EXPECT_NEAR(table["plates"][0]["ink_area_mm2"].get<double>(), 0.4 * 200 * 200 * mm2_per_pt2,
                40.0);
    EXPECT_NEAR(table["plates"][4]["ink_area_mm2"].get<double>(), 100 * 200 * mm2_per_pt2, 40.0);
    EXPECT_EQ(table["plates"][1]["ink_area_mm2"], 0);
}

TEST_F(SeparationsCommandsTest, WithoutGhostscriptEachCommandSaysWhatToInstall) {
    const std::string path = grant("square.pdf", full_square_pdf);
    {
        // For this scope the search path holds just the test's own directory, which has no
        // Ghostscript in it. The earlier path is back when the scope ends, and the check after it
        // depends on that.
        const testing::PathVariable empty(dir_.path().string());
        expect_error(call("render_separations",
                          {{"path", path}, {"page", 1}, {"dpi", 72}, {"profile", nullptr}}),
                     no_ghostscript);
        expect_error(call("separations_coverage", {{"path", path}, {"dpi", 72}, {"render", true}}),
                     no_ghostscript);
        // The check still answers, its total ink not checked, with the reason.
        const auto finding = total_ink_finding(check(path, "sheetfed-offset"));
        // A warning and not the profile's own level: sheetfed-offset reports ink over its limit as
        // an error, as the check below shows, but here nothing was measured.
        EXPECT_EQ(finding["severity"], "warning");
        EXPECT_EQ(finding["message"], "Total ink could not be checked on page 1: separations need "
                                      "Ghostscript, which is not installed here: install the "
                                      "package ghostscript.");
    }
    // Nothing of the failure was kept: with Ghostscript back, the same check
    // renders and finds the ink.
    const auto finding = total_ink_finding(check(path, "sheetfed-offset"));
    EXPECT_EQ(finding["severity"], "error") << finding.dump();
}

TEST_F(SeparationsCommandsTest, ChecksRenderOncePerResolutionForEveryListedProfile) {
    // Made before the first command, so that a render by any of the calls below is in its count.
    const testing::CountedGhostscript ghostscript;
    const std::string path = grant("square.pdf", full_square_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", path}}).kind, Reply::Kind::json);
    EXPECT_EQ(ghostscript.runs(), 0U) << "an inspection renders nothing";

    // The three built-in profiles with the rule check at 150 dpi, with two
    // limits between them; pdfx-4 has no rule.
    const struct {
        const char* profile;
        json severity;
        std::string limit;
    } switches[] = {
        {"sheetfed-offset", "error", "over the 300 % limit"},
        {"digital-press", "warning", "over the 320 % limit"},
        {"wide-format", "info", "over the 300 % limit"},
        {"pdfx-4", nullptr, ""},
        {"sheetfed-offset", "error", "over the 300 % limit"},
    };
    for (const auto& sample : switches) {
        SCOPED_TRACE(sample.profile);
        const auto checked = check(path, sample.profile);
        const auto finding = total_ink_finding(checked);
        if (sample.severity.is_null()) {
            // The finding must be missing altogether: a warning about ink that could not be
            // checked would fail here too.
            EXPECT_EQ(finding, nullptr);
            continue;
        }
        ASSERT_TRUE(finding.is_object()) << checked.dump();
        EXPECT_EQ(finding["severity"], sample.severity);
        EXPECT_NE(finding["message"].get<std::string>().find(sample.limit), std::string::npos)
            << finding["message"];
        // The finding does not hold the region itself but an index into the `ink_regions` of the
        // same check, so the two must be read from one answer.
        ASSERT_EQ(finding["refs"].size(), 1U);
        EXPECT_EQ(finding["refs"][0]["kind"], "ink_region");
        const auto& region = checked["ink_regions"][finding["refs"][0]["index"].get<std::size_t>()];
        EXPECT_EQ(region["page"], 1);
        EXPECT_NEAR(region["x"].get<double>(), 36.0, 0.5);
        // Already 1 after the first profile and still 1 after the last. The first check's render
        // must have worked out the figures for both limits, since the pixels are not kept for a
        // later one.
        EXPECT_EQ(ghostscript.runs(), 1U);
    }

    // The export reads the same kept figures.
    const std::string output = (dir_.path() / "square-report.json").string();
    dialogs_.answer(std::vector<std::optional<std::string>>{output});
    ASSERT_EQ(call("choose_report_destination", {{"path", path}, {"format", "json"}}).kind,
              Reply::Kind::json);
    ASSERT_EQ(call("export_report", {{"path", path},
                                     {"profile", "digital-press"},
                                     {"format", "json"},
                                     {"destination", output}})
                  .kind,
              Reply::Kind::json);
    // The exported file carries the check under the same key and in the same form as the command's
    // answer. The severity is digital-press's own, taken from the profile the export names, not
    // from the one checked last.
    EXPECT_EQ(total_ink_finding(json::parse(testing::read_file(output))["check"])["severity"],
              "warning");
    EXPECT_EQ(ghostscript.runs(), 1U);

    // Another resolution is another render; a profile file opened later, with
    // settings no listed profile had, renders again once, and from then on
    // its figures are kept beside the others.
    const auto open_profile = [&](const std::string& name, const std::string& rule) {
        // Puts together a small profile file whose single rule is the text passed in, and has the
        // dialog choose it. The name that comes back as selected is what later checks use for the
        // profile.
        const auto file = dir_.write(name + ".json", R"({"name": ")" + name +
                                                         R"(", "title": "House", "rules": )"
                                                         R"({"total_ink_coverage": )" +
                                                         rule + "}}");
        dialogs_.answer(std::vector<std::optional<std::string>>{file.string()});
        return call_json("choose_profile", json::object())["selected"].get<std::string>();
    };
    // The limit of 300 % is one already worked out, so it is the resolution of 72 dpi that calls
    // for the second run.
    const auto coarse =
        open_profile("coarse", R"({"max_percent": 300, "dpi": 72, "level": "error"})");
    EXPECT_TRUE(total_ink_finding(check(path, coarse)).is_object());
    EXPECT_EQ(ghostscript.runs(), 2U);
    // 150 dpi has been rendered before, but no profile listed then had a limit of 250 %. What was
    // kept is figures for certain limits, not pixels, so a new limit needs the third run.
    const auto strict =
        open_profile("strict", R"({"max_percent": 250, "dpi": 150, "level": "error"})");
    EXPECT_NE(total_ink_finding(check(path, strict))["message"].get<std::string>().find(
                  "over the 250 % limit"),
              std::string::npos);
    EXPECT_EQ(ghostscript.runs(), 3U);
    // Mixes old and new profiles and both resolutions, so a later render that replaced the figures
    // of an earlier one would show up as a fourth run.
    for (const auto& profile :
         std::vector<std::string>{"digital-press", strict, "sheetfed-offset", coarse}) {
        EXPECT_TRUE(total_ink_finding(check(path, profile)).is_object()) << profile;
    }
    EXPECT_EQ(ghostscript.runs(), 3U);
}

TEST_F(SeparationsCommandsTest, AChangedFileIsNotRenderedUntilItIsInspectedAgain) {
    const testing::CountedGhostscript ghostscript;
    const std::string path = grant("job.pdf", full_square_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", path}}).kind, Reply::Kind::json);
    EXPECT_EQ(total_ink_finding(check(path, "sheetfed-offset"))["severity"], "error");
    EXPECT_EQ(ghostscript.runs(), 1U);

    // Its report describes the file as it was: neither the kept figures nor
    // a render of the new file go with it.
    dir_.write("job.pdf", blank_pdf);
    // Both profiles already have figures from the first render. Those would give a finding of 400
    // % for a page that is now blank, so they must be held back for each of the two.
    for (const char* profile : {"sheetfed-offset", "digital-press"}) {
        const auto finding = total_ink_finding(check(path, profile));
        EXPECT_EQ(finding["severity"], "warning") << profile;
        EXPECT_EQ(finding["message"],
                  "Total ink could not be checked on page 1: the file changed after it was "
                  "inspected; open it again to check its total ink.");
    }
    // The changed file is noticed before a render is started, not after one.
    EXPECT_EQ(ghostscript.runs(), 1U);

    // Inspected again, it is rendered as it is now.
    ASSERT_EQ(call("inspect_pdf", {{"path", path}}).kind, Reply::Kind::json);
    // Null, not a warning: the new inspection made a report that matches the file, and the blank
    // page was measured and found within the limit.
    EXPECT_EQ(total_ink_finding(check(path, "sheetfed-offset")), nullptr);
    EXPECT_EQ(ghostscript.runs(), 2U);
}

// Cyan's column of a coverage table: the document's figure and each page's.
std::vector<double> cyan_column(const json& table) {
    // The figures of a page's row stand in the order of the table's plates, so this checks that
    // position 0 is cyan in the rows as well. In the result, element 0 is the document and element
    // 1 is page 1.
    EXPECT_EQ(table["plates"][0]["name"], "Cyan") << table.dump();
    std::vector<double> column{table["plates"][0]["coverage_percent"].get<double>()};
    for (const auto& row : table["pages"]) {
        column.push_back(row["coverage_percent"][0].get<double>());
    }
    return column;
}

TEST_F(SeparationsCommandsTest, TheCheckTheTableAndTheExportShareOneRender) {
    const testing::CountedGhostscript ghostscript;
    const std::string path = grant("half.pdf", half_cyan_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", path}}).kind, Reply::Kind::json);
    // Nothing kept yet, and nothing rendered for asking.
    EXPECT_EQ(coverage(path, false), nullptr);
    // Asking with `render` false must stay free of cost, as a page may do it just to see whether
    // there is something to show.
    EXPECT_EQ(ghostscript.runs(), 0U);

    // The chosen profile checks at 150 dpi: its render gives the table.
    ASSERT_TRUE(check(path, "sheetfed-offset").is_object());
    EXPECT_EQ(ghostscript.runs(), 1U);
    // Asked without a resolution, so the table has to be found from the check's render alone.
    const auto table = coverage(path, false);
    ASSERT_TRUE(table.is_object());
    EXPECT_EQ(table["dpi"], 150);
    EXPECT_EQ(table["file"], path);
    ASSERT_EQ(cyan_column(table).size(), 2U);
    EXPECT_NEAR(cyan_column(table)[0], 40.0, 0.5);
    EXPECT_NEAR(cyan_column(table)[1], 40.0, 0.5);
    // The whole table is compared, not just cyan. Both `render` true and an explicit 150 find the
    // kept table, so `render` permits a render and does not force one.
    EXPECT_EQ(coverage(path, true), table);
    EXPECT_EQ(coverage(path, true, 150), table);
    EXPECT_EQ(ghostscript.runs(), 1U);

    // Both exports list the same table, from the same render.
    const auto exported = json::parse(export_report(path, "digital-press", "json"));
    EXPECT_EQ(exported["ink_coverage"], table);
    EXPECT_EQ(exported["ink_coverage_error"], nullptr);
    const std::string html = export_report(path, "sheetfed-offset", "html");
    // Cyan within half a percent of 40 on page 1 and over the document.
    for (const std::string row : {"1", "Document"}) {
        const std::string head = "<th scope=\"row\">" + row + "</th><td>";
        const std::size_t at = html.find(head);
        ASSERT_NE(at, std::string::npos) << row << "\n" << html;
        const std::size_t number = at + head.size();
        // The end of the figure is searched from its start, so the text between the two is the
        // bare number. The assertions on both searches matter: a failed one would give a
        // meaningless length to `substr`.
        const std::size_t end = html.find(" %</td><td>", number);
        ASSERT_NE(end, std::string::npos) << row << "\n" << html;
        EXPECT_NEAR(std::stod(html.substr(number, end - number)), 40.0, 0.5) << row;
        // The 21 characters after the figure are its own unit and the next cell, so this also
        // checks that magenta, the next column, is printed as 0.0 %.
        EXPECT_EQ(html.compare(end, 21, " %</td><td>0.0 %</td>"), 0) << row << "\n" << html;
    }
    EXPECT_EQ(ghostscript.runs(), 1U);

    // Another resolution is another render, kept beside the first.
    EXPECT_EQ(coverage(path, false, 72), nullptr);
    // Element 1 is page 1. The figure has to agree with that of the 150 dpi render, as coverage is
    // a share of the page and not a count of pixels.
    EXPECT_NEAR(cyan_column(coverage(path, true, 72))[1], 40.0, 0.5);
    EXPECT_EQ(ghostscript.runs(), 2U);
    EXPECT_TRUE(coverage(path, false, 72).is_object());
    EXPECT_EQ(ghostscript.runs(), 2U);
}

TEST_F(SeparationsCommandsTest, ATableRenderedFirstServesTheChecksAndTheExport) {
    const testing::CountedGhostscript ghostscript;
    const std::string path = grant("half.pdf", half_cyan_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", path}}).kind, Reply::Kind::json);
    // pdfx-4 has no total-ink rule: the table renders at 150 dpi.
    ASSERT_EQ(call_json("select_profile", {{"profile", "pdfx-4"}})["selected"], "pdfx-4");
    EXPECT_NEAR(cyan_column(coverage(path, true))[0], 40.0, 0.5);
    EXPECT_EQ(ghostscript.runs(), 1U);
    // The render worked out every listed profile's total-ink figures too.
    for (const char* profile : {"sheetfed-offset", "digital-press", "wide-format"}) {
        // It is the count of runs below that proves the point; here the checks just have to
        // answer.
        EXPECT_TRUE(check(path, profile).is_object()) << profile;
    }
    EXPECT_NEAR(cyan_column(json::parse(export_report(path, "pdfx-4", "json"))["ink_coverage"])[1],
                40.0, 0.5);
    EXPECT_EQ(ghostscript.runs(), 1U);

    // A file with no report kept is rendered as it is now, each time.
    const std::string fresh = grant("fresh.pdf", half_cyan_pdf);
    // Granted but not inspected, so there is no report for a table to be kept with.
    EXPECT_EQ(coverage(fresh, false), nullptr);
    EXPECT_NEAR(cyan_column(coverage(fresh, true))[1], 40.0, 0.5);
    EXPECT_NEAR(cyan_column(coverage(fresh, true))[1], 40.0, 0.5);
    // One run for the first file and two for this one. Without a report the second call cannot
    // reuse the first one's table.
    EXPECT_EQ(ghostscript.runs(), 3U);
}

TEST_F(SeparationsCommandsTest, AnExportWithoutCoverageSaysWhy) {
    const std::string path = grant("half.pdf", half_cyan_pdf);
    ASSERT_EQ(call("inspect_pdf", {{"path", path}}).kind, Reply::Kind::json);
    {
        const testing::PathVariable empty(dir_.path().string());
        expect_error(
            call("separations_coverage", {{"path", path}, {"dpi", nullptr}, {"render", true}}),
            no_ghostscript);
        // With `render` false nothing is tried, so the missing program is no error here: the
        // answer is the null of a table not kept.
        EXPECT_EQ(coverage(path, false), nullptr);
        // The export itself succeeds. It leaves the table null and puts the reason beside it, in
        // the same words as the command's refusal.
        const auto exported = json::parse(export_report(path, "pdfx-4", "json"));
        EXPECT_EQ(exported["ink_coverage"], nullptr);
        EXPECT_EQ(exported["ink_coverage_error"], no_ghostscript);
        const std::string html = export_report(path, "sheetfed-offset", "html");
        // The HTML report keeps the heading and gives the reason in place of the table, so a
        // reader does not take the section for forgotten.
        EXPECT_NE(html.find("<h2>Ink coverage</h2>\n<p class=\"none\">The ink coverage could not "
                            "be worked out. " +
                            no_ghostscript + "</p>"),
                  std::string::npos)
            << html;
    }
    // Nothing of the failure was kept: with Ghostscript back, it renders.
    EXPECT_EQ(coverage(path, false), nullptr);
    EXPECT_TRUE(coverage(path, true).is_object());

    // A file changed since its report was made is not rendered, whatever is
    // kept for it.
    dir_.write("half.pdf", blank_pdf);
    const std::string changed =
        "The file changed after it was inspected; open it again to work out its ink coverage.";
    // The call above has just kept a table for this report, and `render` is false. The answer is
    // still an error, neither that table nor null, because the figures would no longer describe
    // the file on disk.
    expect_error(
        call("separations_coverage", {{"path", path}, {"dpi", nullptr}, {"render", false}}),
        changed);
    // The export reports the change just as it reported the missing program: the file is written,
    // the table is null and the reason stands beside it.
    const auto exported = json::parse(export_report(path, "sheetfed-offset", "json"));
    EXPECT_EQ(exported["ink_coverage"], nullptr);
    EXPECT_EQ(exported["ink_coverage_error"], changed);
}

} // namespace
} // namespace veltrine::commands
