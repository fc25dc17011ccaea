// The own-stone step of the evaluation, inline for the loops that replay it.
//
// Only the engine's own files include this header; the others call
// add_one_and_a_half (board_eval.h). The engine's files are compiled for the
// SSE unit on 32-bit x86, where a cast to float rounds to single precision;
// a file compiled for the x87 could keep the wider intermediate instead, and
// as an inline function its copy could stand in for the engine's.
#pragma once

#include <cstdint>

#include "analysis/integer_step.h"
#include "board/wrapping.h"

namespace lanthor {

// float -> int32 truncating toward zero, with out-of-range values mapped to
// int32 minimum the way the x86 conversion instruction reports them.
inline int32_t truncate_to_int32(float f) {
    constexpr float limit = 2147483648.0f; // 2^31, exact in single precision
    if (!(f > -limit && f < limit)) {
        return int32_min; // also -2^31 itself, which is int32 minimum anyway
    }
    return static_cast<int32_t>(f);
}

// add_one_and_a_half: total + 1.5 * value, total rounded to single
// precision, the sum rounded to single precision and truncated toward zero.
inline int32_t own_stone_step(int32_t total, int32_t value) {
    // Both operands are multiples of one half below 2^33 in magnitude, so the
    // double sum is exact and the only rounding is the one to float.
    const double exact_sum =
        static_cast<double>(static_cast<float>(total)) + 1.5 * static_cast<double>(value);
    return truncate_to_int32(static_cast<float>(exact_sum));
}

// Values below this in magnitude, as every point score of a coded board is,
// have 1.5 times them exact in single precision (3 v fits 24 bits).
inline constexpr int32_t small_step_limit = int32_t{1} << 22;

// own_stone_step for a value below small_step_limit in magnitude: with
// 1.5 v exact, the one single-precision addition rounds the exact sum just
// as the conversion of the double sum does, in fewer instructions.
inline int32_t own_stone_step_small(int32_t total, int32_t value) {
#if defined(__wasm__)
    // All but the largest totals take the integer path there: see
    // integer_step.h.
    if (step_sum_is_exact(total, value)) {
        return exact_step(total, value);
    }
#endif
    const float sum = static_cast<float>(total) + 1.5f * static_cast<float>(value);
    return truncate_to_int32(sum);
}

} // namespace lanthor
