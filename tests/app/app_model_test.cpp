// The application's parts that run without a display: configuration, the
// update decision, the menu model with the core's items, accelerators, the
// routing of the page's requests, the shell's facilities and the handlers.
#include "page_request.hpp"
#include "pdf_builder.hpp"
#include "shell_facilities.hpp"
#include "third_party_notices.hpp"

#include <veltrine/app/app_configuration.hpp>
#include <veltrine/app/application.hpp>
#include <veltrine/app/core_menu.hpp>
#include <veltrine/app/startup.hpp>
#include <veltrine/app/update_feed.hpp>
#include <veltrine/contract/contract.hpp>
#include <veltrine/file_access/file_access.hpp>
#include <veltrine/shell/accelerator.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace veltrine {
namespace {

using nlohmann::json;

TEST(AppConfiguration, IdentityWindowAndPolicy) {
    const auto built = app::build_configuration_on_own_thread();
    ASSERT_TRUE(built.has_value()) << built.error();
    EXPECT_EQ(built->identity.product_name, "Veltrine");
    EXPECT_EQ(built->identity.version, "0.1.3");
    EXPECT_EQ(built->identity.identifier, "com.veltrine.desktop");
    EXPECT_EQ(built->window.title, "Veltrine");
    EXPECT_EQ(built->window.width, 1320);
    EXPECT_EQ(built->window.height, 830);
    EXPECT_EQ(built->window.min_width, 950);
    EXPECT_EQ(built->window.min_height, 620);
    EXPECT_EQ(built->window.background.red, 0xF5);
    EXPECT_EQ(built->window.background.blue, 0xF7);
    EXPECT_TRUE(built->window.file_drop);
    EXPECT_EQ(built->content_security_policy,
              "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob:; font-src 'self' data:; worker-src 'self' blob:; "
              "connect-src 'self' veltrine://localhost; object-src 'none'; frame-src 'none'; "
              "base-uri 'none'");
}

TEST(AppConfiguration, BuiltInUpdateFeedIsConfigured) {
    const auto built = app::build_app_configuration();
    ASSERT_TRUE(built.updater.has_value());
    const auto settings = app::read_updater_settings(*built.updater);
    ASSERT_TRUE(settings.has_value());
    ASSERT_EQ(settings->endpoints.size(), 1U);
    EXPECT_TRUE(settings->endpoints[0].starts_with("https://"));
    EXPECT_TRUE(settings->endpoints[0].ends_with("/veltrine/stable/latest.json"));
    EXPECT_EQ(settings->pubkey.size(), 152U);
    EXPECT_TRUE(settings->require_signed_version);
    EXPECT_TRUE(app::update_feed_configured(built.updater));
}

TEST(UpdateFeed, ConfiguredOnlyWhenAllFourConditionsHold) {
    const struct {
        const char* name;
        std::optional<json> settings;
        bool configured;
    } cases[] = {
        {"no settings", std::nullopt, false},
        {"complete",
         json{{"endpoints", {"https://u/veltrine/stable/latest.json"}},
              {"pubkey", "K"},
              {"requireSignedVersion", true}},
         true},
        {"flag optional", json{{"endpoints", {"https://u"}}, {"pubkey", "K"}}, true},
        {"empty endpoints", json{{"endpoints", json::array()}, {"pubkey", "K"}}, false},
        {"empty pubkey", json{{"endpoints", {"https://u"}}, {"pubkey", ""}}, false},
        {"endpoints not a list", json{{"endpoints", "https://u"}, {"pubkey", "K"}}, false},
        {"endpoint not a text", json{{"endpoints", {1}}, {"pubkey", "K"}}, false},
        {"pubkey not a text", json{{"endpoints", {"https://u"}}, {"pubkey", 7}}, false},
        {"flag not a boolean",
         json{{"endpoints", {"https://u"}}, {"pubkey", "K"}, {"requireSignedVersion", "yes"}},
         false},
        {"not an object", json::array({1, 2}), false},
        {"own certificates",
         json{{"endpoints", {"https://u"}}, {"pubkey", "K"}, {"caFile", "/etc/ca.pem"}}, true},
        {"certificates not a text",
         json{{"endpoints", {"https://u"}}, {"pubkey", "K"}, {"caFile", false}}, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(app::update_feed_configured(test.settings), test.configured) << test.name;
    }
}

TEST(Accelerator, ReadsModifiersAndKeys) {
    const struct {
        const char* text;
        bool primary, shift, alt;
        const char* key;
    } cases[] = {
        {"CmdOrCtrl+O", true, false, false, "o"},
        {"CmdOrCtrl+Shift+O", true, true, false, "o"},
        {"Ctrl+Alt+1", true, false, true, "1"},
        {"F11", false, false, false, "F11"},
        {"shift+escape", false, true, false, "Escape"},
        {"CmdOrCtrl+PageDown", true, false, false, "PageDown"},
        {"Ctrl+pageup", true, false, false, "PageUp"},
        {"CmdOrCtrl+Plus", true, false, false, "Plus"},
        {"CmdOrCtrl+Minus", true, false, false, "Minus"},
        {"CmdOrCtrl+0", true, false, false, "0"},
    };
    for (const auto& test : cases) {
        const auto read = shell::parse_accelerator(test.text);
        ASSERT_TRUE(read.has_value()) << test.text;
        EXPECT_EQ(read->primary, test.primary) << test.text;
        EXPECT_EQ(read->shift, test.shift) << test.text;
        EXPECT_EQ(read->alt, test.alt) << test.text;
        EXPECT_EQ(read->key, test.key) << test.text;
    }
    for (const char* bad :
         {"", "CmdOrCtrl+", "Hyper+O", "CmdOrCtrl+OO", "CmdOrCtrl+é", "CmdOrCtrl+Page"}) {
        EXPECT_FALSE(shell::parse_accelerator(bad).has_value()) << bad;
    }
}

std::vector<std::string> labels(const shell::Submenu& submenu) {
    std::vector<std::string> found;
    for (const auto& entry : submenu.entries) {
        if (const auto* plain = std::get_if<shell::PlainItem>(&entry)) {
            found.push_back(plain->label);
        } else {
            found.push_back(
                shell::standard_item_label(std::get<shell::StandardItem>(entry), "Veltrine"));
        }
    }
    return found;
}

TEST(CoreMenu, ItemsGoFirstIntoFileAndHelp) {
    auto bar = shell::MenuBar::standard("Veltrine");
    std::vector<std::string> titles;
    for (const auto& submenu : bar.submenus()) {
        titles.push_back(submenu.title);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Veltrine", "File", "Edit", "View", "Window", "Help"}));
    ASSERT_TRUE(app::add_core_menu_items(bar).has_value());
    EXPECT_EQ(labels(*bar.find_submenu("File")),
              (std::vector<std::string>{"Open\u2026", "Inspect Folder\u2026", "Export Report\u2026",
                                        "Close Window"}));
    EXPECT_EQ(labels(*bar.find_submenu("Help")).front(), "Check for Updates\u2026");
    EXPECT_EQ(labels(*bar.find_submenu("View")),
              (std::vector<std::string>{"Next Page", "Previous Page", "First Page", "Last Page", "",
                                        "Zoom In", "Zoom Out", "Fit Page", "", "Separations", "",
                                        "Toggle Full Screen"}));
    std::vector<std::string> view_accelerators;
    for (const auto& entry : bar.find_submenu("View")->entries) {
        if (const auto* plain = std::get_if<shell::PlainItem>(&entry)) {
            view_accelerators.push_back(plain->accelerator);
        }
    }
    EXPECT_EQ(view_accelerators,
              (std::vector<std::string>{"CmdOrCtrl+PageDown", "CmdOrCtrl+PageUp", "CmdOrCtrl+Home",
                                        "CmdOrCtrl+End", "CmdOrCtrl+Plus", "CmdOrCtrl+Minus",
                                        "CmdOrCtrl+0", "CmdOrCtrl+Y"}));
    const auto& open = std::get<shell::PlainItem>(bar.find_submenu("File")->entries[0]);
    EXPECT_EQ(open.id, "open_pdf");
    EXPECT_EQ(open.accelerator, "CmdOrCtrl+O");
    const auto& folder = std::get<shell::PlainItem>(bar.find_submenu("File")->entries[1]);
    EXPECT_EQ(folder.accelerator, "CmdOrCtrl+Shift+O");
    const auto& export_report = std::get<shell::PlainItem>(bar.find_submenu("File")->entries[2]);
    EXPECT_EQ(export_report.id, "export_report");
    EXPECT_EQ(export_report.accelerator, "CmdOrCtrl+E");
    EXPECT_TRUE(
        std::get<shell::PlainItem>(bar.find_submenu("Help")->entries[0]).accelerator.empty());
}

TEST(CoreMenu, MissingMenusGetNothingAndBadPositionsFail) {
    shell::MenuBar bar; // no File, no Help
    EXPECT_TRUE(app::add_core_menu_items(bar).has_value());
    EXPECT_TRUE(bar.submenus().empty());

    shell::Submenu submenu{"File", {}};
    EXPECT_FALSE(submenu.insert(1, {"x", "X", ""}).has_value());
    EXPECT_FALSE(submenu.insert_separator(1).has_value());
    EXPECT_FALSE(submenu.insert(0, {"x", "X", "Hyper+X"}).has_value());
    EXPECT_TRUE(submenu.entries.empty());
}

TEST(CoreMenu, EventsByItemId) {
    EXPECT_EQ(app::menu_event_for("open_pdf"), "veltrine://open");
    EXPECT_EQ(app::menu_event_for("open_folder"), "veltrine://open-folder");
    EXPECT_EQ(app::menu_event_for("export_report"), "veltrine://export-report");
    EXPECT_EQ(app::menu_event_for("check_updates"), "veltrine://check-updates");
    EXPECT_EQ(app::menu_event_for("next_page"), "veltrine://next-page");
    EXPECT_EQ(app::menu_event_for("previous_page"), "veltrine://previous-page");
    EXPECT_EQ(app::menu_event_for("first_page"), "veltrine://first-page");
    EXPECT_EQ(app::menu_event_for("last_page"), "veltrine://last-page");
    EXPECT_EQ(app::menu_event_for("zoom_in"), "veltrine://zoom-in");
    EXPECT_EQ(app::menu_event_for("zoom_out"), "veltrine://zoom-out");
    EXPECT_EQ(app::menu_event_for("fit_page"), "veltrine://zoom-fit");
    EXPECT_EQ(app::menu_event_for("separations"), "veltrine://separations");
    EXPECT_FALSE(app::menu_event_for("quit").has_value());
    EXPECT_FALSE(app::menu_event_for("OPEN_PDF").has_value());
}

TEST(PageRequest, RoutesAssetsIpcAndEverythingElse) {
    using Kind = shell::PageRoute::Kind;
    const struct {
        const char* uri;
        Kind kind;
        const char* target;
    } cases[] = {
        {"veltrine://localhost/index.html", Kind::asset, "index.html"},
        {"veltrine://localhost/", Kind::asset, "index.html"},
        {"veltrine://localhost", Kind::asset, "index.html"},
        {"veltrine://localhost/app-icon.svg", Kind::asset, "app-icon.svg"},
        {"veltrine://localhost/assets/index-1a2b.js?v=1#x", Kind::asset, "assets/index-1a2b.js"},
        {"veltrine://localhost/assets/pdf%20worker.mjs", Kind::asset, "assets/pdf worker.mjs"},
        {"veltrine://localhost/ipc/inspect_pdf", Kind::ipc, "inspect_pdf"},
        {"veltrine://localhost/ipc/shell:version", Kind::ipc, "shell:version"},
        {"veltrine://localhost/ipc/", Kind::not_found, ""},
        {"veltrine://localhost/ipc/a/b", Kind::not_found, ""},
        {"veltrine://localhost/assets/../secret", Kind::not_found, ""},
        {"veltrine://localhost/assets/%2e%2e/secret", Kind::not_found, ""},
        {"veltrine://localhost/assets//x.js", Kind::not_found, ""},
        {"veltrine://localhost/assets/a\\b.js", Kind::not_found, ""},
        {"veltrine://localhost/assets/x%00.js", Kind::not_found, ""},
        {"veltrine://localhost/assets/x%zz.js", Kind::not_found, ""},
        {"veltrine://localhost/etc/passwd", Kind::not_found, ""},
        {"veltrine://localhost.example/index.html", Kind::wrong_host, ""},
        {"veltrine://other/index.html", Kind::wrong_host, ""},
        {"https://localhost/index.html", Kind::wrong_host, ""},
    };
    for (const auto& test : cases) {
        const auto route = shell::route_page_request(test.uri);
        EXPECT_EQ(route.kind, test.kind) << test.uri;
        if (test.kind == Kind::asset || test.kind == Kind::ipc) {
            EXPECT_EQ(route.target, test.target) << test.uri;
        }
    }
}

TEST(PageRequest, ContentTypesByExtension) {
    EXPECT_EQ(shell::asset_content_type("index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(shell::asset_content_type("assets/pdf.worker.min.mjs"),
              "text/javascript; charset=utf-8");
    EXPECT_EQ(shell::asset_content_type("app-icon.svg"), "image/svg+xml");
    EXPECT_EQ(shell::asset_content_type("assets/x.css"), "text/css; charset=utf-8");
    EXPECT_EQ(shell::asset_content_type("assets/data.bcmap"), "application/octet-stream");
    EXPECT_EQ(shell::asset_content_type("assets.d/noextension"), "application/octet-stream");
}

class RecordingHost final : public shell::FacilityHost {
public:
    std::string version() const override { return "0.1.3"; }
    bool updater_configured() const override { return updater; }
    bool process_control() const override { return control; }
    std::expected<void, std::string> start_window_drag() override {
        if (!drag_allowed) {
            return std::unexpected("No press.");
        }
        ++drags;
        return {};
    }
    void exit(int code) override { exit_code = code; }
    void check_for_update(commands::Responder respond) override {
        ++checks;
        respond(commands::Reply::json("null"));
    }
    void install_update(commands::Responder respond) override {
        respond(commands::Reply::error("Nothing found."));
    }

    bool updater = false;
    int checks = 0;
    bool control = true;
    bool drag_allowed = true;
    int drags = 0;
    std::optional<int> exit_code;
};

TEST(ShellFacilities, AnswersTheShellsOwnNames) {
    RecordingHost host;
    using Kind = commands::Reply::Kind;
    const auto answer = [&host](std::string_view name,
                                std::string_view arguments = "") -> std::optional<commands::Reply> {
        std::optional<commands::Reply> reply;
        commands::Responder respond = [&reply](commands::Reply given) { reply = std::move(given); };
        if (!shell::answer_facility(host, name, arguments, respond)) {
            EXPECT_FALSE(reply.has_value()) << name;
            return std::nullopt;
        }
        EXPECT_TRUE(reply.has_value()) << name;
        return reply;
    };
    EXPECT_EQ(answer("shell:version")->body, "\"0.1.3\"");
    EXPECT_EQ(answer("shell:updater_configured")->body, "false");
    // Without a feed the updater's own names do not exist.
    EXPECT_FALSE(answer("shell:updater_check").has_value());
    EXPECT_FALSE(answer("shell:updater_download_and_install").has_value());
    host.updater = true;
    EXPECT_EQ(answer("shell:updater_configured")->body, "true");
    EXPECT_EQ(answer("shell:updater_check")->body, "null");
    EXPECT_EQ(host.checks, 1);
    EXPECT_EQ(answer("shell:updater_download_and_install")->body, "Nothing found.");

    EXPECT_EQ(answer("shell:start_dragging")->kind, Kind::json);
    EXPECT_EQ(host.drags, 1);
    host.drag_allowed = false;
    EXPECT_EQ(answer("shell:start_dragging")->kind, Kind::error);

    EXPECT_EQ(answer("shell:exit", R"({"code":0})")->kind, Kind::json);
    EXPECT_EQ(host.exit_code, 0);
    EXPECT_EQ(answer("shell:exit", R"({"code":"1"})")->kind, Kind::error);
    EXPECT_EQ(answer("shell:exit", R"({"code":1e30})")->kind, Kind::error);
    EXPECT_EQ(answer("shell:exit", "not json")->kind, Kind::error);
    EXPECT_EQ(host.exit_code, 0);

    host.control = false;
    EXPECT_FALSE(answer("shell:exit", "{}").has_value());
    EXPECT_FALSE(answer("shell:nothing").has_value());
    EXPECT_FALSE(answer("inspect_pdf").has_value());
}

// The page's types come from the contract; the shell's names must be its.
TEST(Contract, ShellFacilitiesAndEventsAreTheContracts) {
    RecordingHost host;
    host.updater = true;
    for (const auto name : contract::shell_command_names) {
        commands::Responder respond = [](commands::Reply /*reply*/) {};
        EXPECT_TRUE(shell::answer_facility(host, name, R"({"code":0})", respond)) << name;
    }
    const auto in_contract = [](std::string_view event) {
        return std::ranges::find(contract::event_names, event) != contract::event_names.end();
    };
    for (const auto& item : app::core_menu_items) {
        EXPECT_TRUE(in_contract(item.event)) << item.event;
    }
    EXPECT_TRUE(in_contract(shell::update_progress_event));
}

// A shell without a window: records the events, runs jobs on real workers.
class HeadlessShell final : public shell::Shell {
public:
    explicit HeadlessShell(shell::SharedState state) : Shell(std::move(state)) {}

    void emit(std::string_view event, std::string payload_json) override {
        const std::lock_guard guard(lock_);
        events_.emplace_back(event, std::move(payload_json));
        arrived_.notify_all();
    }
    commands::BlockingPool& blocking_pool() override { return pool_; }
    commands::Dialogs* dialogs() override { return nullptr; }
    void exit(int /*code*/) override {}

    std::pair<std::string, std::string> next_event() {
        std::unique_lock guard(lock_);
        arrived_.wait_for(guard, std::chrono::seconds(10), [this] { return !events_.empty(); });
        if (events_.empty()) {
            return {};
        }
        auto event = events_.front();
        events_.erase(events_.begin());
        return event;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<std::pair<std::string, std::string>> events_;
    commands::BlockingPool pool_;
};

TEST(Handlers, MenuItemsSendTheirEventsWithNull) {
    HeadlessShell headless({});
    app::send_menu_event(headless, "open_folder");
    EXPECT_EQ(headless.next_event(),
              std::make_pair(std::string("veltrine://open-folder"), std::string("null")));
    app::send_menu_event(headless, "close_window"); // a standard item: nothing
    app::send_menu_event(headless, "open_pdf");
    EXPECT_EQ(headless.next_event().first, "veltrine://open");
}

TEST(Handlers, DropRunsOnAWorkerAndSendsSortedGrantedPaths) {
    testing::TempDir dir;
    const auto folder = dir.path() / "a";
    std::filesystem::create_directory(folder);
    const auto inner = dir.write("a/x.pdf", testing::single_page_pdf("/MediaBox [0 0 612 792]"));
    const auto loose = dir.write("b.pdf", testing::single_page_pdf("/MediaBox [0 0 612 792]"));
    dir.write("notes.txt", "text");

    shell::SharedState state;
    auto access = std::make_shared<file_access::FileAccess>();
    state.manage(access);
    HeadlessShell headless(std::move(state));
    app::handle_window_event(headless,
                             {.kind = shell::WindowEvent::Kind::files_dropped,
                              .window_label = "main",
                              .paths = {loose.string(), folder.string(),
                                        (dir.path() / "notes.txt").string(), loose.string()}});
    const auto [name, payload] = headless.next_event();
    EXPECT_EQ(name, "veltrine://drop-pdfs");
    const auto canonical = [](const std::filesystem::path& path) {
        return std::filesystem::canonical(path).string();
    };
    EXPECT_EQ(json::parse(payload), (json{{"Ok", {canonical(inner), canonical(loose)}}}));
    EXPECT_TRUE(access->require_file(loose.string()).has_value());
}

TEST(Handlers, FilesHandedOverAreGrantedOnAWorkerInTheirOrder) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.path() / "f");
    const auto pdf = dir.write("b.pdf", "%PDF");
    const auto inner = dir.write("f/a.pdf", "%PDF");

    shell::SharedState state;
    auto access = std::make_shared<file_access::FileAccess>();
    state.manage(access);
    HeadlessShell headless(std::move(state));
    app::handle_opened_files(headless, {{.path = pdf.string()},
                                        {.path = (dir.path() / "f").string()},
                                        {.path = (dir.path() / "gone.pdf").string()}});
    const auto [name, payload] = headless.next_event();
    EXPECT_EQ(name, "veltrine://open-paths");
    EXPECT_NE(std::ranges::find(contract::event_names, name), contract::event_names.end());
    EXPECT_EQ(json::parse(payload), (json{{"paths", {pdf.string(), inner.string()}},
                                          {"errors", {"No such file or directory (os error 2)"}}}));
    EXPECT_TRUE(access->require_file(inner.string()).has_value());
}

TEST(ThirdPartyNotices, InstalledBesideTheProgramElseTheBuildsCopy) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "bin");
    std::filesystem::create_directories(dir.path() / "share/doc/veltrine");
    const auto program = dir.path() / "bin/veltrine";
    const auto installed = std::filesystem::path("../share/doc/veltrine/copyright");
    const auto built = dir.write("copyright", "built");
    EXPECT_EQ(shell::find_third_party_notices(program, installed, built), built);
    EXPECT_EQ(shell::find_third_party_notices(program, installed, dir.path() / "none"),
              std::nullopt);
    const auto beside = dir.write("share/doc/veltrine/copyright", "installed");
    EXPECT_EQ(shell::find_third_party_notices(program, installed, built), beside);
}

} // namespace
} // namespace veltrine
