// Signed 32-bit arithmetic with two's-complement wrapping.
//
// The engine's scores and coordinates are defined as 32-bit integers that wrap
// on overflow, the way the original hardware arithmetic does. C++ leaves
// signed overflow undefined, so every operation that can leave the int32 range
// goes through these helpers, which compute in unsigned arithmetic (defined to
// wrap) and convert back (defined as modular since C++20).
#pragma once

#include <cstdint>
#include <limits>

namespace lanthor {

inline constexpr int32_t int32_min = std::numeric_limits<int32_t>::min();

constexpr int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// |a|, where |int32_min| stays int32_min as in two's-complement hardware.
constexpr int32_t wrap_abs(int32_t a) {
    return a < 0 ? wrap_sub(0, a) : a;
}

// Quotient truncated toward zero. b must not be 0; int32_min / -1 wraps to
// int32_min instead of trapping.
constexpr int32_t wrap_div(int32_t a, int32_t b) {
    return (b == -1) ? wrap_sub(0, a) : static_cast<int32_t>(a / b);
}

// Remainder with the sign of a (the partner of wrap_div). b must not be 0.
constexpr int32_t wrap_mod(int32_t a, int32_t b) {
    return (b == -1) ? 0 : static_cast<int32_t>(a % b);
}

} // namespace lanthor
