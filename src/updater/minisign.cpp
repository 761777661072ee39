#include <veltrine/updater/minisign.hpp>

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace veltrine::updater {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool ready() {
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

std::optional<std::string> from_base64(std::string_view text) {
    std::string decoded(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                          text.data(), text.size(), "\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    decoded.resize(length);
    return decoded;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

template <std::size_t N>
void copy_into(std::array<unsigned char, N>& target, std::string_view source) {
    std::copy_n(source.begin(), N, target.begin());
}

std::string_view bytes_of(const auto& array) {
    return {reinterpret_cast<const char*>(array.data()), array.size()};
}

std::array<unsigned char, crypto_generichash_BYTES_MAX> blake2b_512(std::string_view data) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    return hash;
}

std::string key_id_text(const KeyId& key_id) {
    // minisign prints the id as a little-endian number.
    std::string text;
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", *byte);
        text += digits;
    }
    return text;
}

} // namespace

std::string to_base64(std::string_view bytes) {
    std::string encoded(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL),
                        '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(encoded.size() - 1); // the terminating NUL
    return encoded;
}

std::expected<MinisignPublicKey, std::string> read_public_key(std::string_view configured) {
    const auto fail = [] {
        return std::unexpected(std::string("The update public key of this build cannot be read."));
    };
    if (!ready()) {
        return fail();
    }
    std::string key_line(configured);
    if (auto file = from_base64(configured); file && file->starts_with(untrusted_prefix)) {
        const auto lines = lines_of(*file);
        if (lines.size() < 2) {
            return fail();
        }
        key_line = std::string(lines[1]);
    }
    const auto raw = from_base64(key_line);
    if (!raw || raw->size() != 42 || !raw->starts_with("Ed")) {
        return fail();
    }
    MinisignPublicKey key;
    copy_into(key.key_id, std::string_view(*raw).substr(2, 8));
    copy_into(key.key, std::string_view(*raw).substr(10, 32));
    return key;
}

std::expected<MinisignSignature, std::string> read_signature(std::string_view text) {
    const auto fail = [] {
        return std::unexpected(std::string("The update's signature cannot be read."));
    };
    std::string file(text);
    if (!text.starts_with(untrusted_prefix)) {
        auto decoded = from_base64(text);
        if (!decoded) {
            return fail();
        }
        file = std::move(*decoded);
    }
    const auto lines = lines_of(file);
    if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) ||
        !lines[2].starts_with(trusted_prefix)) {
        return fail();
    }
    const auto signature = from_base64(lines[1]);
    const auto global = from_base64(lines[3]);
    if (!signature || signature->size() != 74 || !global || global->size() != 64) {
        return fail();
    }
    MinisignSignature read;
    const auto algorithm = std::string_view(*signature).substr(0, 2);
    if (algorithm == "ED") {
        read.prehashed = true;
    } else if (algorithm == "Ed") {
        read.prehashed = false;
    } else {
        return fail();
    }
    copy_into(read.key_id, std::string_view(*signature).substr(2, 8));
    copy_into(read.signature, std::string_view(*signature).substr(10, 64));
    read.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    copy_into(read.global_signature, *global);
    return read;
}

std::expected<std::string, std::string> verify_minisign(const MinisignPublicKey& key,
                                                        const MinisignSignature& signature,
                                                        std::string_view data) {
    if (!ready()) {
        return std::unexpected(std::string("The update's signature cannot be checked."));
    }
    if (signature.key_id != key.key_id) {
        return std::unexpected(
            std::string("The update was signed with a key that this build does not trust."));
    }
    int verified = -1;
    if (signature.prehashed) {
        const auto hash = blake2b_512(data);
        verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(),
                                               key.key.data());
    } else {
        verified = crypto_sign_verify_detached(signature.signature.data(),
                                               reinterpret_cast<const unsigned char*>(data.data()),
                                               data.size(), key.key.data());
    }
    if (verified != 0) {
        return std::unexpected(
            std::string("The update's signature does not match the downloaded file."));
    }
    std::string global_message(bytes_of(signature.signature));
    global_message += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global_message.data()),
                                    global_message.size(), key.key.data()) != 0) {
        return std::unexpected(
            std::string("The update's trusted comment does not match its signature."));
    }
    return signature.trusted_comment;
}

MinisignSecretKey generate_secret_key() {
    ready();
    std::array<unsigned char, 32> seed{};
    KeyId key_id{};
    randombytes_buf(seed.data(), seed.size());
    randombytes_buf(key_id.data(), key_id.size());
    auto secret = secret_key_from_seed(seed, key_id);
    sodium_memzero(seed.data(), seed.size());
    return secret;
}

MinisignSecretKey secret_key_from_seed(const std::array<unsigned char, 32>& seed,
                                       const KeyId& key_id) {
    ready();
    MinisignSecretKey secret;
    secret.key_id = key_id;
    std::array<unsigned char, 32> public_key{};
    crypto_sign_seed_keypair(public_key.data(), secret.secret.data(), seed.data());
    return secret;
}

MinisignPublicKey public_key_of(const MinisignSecretKey& secret) {
    MinisignPublicKey key;
    key.key_id = secret.key_id;
    crypto_sign_ed25519_sk_to_pk(key.key.data(), secret.secret.data());
    return key;
}

std::string public_key_file(const MinisignPublicKey& key) {
    std::string raw = "Ed";
    raw += bytes_of(key.key_id);
    raw += bytes_of(key.key);
    return "untrusted comment: minisign public key " + key_id_text(key.key_id) + "\n" +
           to_base64(raw) + "\n";
}

std::string configured_public_key(const MinisignPublicKey& key) {
    return to_base64(public_key_file(key));
}

std::string sign_minisign(const MinisignSecretKey& secret, std::string_view data,
                          std::string_view trusted_comment, bool legacy) {
    ready();
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    if (legacy) {
        crypto_sign_detached(signature.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                             secret.secret.data());
    } else {
        const auto hash = blake2b_512(data);
        crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(),
                             secret.secret.data());
    }
    std::string global_message(bytes_of(signature));
    global_message += trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), secret.secret.data());
    std::string raw = legacy ? "Ed" : "ED";
    raw += bytes_of(secret.key_id);
    raw += bytes_of(signature);
    return "untrusted comment: signature from veltrine release key\n" + to_base64(raw) + "\n" +
           std::string(trusted_prefix) + std::string(trusted_comment) + "\n" +
           to_base64(bytes_of(global)) + "\n";
}

} // namespace veltrine::updater
