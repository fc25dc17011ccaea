// The engine's behaviour signature from the engine's layers compiled to
// WebAssembly and run under Node.js: the same value as the native build
// shows that the module's wrapping arithmetic and single-precision steps come
// out bit for bit alike.
#include <cstdio>

#include "positions.h"

int main() {
    std::printf("%s\n", lanthor::bench::engine_signature().c_str());
    return 0;
}
