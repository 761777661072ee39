// A small streaming writer of compact JSON.
//
// Callers write keys and values in the order they want them to appear; the
// writer only adds the separators. Doubles are written in their shortest
// round-trip form, non-finite doubles as null, and text is always written as
// valid UTF-8 (invalid sequences become U+FFFD).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrine::inspector {

class JsonWriter {
public:
    explicit JsonWriter(std::size_t initial_capacity = 128);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void number(double value);
    void string(std::string_view text);

    void optional_string(const std::optional<std::string>& text);
    void optional_number(const std::optional<double>& value);

    [[nodiscard]] const std::string& text() const { return out_; }
    [[nodiscard]] std::string take() { return std::move(out_); }

private:
    void before_value();
    void write_escaped(std::string_view text);

    std::string out_;
    bool needs_separator_ = false;
};

} // namespace veltrine::inspector
