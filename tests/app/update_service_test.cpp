// The page's updater service against a local HTTPS feed: a check that fails
// after one that found a release leaves nothing to install, and a package's
// program is told so and never replaced.
#include "pdf_builder.hpp"
#include "update_service.hpp"

#include <veltrine/updater/release_manifest.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <httplib.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace veltrine::shell {
namespace {

commands::Reply answer_of(const std::function<void(commands::Responder)>& call) {
    auto promise = std::make_shared<std::promise<commands::Reply>>();
    auto reply = promise->get_future();
    call([promise](commands::Reply given) { promise->set_value(std::move(given)); });
    return reply.get();
}

// A release manifest over HTTPS on 127.0.0.1 that announces 0.2.0 while
// `up`, and answers 503 otherwise.
class LocalFeed {
public:
    LocalFeed() {
        const auto certificate = dir_.path() / "server.pem";
        const auto private_key = dir_.path() / "server.key";
        const std::string make_certificate =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            private_key.string() + "' -out '" + certificate.string() + "' 2>/dev/null";
        if (std::system(make_certificate.c_str()) != 0) {
            throw std::runtime_error("openssl could not make a certificate");
        }
        settings_ = {.endpoints = {},
                     .pubkey = "key",
                     .require_signed_version = false,
                     .ca_file = certificate.string()};
        server_ = std::make_unique<httplib::SSLServer>(certificate.c_str(), private_key.c_str());
        server_->Get("/latest.json", [this](const httplib::Request&, httplib::Response& response) {
            if (!up) {
                response.status = 503;
                return;
            }
            response.set_content(
                R"({"version":"0.2.0","platforms":{")" + std::string(updater::current_platform()) +
                    R"(":{"url":"https://127.0.0.1:1/veltrine","signature":"c2ln"}}})",
                "application/json");
        });
        const int port = server_->bind_to_any_port("127.0.0.1");
        settings_.endpoints = {"https://127.0.0.1:" + std::to_string(port) + "/latest.json"};
        serving_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    LocalFeed(const LocalFeed&) = delete;
    LocalFeed& operator=(const LocalFeed&) = delete;
    ~LocalFeed() {
        server_->stop();
        serving_.join();
    }

    const app::UpdaterSettings& settings() const { return settings_; }

    std::atomic<bool> up = true;

private:
    testing::TempDir dir_;
    app::UpdaterSettings settings_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread serving_;
};

commands::Reply check(UpdateService& service, commands::BlockingPool& pool) {
    return answer_of([&](commands::Responder respond) { service.check(pool, respond); });
}

commands::Reply install(UpdateService& service, commands::BlockingPool& pool) {
    return answer_of([&](commands::Responder respond) {
        service.install(
            pool, [](std::string) {}, respond);
    });
}

TEST(UpdateService, AFailedCheckForgetsTheReleaseFoundBefore) {
    LocalFeed feed;
    commands::BlockingPool pool(2);
    UpdateService service(feed.settings(), "0.1.3");

    const auto found = check(service, pool);
    ASSERT_EQ(found.kind, commands::Reply::Kind::json) << found.body;
    EXPECT_NE(found.body.find(R"("version":"0.2.0")"), std::string::npos) << found.body;
    EXPECT_NE(found.body.find(R"("packageManaged":false)"), std::string::npos) << found.body;

    feed.up = false;
    const auto failed = check(service, pool);
    ASSERT_EQ(failed.kind, commands::Reply::Kind::error);
    EXPECT_EQ(failed.body, "The update server answered with status 503.");

    const auto refused = install(service, pool);
    ASSERT_EQ(refused.kind, commands::Reply::Kind::error);
    EXPECT_EQ(refused.body, "There is no update to install. Check for updates first.");
}

TEST(UpdateService, APackagesProgramOffersTheReleaseButLeavesItToThePackageManager) {
    LocalFeed feed;
    // A package's layout: the program, and the marker where the package puts it.
    const testing::TempDir root;
    std::filesystem::create_directory(root.path() / "bin");
    const auto program = root.write("bin/veltrine", "program");
    const auto marker = root.path() / "bin" / UpdateService::package_marker();
    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker).put('\n');

    commands::BlockingPool pool(2);
    UpdateService service(feed.settings(), "0.1.3", program);
    const auto found = check(service, pool);
    ASSERT_EQ(found.kind, commands::Reply::Kind::json) << found.body;
    EXPECT_NE(found.body.find(R"("version":"0.2.0")"), std::string::npos) << found.body;
    EXPECT_NE(found.body.find(R"("packageManaged":true)"), std::string::npos) << found.body;

    const auto refused = install(service, pool);
    ASSERT_EQ(refused.kind, commands::Reply::Kind::error);
    EXPECT_EQ(refused.body,
              "Veltrine was installed by your package manager. Updates come through it.");
    EXPECT_EQ(testing::read_file(program), "program");
}

} // namespace
} // namespace veltrine::shell
