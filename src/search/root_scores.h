// What one move choice found at the root.
#pragma once

#include <cstdint>

namespace lanthor {

// The root of one move choice: how every candidate scored.
struct root_scores {
    int32_t best;        // the best score, -2000000 when no candidate
    int32_t ties;        // cells sharing it, listed in index order
    int32_t candidates;  // root cells tried
    int64_t evaluations; // board evaluations made by the searches
};

} // namespace lanthor
