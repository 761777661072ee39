// The XMP reader on arbitrary packet text.
#include "fuzz_support.hpp"
#include "metadata/xmp_reader.hpp"

#include <veltrine/support/utf8.hpp>

// libFuzzer calls this entry point by its fixed name.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using veltrine::fuzz::require;
    const auto fields = veltrine::inspector::read_xmp_fields(veltrine::fuzz::bytes_of(data, size));
    for (const auto& [key, value] : fields) {
        require(!value.empty() && value.size() <= veltrine::inspector::xmp_value_limit,
                "values are trimmed and bounded");
        require(veltrine::is_valid_utf8(value), "values are UTF-8");
    }
    return 0;
}
