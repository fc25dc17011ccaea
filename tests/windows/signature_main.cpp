// The engine's behaviour signature, computed by 32-bit Windows code: the same
// value as on the build machine shows that the wrapping arithmetic and the
// single-precision steps come out bit for bit alike on both.
#include <cstdio>

#include "positions.h"

int main() {
    std::printf("%s\n", lanthor::bench::engine_signature().c_str());
    return 0;
}
