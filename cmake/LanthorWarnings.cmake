# Warnings for everything the project compiles, as one interface target.
add_library(lanthor_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(lanthor_warnings INTERFACE
        -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
        $<$<BOOL:${LANTHOR_WERROR}>:-Werror>)
    target_compile_definitions(lanthor_warnings INTERFACE
        $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
elseif(MSVC)
    target_compile_options(lanthor_warnings INTERFACE /W4 $<$<BOOL:${LANTHOR_WERROR}>:/WX>)
endif()

# The engine's own code: no exceptions or RTTI, and on 32-bit x86 the SSE
# unit for floating point, so that single-precision steps round to single
# precision instead of staying in the x87's wider registers.
add_library(lanthor_engine_flags INTERFACE)
target_link_libraries(lanthor_engine_flags INTERFACE lanthor_warnings)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(lanthor_engine_flags INTERFACE
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
        target_compile_options(lanthor_engine_flags INTERFACE -msse2 -mfpmath=sse)
    endif()
endif()

# Natively the build type's -O3 is kept as it is: whole-program optimisation
# (LTO) made most positions cheaper but others up to 7% dearer in
# instructions per move, -O2 every one dearer, and -fno-plt and
# -fno-semantic-interposition changed nothing but the first call's symbol
# lookup, with hidden visibility already keeping calls inside the library
# direct (bench/callgrind.sh).
#
# WebAssembly: the engine's objects are LLVM bitcode, optimised as one program
# when a module is linked (lanthor_wasm_link), so that calls between the
# layers inline as they do within a file: the move choice runs 3 to 10%
# faster under Node.js than from objects compiled apart (bench/wasm_speed.sh).
# The link stays at -O2: -O3 gained nothing on top and would rename the
# module's imports and exports, which the package and its hosts call by name.
# The 128-bit SIMD instructions do pay (LANTHOR_WASM_SIMD): the loops the
# native compiler makes wide (the set-up's line views, 16 columns at a time)
# are wide in the module too, and keep their lanes in registers where
# Node.js spilled the scalar words that stood in for them; the move choice
# runs about a tenth faster on the whole-board scope. With them go the
# bulk-memory instructions, so that a large copy is memory.copy in place of
# emscripten's call out to JavaScript. Every runtime the page aims at has
# both (Node.js 16.4, Chromium 91, Firefox 89, Safari 16.4 and later); OFF
# builds a module of the first standard's instructions alone, bit for bit as
# exact, for an older one. The sign-extension and saturating-conversion
# instructions gained nothing (Node.js guards a saturating conversion with
# the same range test as a trapping one: the fold's exact steps go round it,
# analysis/integer_step.h). Nor did a higher inlining threshold at the link
# (1% at most, for 4% more code), LTO at -O3, wasm-opt's -O3 or -O4 on top,
# memory of a fixed size, or emmalloc for dlmalloc (with either, the
# allocation and the draw around a move choice cost at most 5% of it, on
# the 100 x 100 board at scope 3). What did pay is forcing inline the few
# calls that a hot loop makes (board/wasm_inline.h), since Node.js inlines
# none; and keeping wasm-opt from inlining every function that has one
# caller, whatever its size, which LLVM's link had left apart: it joined
# the set-up, the search and parts of the leaf into one function tens of
# thousands of instructions long, where Node.js kept few values in
# registers (the memory's base among them reloaded from the stack). Without
# it the move choice runs 5 to 13% faster.
if(EMSCRIPTEN)
    option(LANTHOR_WASM_SIMD
        "WebAssembly: use the SIMD and bulk-memory instructions (OFF: the first standard's alone)" ON)
    set(_lanthor_wasm_features)
    if(LANTHOR_WASM_SIMD)
        set(_lanthor_wasm_features -msimd128 -mbulk-memory)
    endif()
    target_compile_options(lanthor_engine_flags INTERFACE -flto ${_lanthor_wasm_features})
    add_library(lanthor_wasm_link INTERFACE)
    target_link_options(lanthor_wasm_link INTERFACE -O2 -flto ${_lanthor_wasm_features}
        "SHELL:-s BINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=0")
endif()

# LANTHOR_SELF_CHECK: the incremental move choice checks every node's
# candidates and every leaf's score against a full recomputation and aborts
# on a difference (search/self_check.h). For the engine's layers only; the
# code that links them is compiled as it would be without it. The checks
# score every leaf as the plain form does, which unoptimised code does about
# thirty times slower than the incremental form: a debug build with them
# compiles the engine's layers with -Og (optimised as far as stepping through
# the code allows), so that its tests take about as long as without them.
if(LANTHOR_SELF_CHECK)
    target_compile_definitions(lanthor_engine_flags INTERFACE LANTHOR_SELF_CHECK)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(lanthor_engine_flags INTERFACE $<$<CONFIG:Debug>:-Og>)
    endif()
endif()
