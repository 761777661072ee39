// veltrine-release: the maker's signing tool for releases. Never installed,
// and its secret key never enters the repository.
//
//   veltrine-release keygen KEY_FILE
//       makes a key pair; writes the secret key (Base64 of the 32-byte seed
//       and the 8-byte key id, mode 0600, never over an existing file) and
//       prints the public key in the form the build takes
//       (-DVELTRINE_UPDATE_PUBLIC_KEY=...).
//   veltrine-release sign KEY_FILE FILE VERSION
//       writes FILE.minisig, signed over the file's BLAKE2b-512 with the
//       trusted comment "timestamp:T<TAB>file:NAME<TAB>version:VERSION", and
//       prints its Base64 form for the release manifest.
#include <veltrine/updater/minisign.hpp>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using veltrine::updater::MinisignSecretKey;

// Returns 2, so a caller can tell a mistyped command from the 1 that a failed keygen or sign
// gives.
int usage() {
    std::fputs("usage: veltrine-release keygen KEY_FILE\n"
               "       veltrine-release sign KEY_FILE FILE VERSION\n",
               stderr);
    return 2;
}

// Reads in binary, so the bytes that get signed are exactly those on disk. An empty file counts as
// read and gives empty contents; false means the file could not be opened.
bool read_file(const std::string& path, std::string& contents) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    contents = text.str();
    return true;
}

bool write_new_file(const std::string& path, const std::string& contents, mode_t mode) {
    // O_EXCL together with O_CREAT makes an existing path an error, so neither a key nor a
    // signature is ever overwritten; signing the same file again needs its old .minisig moved away
    // first. The mode applies from creation, so a key file is at no moment open to other users.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // fsync runs only once the whole content was taken, and its result counts too, so true means
    // the system reported the data as flushed.
    const bool written = ::write(descriptor, contents.data(), contents.size()) ==
                             static_cast<ssize_t>(contents.size()) &&
                         ::fsync(descriptor) == 0;
    ::close(descriptor);
    return written;
}

// The secret is saved before the public key is printed, so no public key is shown whose secret was
// not stored. The file holds 32 + 8 = 40 bytes, which is 56 Base64 characters and a newline.
int keygen(const std::string& key_file) {
    MinisignSecretKey secret = veltrine::updater::generate_secret_key();
    std::string raw(reinterpret_cast<const char*>(secret.secret.data()), 32); // the seed
    raw.append(reinterpret_cast<const char*>(secret.key_id.data()), secret.key_id.size());
    const bool written = write_new_file(key_file, veltrine::updater::to_base64(raw) + "\n", 0600);
    // Done before the result is looked at, so this copy is wiped on both paths. sodium_memzero is
    // used because an ordinary memset on memory not read again may be optimised away.
    sodium_memzero(raw.data(), raw.size());
    if (!written) {
        return 1;
    }
    std::printf(
        "%s\n",
        veltrine::updater::configured_public_key(veltrine::updater::public_key_of(secret)).c_str());
    sodium_memzero(secret.secret.data(), secret.secret.size());
    return 0;
}

// The key is decoded and checked before the file to sign is opened, and the Base64 line is printed
// only after the .minisig was written.
int sign(const std::string& key_file, const std::string& file, const std::string& version) {
    std::string encoded;
    if (!read_file(key_file, encoded)) {
        std::fprintf(stderr, "%s: cannot be read\n", key_file.c_str());
        return 1;
    }
    // The decoder below is given no characters to ignore, so the newline that keygen writes, or a
    // CR LF from an editor, would make it refuse the key.
    while (!encoded.empty() && (encoded.back() == '\n' || encoded.back() == '\r')) {
        encoded.pop_back();
    }
    std::array<unsigned char, 40> raw{};
    std::size_t length = 0;
    // More than 40 decoded bytes fail inside the decoder because raw is full; fewer decode without
    // error and are caught by the length check.
    if (sodium_base642bin(raw.data(), raw.size(), encoded.data(), encoded.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != raw.size()) {
        std::fprintf(stderr, "%s: not a release key\n", key_file.c_str());
        return 1;
    }
    std::array<unsigned char, 32> seed{};
    veltrine::updater::KeyId key_id{};
    // Mirrors the layout keygen writes: bytes 0 to 31 are the seed and 32 to 39 the key id.
    std::copy_n(raw.begin(), 32, seed.begin());
    std::copy_n(raw.begin() + 32, 8, key_id.begin());
    sodium_memzero(raw.data(), raw.size());
    MinisignSecretKey secret = veltrine::updater::secret_key_from_seed(seed, key_id);
    sodium_memzero(seed.data(), seed.size());

    std::string data;
    if (!read_file(file, data)) {
        std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
        return 1;
    }
    // Only the file name goes in, not its folder: dist/app.deb with version 1.2.0 gives
    // file:app.deb and version:1.2.0, parted by tabs.
    const std::string comment = "timestamp:" + std::to_string(std::time(nullptr)) +
                                "\tfile:" + std::filesystem::path(file).filename().string() +
                                "\tversion:" + version;
    const std::string signature = veltrine::updater::sign_minisign(secret, data, comment);
    sodium_memzero(secret.secret.data(), secret.secret.size());
    if (!write_new_file(file + ".minisig", signature, 0644)) {
        return 1;
    }
    std::printf("%s\n", veltrine::updater::to_base64(signature).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::span arguments(argv, static_cast<std::size_t>(argc));
    // Comes before both commands because libsodium must be initialised before its other functions
    // are used. A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) {
        return 1;
    }
    // The counts include the program's name, so keygen takes one argument and sign takes three; a
    // known command with the wrong count falls through to the usage text.
    if (arguments.size() == 3 && std::strcmp(arguments[1], "keygen") == 0) {
        return keygen(arguments[2]);
    }
    if (arguments.size() == 5 && std::strcmp(arguments[1], "sign") == 0) {
        return sign(arguments[2], arguments[3], arguments[4]);
    }
    return usage();
}
