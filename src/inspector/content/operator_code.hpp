// The content operators the engine follows, recognised once per operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrine::inspector {

enum class OperatorCode : std::uint8_t {
    other,
    save,            // q
    restore,         // Q
    concat,          // cm
    line_width,      // w
    graphics_state,  // gs
    fill_gray,       // g
    stroke_gray,     // G
    fill_rgb,        // rg
    stroke_rgb,      // RG
    fill_cmyk,       // k
    stroke_cmyk,     // K
    fill_space,      // cs
    stroke_space,    // CS
    fill_color,      // sc, scn
    stroke_color,    // SC, SCN
    move_or_line,    // m, l
    curve_two,       // v, y
    curve_three,     // c
    rectangle,       // re
    stroke,          // S, s
    fill,            // f, F, f*
    fill_and_stroke, // B, b, B*, b*
    end_path,        // n
    draw_object,     // Do
    select_font,     // Tf
    inline_image,    // BI ... ID ... EI, read whole by the tokenizer
};

// An operator of up to three bytes as one number, its length in the top byte
// and its bytes below; longer operators keep only their first three bytes.
constexpr std::uint32_t packed_operator(std::string_view op) {
    std::uint32_t key = static_cast<std::uint32_t>(op.size()) << 24U;
    for (std::size_t index = 0; index < op.size() && index < 3; ++index) {
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(op[index]))
               << (16U - 8U * static_cast<unsigned>(index));
    }
    return key;
}

OperatorCode operator_code(std::string_view op);

} // namespace veltrine::inspector
