// Wide loops written out for the WebAssembly module built with its 128-bit
// SIMD instructions (the LANTHOR_WASM_SIMD build option).
//
// Natively the compiler makes these loops wide by itself, in registers it
// has plenty of. In the module it keeps to a few lanes of scalar words, which
// Node.js keeps on the stack, loading and storing each of them on every turn:
// written with SIMD values, the loop keeps four of them in registers.
#pragma once

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <cstdint>

namespace lanthor {

// Whether the `count` cells from `cells` (a multiple of 16) are all 0.
inline bool wasm_cells_are_zero(const int32_t* cells, int32_t count) {
    v128_t a = wasm_i32x4_splat(0);
    v128_t b = a;
    v128_t c = a;
    v128_t d = a;
    for (int32_t x = 0; x < count; x += 16) {
        a = wasm_v128_or(a, wasm_v128_load(cells + x));
        b = wasm_v128_or(b, wasm_v128_load(cells + x + 4));
        c = wasm_v128_or(c, wasm_v128_load(cells + x + 8));
        d = wasm_v128_or(d, wasm_v128_load(cells + x + 12));
    }
    return !wasm_v128_any_true(wasm_v128_or(wasm_v128_or(a, b), wasm_v128_or(c, d)));
}

// For each of the 16 cells from `cells`, how many of it and the span - 1
// cells after it hold a value above 0 and below `bound`: one count a byte.
inline v128_t wasm_counts_in_span(const uint8_t* cells, int32_t span, uint8_t bound) {
    const v128_t one = wasm_i8x16_splat(1);
    const v128_t kinds = wasm_i8x16_splat(static_cast<int8_t>(bound - 1));
    v128_t count = wasm_i8x16_splat(0);
    for (int32_t k = 0; k < span; ++k) {
        // All ones (minus one) in a lane whose value is in range.
        const v128_t value = wasm_v128_load(cells + k);
        count = wasm_i8x16_sub(count, wasm_u8x16_lt(wasm_i8x16_sub(value, one), kinds));
    }
    return count;
}

} // namespace lanthor

#endif
