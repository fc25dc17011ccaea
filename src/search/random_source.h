// The tie-break random source: one stream per thread, all seeded from one
// draw of the operating system's cryptographic source per process.
#pragma once

#include <cstdint>

namespace lanthor {

// A single-precision real m * 2^-24 with m uniform in [0, 2^24): 0 can occur,
// 1 cannot. Draws from the calling thread's stream.
float draw_unit();

} // namespace lanthor
