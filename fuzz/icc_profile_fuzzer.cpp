// The ICC profile parser on arbitrary profile bytes.
#include "fuzz_support.hpp"
#include "icc/icc_profile_parser.hpp"

#include <veltrine/support/utf8.hpp>

// libFuzzer calls this entry point by its fixed name.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using veltrine::fuzz::require;
    const auto bytes = veltrine::fuzz::bytes_of(data, size);
    const auto profile = veltrine::inspector::parse_icc_profile(bytes);
    if (!profile) {
        return 0;
    }
    require(size >= veltrine::inspector::icc_minimum_size, "short data is refused");
    require(profile->size_bytes == size, "size covers the whole data");
    require(profile->fingerprint.size() == 64, "fingerprint is 64 hex digits");
    for (const auto* text : {&profile->description, &profile->color_space, &profile->device_class,
                             &profile->version}) {
        require(!*text || veltrine::is_valid_utf8(**text), "texts are UTF-8");
    }
    return 0;
}
