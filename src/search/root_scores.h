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

// Counts root candidate `cell` with score `v`: a better score starts the tie
// list afresh, an equal one joins it (so the first candidate always enters,
// whatever it scores). `scores`, when not null, gets the score at the
// cell's host index.
inline void record_root_move(root_scores& root, int32_t* tie_list, int32_t* scores, int32_t cell,
                             int32_t v) {
    if (scores != nullptr) {
        scores[cell] = v;
    }
    ++root.candidates;
    if (v > root.best) {
        root.best = v;
        root.ties = 0;
    }
    if (v == root.best) {
        tie_list[root.ties++] = cell;
    }
}

} // namespace lanthor
