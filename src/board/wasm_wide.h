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

} // namespace lanthor

#endif
