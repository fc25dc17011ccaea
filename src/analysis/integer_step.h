// The own-stone step in integers alone, where its sum is exact in single
// precision: the form the WebAssembly module takes (own_stone_step.h).
//
// Node.js guards every float-to-integer conversion with a test that
// converting the result back gives the same value, on top of the range test
// the step makes itself: about a dozen instructions on the fold's chain of
// steps. Natively the float form is as short as this one.
#pragma once

#include <cstdint>

namespace lanthor {

// Twice total + 1.5 * value: an integer, and exact in 64 bits.
constexpr int64_t twice_step_sum(int32_t total, int32_t value) {
    return int64_t{total} * 2 + int64_t{value} * 3;
}

// Whether total + 1.5 * value, for a value below 2^22 in magnitude, is
// exact in single precision with total's own rounding to float exact too:
// twice the sum within 2^24 in magnitude (a half-integer of 24 significant
// bits at most). Then |2 total| <= 2^24 + 3 * 2^22, so |total| < 2^24.
constexpr bool step_sum_is_exact(int32_t total, int32_t value) {
    constexpr int64_t limit = int64_t{1} << 24;
    return static_cast<uint64_t>(twice_step_sum(total, value) + limit) <=
           static_cast<uint64_t>(2 * limit);
}

// The step's result where step_sum_is_exact: the exact sum truncated toward
// zero, which is what integer division by two does to twice it.
constexpr int32_t exact_step(int32_t total, int32_t value) {
    return static_cast<int32_t>(twice_step_sum(total, value) / 2);
}

} // namespace lanthor
