// Reading values out of PDF objects the way the whole engine does: numbers in
// the object model's single precision, names as UTF-8, references followed.
#pragma once

#include "pdf/pdf_numbers.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrine::inspector {

// The readers below take the object as it stands: a reference is not an
// integer, a real or a name. Pass values through resolve() or dict_value()
// where references are to be followed.

// An integer or real object as a single-precision value widened to double.
std::optional<double> number_value(QPDFObjectHandle object);

// An integer object's value.
std::optional<std::int64_t> integer_value(QPDFObjectHandle object);

// A name object's bytes (without the slash, "#" escapes decoded) as UTF-8,
// invalid sequences replaced by U+FFFD.
std::optional<std::string> name(QPDFObjectHandle object);

// Follows references; a reference that leads nowhere gives nothing. Numbers,
// names, strings and booleans come back as direct objects.
std::optional<QPDFObjectHandle> resolve(QPDFObjectHandle object);

// True when the dictionary holds the key, even as a reference that leads
// nowhere (the object model's hasKey treats such an entry as absent).
bool has_entry(QPDFObjectHandle dictionary, const std::string& key);

// The value written under the key, a reference left as it is: nothing when
// the object is no dictionary or has_entry() finds no entry.
std::optional<QPDFObjectHandle> entry(QPDFObjectHandle dictionary, const std::string& key);

// Looks a key up in a dictionary (or a stream's dictionary) and follows
// references; a missing key or a dangling reference gives nothing.
std::optional<QPDFObjectHandle> dict_value(QPDFObjectHandle dictionary, const std::string& key);

} // namespace veltrine::inspector
