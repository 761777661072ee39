/*
 * Maps an operator's bytes to the code that the passes switch on. Operators with the same effect
 * for those passes share a code, so the spelling is examined once and later steps need only the
 * code. Whatever is not followed becomes other, which HeldOperations::read drops.
 */
#include "content/operator_code.hpp"

namespace veltrine::inspector {

OperatorCode operator_code(std::string_view op) {
    using enum OperatorCode;
    if (op.empty() || op.size() > 3) {
        return other;
    }
    // One switch over the operator's length and bytes together.
    switch (packed_operator(op)) {
    // The labels are computed at compile time, and two equal keys would not compile. "cm" packs to
    // 0x02636D00: length 2, then the bytes 0x63 and 0x6D.
    case packed_operator("q"):
        return save;
    case packed_operator("Q"):
        return restore;
    case packed_operator("cm"):
        return concat;
    case packed_operator("w"):
        return line_width;
    case packed_operator("gs"):
        return graphics_state;
    case packed_operator("g"):
        return fill_gray;
    case packed_operator("G"):
        return stroke_gray;
    case packed_operator("rg"):
        return fill_rgb;
    case packed_operator("RG"):
        return stroke_rgb;
    case packed_operator("k"):
        return fill_cmyk;
    case packed_operator("K"):
        return stroke_cmyk;
    case packed_operator("cs"):
        return fill_space;
    case packed_operator("CS"):
        return stroke_space;
    case packed_operator("sc"):
    case packed_operator("scn"):
        return fill_color;
    case packed_operator("SC"):
    case packed_operator("SCN"):
        return stroke_color;
    // Grouped by how many coordinate pairs the operands hold: one here, two for "v" and "y", three
    // for "c".
    case packed_operator("m"):
    case packed_operator("l"):
        return move_or_line;
    case packed_operator("v"):
    case packed_operator("y"):
        return curve_two;
    case packed_operator("c"):
        return curve_three;
    case packed_operator("re"):
        return rectangle;
    // "s" also closes the path, but the closing line ends at a point already counted, so the
    // path's bounds stay the same.
    case packed_operator("S"):
    case packed_operator("s"):
        return stroke;
    case packed_operator("f"):
    case packed_operator("F"):
    case packed_operator("f*"):
        return fill;
    case packed_operator("B"):
    case packed_operator("b"):
    case packed_operator("B*"):
    case packed_operator("b*"):
        return fill_and_stroke;
    case packed_operator("n"):
        return end_path;
    case packed_operator("Do"):
        return draw_object;
    case packed_operator("Tf"):
        return select_font;
    case packed_operator("BI"):
        return inline_image;
    default:
        return other;
    }
}

} // namespace veltrine::inspector
