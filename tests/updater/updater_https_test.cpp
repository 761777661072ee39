// The updater end to end against a local HTTPS server whose self-signed
// certificate only this test trusts, with a key pair made in the test.
#include "pdf_builder.hpp"

#include <veltrine/updater/minisign.hpp>
#include <veltrine/updater/updater.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <sstream>
#include <thread>

namespace veltrine::updater {
namespace {

using testing::read_file;

class UpdaterOverHttps : public ::testing::Test {
protected:
    void SetUp() override {
        const auto certificate = dir_.path() / "server.pem";
        const auto private_key = dir_.path() / "server.key";
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            private_key.string() + "' -out '" + certificate.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a certificate";
        ca_file_ = certificate.string();

        server_ = std::make_unique<httplib::SSLServer>(certificate.c_str(), private_key.c_str());
        server_->Get("/veltrine/stable/latest.json",
                     [this](const httplib::Request&, httplib::Response& response) {
                         const std::lock_guard guard(lock_);
                         response.set_content(manifest_, "application/json");
                     });
        server_->Get("/download/veltrine",
                     [this](const httplib::Request&, httplib::Response& response) {
                         const std::lock_guard guard(lock_);
                         response.set_content(served_, "application/octet-stream");
                     });
        server_->Get("/download/chunked", [this](const httplib::Request&,
                                                 httplib::Response& response) {
            response.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                    const std::lock_guard guard(lock_);
                    if (offset < served_.size()) {
                        const auto length = std::min<std::size_t>(4096, served_.size() - offset);
                        sink.write(served_.data() + offset, length);
                    } else {
                        sink.done();
                    }
                    return true;
                });
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }

        installed_ = dir_.write("veltrine", "version 0.1.3 of the program");
        secret_ = generate_secret_key();
        new_program_ = std::string(300000, 'N') + "version 0.2.0";
    }

    void TearDown() override {
        if (server_) {
            server_->stop();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

    // Publishes `version` with a download signed by `signer` over `signed_bytes`,
    // while the server hands out `served`.
    void publish(const std::string& version, const std::string& trusted_comment,
                 const std::string& signed_bytes, const std::string& served,
                 const std::string& download = "/download/veltrine",
                 const MinisignSecretKey* signer = nullptr) {
        const auto signature =
            sign_minisign(signer != nullptr ? *signer : secret_, signed_bytes, trusted_comment);
        const std::lock_guard guard(lock_);
        served_ = served;
        manifest_ =
            R"({"version":")" + version +
            R"(","notes":"Quicker inks.","pub_date":"2026-12-01T00:00:00Z","platforms":{"linux-x86_64":{"url":")" +
            origin() + download + R"(","signature":")" + to_base64(signature) + R"("}}})";
    }

    Updater updater(std::string ca_file = "-", bool package_managed = false) const {
        return Updater({.endpoints = {origin() + "/veltrine/stable/latest.json"},
                        .public_key = configured_public_key(public_key_of(secret_)),
                        .require_signed_version = true,
                        .current_version = "0.1.3",
                        .platform = "linux-x86_64",
                        .install_path = installed_,
                        .package_managed = package_managed,
                        .ca_file = ca_file == "-" ? ca_file_ : ca_file});
    }

    testing::TempDir dir_;
    std::string ca_file_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex lock_;
    std::string manifest_;
    std::string served_;
    std::filesystem::path installed_;
    MinisignSecretKey secret_;
    std::string new_program_;
};

struct RecordedProgress {
    int started = 0;
    std::optional<std::uint64_t> content_length;
    std::uint64_t received = 0;
    int finished = 0;

    ProgressHandler handler() {
        return [this](const ProgressEvent& event) {
            switch (event.kind) {
            case ProgressEvent::Kind::started:
                ++started;
                content_length = event.content_length;
                break;
            case ProgressEvent::Kind::progress:
                received += event.chunk_length;
                break;
            case ProgressEvent::Kind::finished:
                ++finished;
                break;
            }
        };
    }
};

TEST_F(UpdaterOverHttps, FindsDownloadsAndInstallsANewerSignedRelease) {
    publish("0.2.0", "timestamp:1765000000\tfile:veltrine\tversion:0.2.0", new_program_,
            new_program_);
    const auto found = updater().check();
    ASSERT_TRUE(found.has_value()) << found.error();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->version, "0.2.0");
    EXPECT_EQ((*found)->current_version, "0.1.3");
    EXPECT_EQ((*found)->notes, "Quicker inks.");

    RecordedProgress progress;
    const auto installed = updater().download_and_install(**found, progress.handler());
    ASSERT_TRUE(installed.has_value()) << installed.error();
    EXPECT_EQ(read_file(installed_), new_program_);
    EXPECT_EQ(progress.started, 1);
    EXPECT_EQ(progress.content_length, new_program_.size());
    EXPECT_EQ(progress.received, new_program_.size());
    EXPECT_EQ(progress.finished, 1);
}

