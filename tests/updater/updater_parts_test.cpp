// The updater's parts that need no network: versions, minisign, the signed
// version rule, the manifest, the installation of a new executable and
// telling a package's program from one that may replace itself.
#include "pdf_builder.hpp"

#include <veltrine/updater/executable_install.hpp>
#include <veltrine/updater/minisign.hpp>
#include <veltrine/updater/package_install.hpp>
#include <veltrine/updater/release_manifest.hpp>
#include <veltrine/updater/semantic_version.hpp>
#include <veltrine/updater/signed_version.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::updater {
namespace {

using testing::read_file;

TEST(SemanticVersion, ReadsAndOrdersByPrecedence) {
    const char* ascending[] = {
        "0.1.3",      "0.1.10",       "0.2.0-alpha",   "0.2.0-alpha.1", "0.2.0-alpha.beta",
        "0.2.0-beta", "0.2.0-beta.2", "0.2.0-beta.11", "0.2.0-rc.1",    "0.2.0",
        "1.0.0",      "10.0.0"};
    for (std::size_t index = 0; index + 1 < std::size(ascending); ++index) {
        const auto lower = parse_semantic_version(ascending[index]);
        const auto higher = parse_semantic_version(ascending[index + 1]);
        ASSERT_TRUE(lower && higher) << ascending[index];
        EXPECT_LT(*lower, *higher) << ascending[index] << " < " << ascending[index + 1];
    }
    EXPECT_EQ(*parse_semantic_version("1.2.3+build.7"), *parse_semantic_version("1.2.3"));
    EXPECT_EQ(parse_semantic_version("1.2.3-rc.1+b.2")->text(), "1.2.3-rc.1+b.2");
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "v1.2.3",
                            "1.2.x", "1.2.3+", "1.2.3-a..b", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semantic_version(bad).has_value()) << bad;
    }
}

TEST(Minisign, SignedFilesVerifyInBothFormsAndOnlyAsSigned) {
    const auto secret = generate_secret_key();
    const auto key = read_public_key(configured_public_key(public_key_of(secret)));
    ASSERT_TRUE(key.has_value()) << key.error();
    const std::string data = "the new executable";
    for (const bool legacy : {false, true}) {
        const auto file = sign_minisign(secret, data, "timestamp:1\tversion:0.2.0", legacy);
        const auto signature = read_signature(to_base64(file));
        ASSERT_TRUE(signature.has_value()) << signature.error();
        EXPECT_EQ(signature->prehashed, !legacy);
        const auto trusted = verify_minisign(*key, *signature, data);
        ASSERT_TRUE(trusted.has_value()) << trusted.error();
        EXPECT_EQ(*trusted, "timestamp:1\tversion:0.2.0");

        EXPECT_EQ(verify_minisign(*key, *signature, data + "!").error(),
                  "The update's signature does not match the downloaded file.");
        auto altered = *signature;
        altered.trusted_comment = "timestamp:1\tversion:9.9.9";
        EXPECT_EQ(verify_minisign(*key, altered, data).error(),
                  "The update's trusted comment does not match its signature.");
    }
    const auto stranger = generate_secret_key();
    const auto foreign = read_signature(sign_minisign(stranger, data, "version:0.2.0"));
    EXPECT_EQ(verify_minisign(*key, *foreign, data).error(),
              "The update was signed with a key that this build does not trust.");
    // The same key id with another key still fails on the signature.
    auto impostor = *foreign;
    impostor.key_id = key->key_id;
    EXPECT_EQ(verify_minisign(*key, impostor, data).error(),
              "The update's signature does not match the downloaded file.");
}

TEST(Minisign, ReadsConfiguredKeysAndRefusesDamagedOnes) {
    const auto secret = generate_secret_key();
    const auto key = public_key_of(secret);
    const auto file = public_key_file(key);
    const auto key_line = file.substr(file.find('\n') + 1, 56);
    EXPECT_EQ(configured_public_key(key).size(), 152U);
    for (const auto& form : {configured_public_key(key), key_line}) {
        const auto read = read_public_key(form);
        ASSERT_TRUE(read.has_value()) << form;
        EXPECT_EQ(read->key, key.key);
        EXPECT_EQ(read->key_id, key.key_id);
    }
    for (const std::string& bad : std::vector<std::string>{
             "", "not base64!", to_base64("untrusted comment: x\n"), key_line.substr(0, 40)}) {
        EXPECT_FALSE(read_public_key(bad).has_value()) << bad;
    }
    const auto signature = sign_minisign(secret, "x", "version:1.0.0");
    EXPECT_TRUE(read_signature(signature).has_value());
    for (const std::string& bad : std::vector<std::string>{
             std::string(), std::string("garbage"), signature.substr(0, signature.rfind("trusted")),
             to_base64("untrusted comment: a\nRWQ=\ntrusted comment: b\nAAAA\n")}) {
        EXPECT_EQ(read_signature(bad).error(), "The update's signature cannot be read.");
    }
}

