// Transparency the content uses: soft masks, blend modes, constant alpha
// below 1 and transparency groups, told once per page, kind and detail.
#pragma once

#include "inventory.hpp"

#include <cstddef>

class QPDFObjectHandle;

namespace veltrine::inspector {

// At most this many transparency records per document: each distinct alpha
// value counts, and a page rarely uses more than a handful.
inline constexpr std::size_t transparency_record_limit = 10'000;

// What a graphics-state parameter dictionary set with `gs` brings.
void record_state_transparency(QPDFObjectHandle parameters, PageNumber page, Inventory& inventory);

// What an XObject drawn with `Do` brings: a form's transparency group, an
// image's soft mask. `dictionary` is the stream's dictionary.
void record_xobject_transparency(QPDFObjectHandle dictionary, bool form, PageNumber page,
                                 Inventory& inventory);

// A page's own transparency group. `dictionary` is the page dictionary.
void record_page_transparency(QPDFObjectHandle dictionary, PageNumber page, Inventory& inventory);

} // namespace veltrine::inspector
