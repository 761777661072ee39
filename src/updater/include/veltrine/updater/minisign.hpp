// minisign signatures (Ed25519): reading public keys and signature files,
// verifying a download and its trusted comment, and signing releases.
#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace veltrine::updater {

using KeyId = std::array<unsigned char, 8>;

struct MinisignPublicKey {
    KeyId key_id{};
    std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
    bool prehashed = true; // "ED": over the BLAKE2b-512 of the file; "Ed": over the file
    KeyId key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;
    // Over the signature followed by the trusted comment.
    std::array<unsigned char, 64> global_signature{};
};

struct MinisignSecretKey {
    KeyId key_id{};
    std::array<unsigned char, 64> secret{}; // Ed25519 secret key (seed and public key)
};

// The public key as configured: the Base64 text of a minisign public key
// file (a comment line and the key line), or the key line itself.
std::expected<MinisignPublicKey, std::string> read_public_key(std::string_view configured);

// A signature file's text, or that text in Base64 (as release manifests
// carry it).
std::expected<MinisignSignature, std::string> read_signature(std::string_view text);

// Checks the signature of `data` and of the trusted comment; answers the
// trusted comment, which only now can be believed.
std::expected<std::string, std::string> verify_minisign(const MinisignPublicKey& key,
                                                        const MinisignSignature& signature,
                                                        std::string_view data);

// A new key pair from the system's random source.
MinisignSecretKey generate_secret_key();
// A key pair from a 32-byte Ed25519 seed and a key id.
MinisignSecretKey secret_key_from_seed(const std::array<unsigned char, 32>& seed,
                                       const KeyId& key_id);
MinisignPublicKey public_key_of(const MinisignSecretKey& secret);

// The two-line public key file, and its Base64 form as the build configures it.
std::string public_key_file(const MinisignPublicKey& key);
std::string configured_public_key(const MinisignPublicKey& key);

// The signature file of `data`, prehashed unless `legacy`.
std::string sign_minisign(const MinisignSecretKey& secret, std::string_view data,
                          std::string_view trusted_comment, bool legacy = false);

// Base64 (standard alphabet, padded).
std::string to_base64(std::string_view bytes);

} // namespace veltrine::updater