TEST(SignedVersion, TheTrustedCommentMustNameTheAnnouncedVersion) {
    const std::string missing =
        "The update signature does not specify the version it was signed for, which "
        "`requireSignedVersion` requires. Re-sign and re-publish this release, or disable "
        "`requireSignedVersion`.";
    const struct {
        const char* comment;
        const char* announced;
        std::optional<std::string> error;
    } cases[] = {
        {"timestamp:1765000000\tfile:veltrine\tversion:0.2.0", "0.2.0", std::nullopt},
        {"version:v0.2.0", "0.2.0", std::nullopt},
        {"version:0.2.0", "v0.2.0", std::nullopt},
        {"timestamp:1\tversion:0.1.9", "0.2.0",
         "The update was signed for version 0.1.9 but the update endpoint announced version "
         "0.2.0. The endpoint response may have been tampered with to force installing a "
         "different release."},
        {"timestamp:1765000000\tfile:veltrine", "0.2.0", missing},
        {"", "0.2.0", missing},
        {"the version:0.2.0 is here", "0.2.0", missing},
    };
    for (const auto& test : cases) {
        const auto checked = check_signed_version(test.comment, test.announced);
        if (test.error) {
            ASSERT_FALSE(checked.has_value()) << test.comment;
            EXPECT_EQ(checked.error(), *test.error) << test.comment;
        } else {
            EXPECT_TRUE(checked.has_value()) << test.comment;
        }
    }
}

TEST(ReleaseManifest, PicksThisPlatformsDownload) {
    const std::string manifest = R"({"version":"0.2.0","notes":"Faster.","pub_date":"2026-12-01",
        "platforms":{"linux-x86_64":{"url":"https://u/veltrine","signature":"c2ln"},
                     "darwin-aarch64":{"url":"https://u/mac","signature":"x"}}})";
    const auto read = read_release_manifest(manifest, "linux-x86_64");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->version, "0.2.0");
    EXPECT_EQ(read->notes, "Faster.");
    EXPECT_EQ(read->url, "https://u/veltrine");
    EXPECT_EQ(read->signature, "c2ln");
    EXPECT_EQ(read_release_manifest(manifest, "linux-riscv64").error(),
              "The update server offers no download for this platform (linux-riscv64).");
    for (const char* bad : {"", "[]", R"({"platforms":{}})", R"({"version":2,"platforms":{}})",
                            R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"x"}}})"}) {
        EXPECT_EQ(read_release_manifest(bad, "linux-x86_64").error(),
                  "The update server's answer cannot be read.")
            << bad;
    }
}

TEST(ExecutableInstall, ReplacesInOneStepKeepingPermissions) {
    testing::TempDir dir;
    const auto target = dir.write("veltrine", "old program");
    std::filesystem::permissions(target, std::filesystem::perms(0750));
    ASSERT_TRUE(replace_executable(target, "new program").has_value());
    EXPECT_EQ(read_file(target), "new program");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750U);
    // Nothing but the program is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    const auto missing_folder = dir.path() / "gone" / "veltrine";
    const auto failed = replace_executable(missing_folder, "new");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "No such file or directory (os error 2)");
}

TEST(PackageInstall, APackagesMarkerOrAFolderThatCannotBeWrittenMeansThePackageManager) {
    const std::filesystem::path marker = "../share/veltrine/installed-by-package";
    const struct {
        const char* name;
        bool with_marker;
        bool read_only;
        bool managed;
    } cases[] = {
        {"a program of its own", false, false, false},
        {"a package's program", true, false, true},
        {"a program in a folder this user cannot write", false, true, true},
    };
    for (const auto& test : cases) {
        if (test.read_only && ::geteuid() == 0) {
            continue; // root writes every folder
        }
        testing::TempDir dir;
        std::filesystem::create_directory(dir.path() / "bin");
        const auto program = dir.write("bin/veltrine", "program");
        if (test.with_marker) {
            std::filesystem::create_directories(dir.path() / "share" / "veltrine");
            dir.write("share/veltrine/installed-by-package", "");
        }
        if (test.read_only) {
            std::filesystem::permissions(dir.path() / "bin", std::filesystem::perms(0555));
        }
        EXPECT_EQ(installed_by_package_manager(program, marker), test.managed) << test.name;
        std::filesystem::permissions(dir.path() / "bin", std::filesystem::perms(0755));
    }
    EXPECT_FALSE(installed_by_package_manager({}, marker)) << "an unknown program";
}

} // namespace
} // namespace veltrine::updater
