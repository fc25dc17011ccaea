// Inlining forced in the WebAssembly build only.
//
// Node.js's compiler does not inline one WebAssembly function into another,
// and around a call it keeps no value in a register: whatever the caller
// needs after it goes to the stack and is loaded again. So a small function
// called in a hot loop costs far more there than natively, where the
// compiler inlines it by its own measure anyway. Marking it with this
// inlines it at the module's link; natively it changes nothing.
#pragma once

#if defined(__wasm__)
#define LANTHOR_WASM_INLINE [[gnu::always_inline]]
#else
#define LANTHOR_WASM_INLINE
#endif