TEST_F(UpdaterOverHttps, ADownloadOfUnknownLengthStartsWithoutOne) {
    publish("0.2.0", "version:0.2.0", new_program_, new_program_, "/download/chunked");
    const auto found = updater().check();
    ASSERT_TRUE(found.has_value() && found->has_value());
    RecordedProgress progress;
    ASSERT_TRUE(updater().download_and_install(**found, progress.handler()).has_value());
    EXPECT_EQ(progress.started, 1);
    EXPECT_FALSE(progress.content_length.has_value());
    EXPECT_EQ(progress.received, new_program_.size());
    EXPECT_EQ(read_file(installed_), new_program_);
}

TEST_F(UpdaterOverHttps, NothingNewerIsNoUpdate) {
    for (const char* version : {"0.1.3", "0.1.2", "0.1.3+rebuild", "0.1.4-beta.1"}) {
        publish(version, std::string("version:") + version, new_program_, new_program_);
        const auto found = updater().check();
        ASSERT_TRUE(found.has_value()) << found.error();
        EXPECT_EQ(found->has_value(), std::string(version) == "0.1.4-beta.1") << version;
    }
}

TEST_F(UpdaterOverHttps, RefusedDownloadsLeaveTheInstalledFileUntouched) {
    const auto stranger = generate_secret_key();
    const struct {
        const char* name;
        std::string comment;
        std::string served;
        const MinisignSecretKey* signer;
        std::string error;
    } cases[] = {
        {"tampered file", "version:0.2.0", new_program_ + "evil", nullptr,
         "The update's signature does not match the downloaded file."},
        {"another key", "version:0.2.0", new_program_, &stranger,
         "The update was signed with a key that this build does not trust."},
        {"another version", "timestamp:1\tversion:0.1.9", new_program_, nullptr,
         "The update was signed for version 0.1.9 but the update endpoint announced version "
         "0.2.0. The endpoint response may have been tampered with to force installing a "
         "different release."},
        {"no version", "timestamp:1\tfile:veltrine", new_program_, nullptr,
         "The update signature does not specify the version it was signed for, which "
         "`requireSignedVersion` requires. Re-sign and re-publish this release, or disable "
         "`requireSignedVersion`."},
    };
    const std::string before = read_file(installed_);
    for (const auto& test : cases) {
        publish("0.2.0", test.comment, new_program_, test.served, "/download/veltrine",
                test.signer);
        const auto found = updater().check();
        ASSERT_TRUE(found.has_value() && found->has_value()) << test.name;
        RecordedProgress progress;
        const auto installed = updater().download_and_install(**found, progress.handler());
        ASSERT_FALSE(installed.has_value()) << test.name;
        EXPECT_EQ(installed.error(), test.error) << test.name;
        EXPECT_EQ(read_file(installed_), before) << test.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 3)
            << test.name << ": only the program, the certificate and its key";
    }
}

TEST_F(UpdaterOverHttps, APackagesProgramFindsReleasesButLeavesThemToThePackageManager) {
    publish("0.2.0", "version:0.2.0", new_program_, new_program_);
    const auto packaged = updater("-", true);
    const auto found = packaged.check();
    ASSERT_TRUE(found.has_value() && found->has_value());
    const std::string before = read_file(installed_);
    RecordedProgress progress;
    const auto installed = packaged.download_and_install(**found, progress.handler());
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error(),
              "Veltrine was installed by your package manager. Updates come through it.");
    EXPECT_EQ(progress.started, 0) << "nothing is downloaded";
    EXPECT_EQ(read_file(installed_), before);
}

TEST_F(UpdaterOverHttps, OnlyVerifiedTlsIsUsed) {
    publish("0.2.0", "version:0.2.0", new_program_, new_program_);
    // The system's certificates do not vouch for the test server.
    const auto untrusted = updater("").check();
    ASSERT_FALSE(untrusted.has_value());
    EXPECT_EQ(untrusted.error(), "The update server at 127.0.0.1 presented a certificate that this "
                                 "system does not trust, so Veltrine did not connect to it.");

    Updater plain({.endpoints = {"http://127.0.0.1:" + std::to_string(port_) + "/latest.json"},
                   .public_key = configured_public_key(public_key_of(secret_)),
                   .current_version = "0.1.3",
                   .platform = "linux-x86_64",
                   .install_path = installed_,
                   .ca_file = ca_file_});
    EXPECT_EQ(plain.check().error(), "Updates are only fetched over a secure connection (https).");
}

} // namespace
} // namespace veltrine::updater
