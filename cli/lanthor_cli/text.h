// Reading what protocols and players type: plain decimal numbers and
// words with blanks around them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lanthor::cli {

// The value of a string of decimal digits (no sign, no spaces), or nothing
// when the text is empty, holds anything else, or exceeds `limit`. The limit
// is checked before each step, so no input can overflow.
inline std::optional<int64_t> parse_decimal(std::string_view text, int64_t limit) {
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int64_t digit = c - '0';
        if (value > (limit - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// The text without the blanks (spaces, tabs, CR, LF) at either end.
inline std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The text with control bytes and non-ASCII bytes replaced by '?', fit to
// echo back on one line whatever the other side's encoding: a typed escape
// sequence is shown, never obeyed by the terminal.
inline std::string printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            c = '?';
        }
    }
    return shown;
}

} // namespace lanthor::cli
