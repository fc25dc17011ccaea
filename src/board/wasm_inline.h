// Inlining forced, or kept from happening, in the WebAssembly build only.
//
// Node.js's compiler does not inline one WebAssembly function into another,
// and around a call it keeps no value in a register: whatever the caller
// needs after it goes to the stack and is loaded again. So a small function
// called in a hot loop costs far more there than natively, where the
// compiler inlines it by its own measure anyway. Marking it with
// LANTHOR_WASM_INLINE inlines it at the module's link.
//
// The other way round, a large path that a hot function seldom takes costs
// that function on every call once inlined into it: the module reserves the
// path's frame on its own stack in memory at the function's entry, whether
// the path runs or not, and Node.js spills more of the hot path's values to
// make room for the path's. LANTHOR_WASM_APART keeps such a path a function
// of its own. Natively neither changes anything.
#pragma once

#if defined(__wasm__)
#define LANTHOR_WASM_INLINE [[gnu::always_inline]]
#define LANTHOR_WASM_APART [[gnu::noinline]]
#else
#define LANTHOR_WASM_INLINE
#define LANTHOR_WASM_APART
#endif
