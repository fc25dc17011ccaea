// Reading the plain decimal numbers that protocols and players type.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lanthor::apps {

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

} // namespace lanthor::apps
