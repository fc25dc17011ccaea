// Choosing the computer's move.
#pragma once

#include <cstdint>

#include "search/random_source.h"

namespace lanthor {

// A source of reals m * 2^-24, m in [0, 2^24), drawn once per move choice.
using unit_draw = float (*)();

// The root of one move choice: how every candidate scored.
struct root_scores {
    int32_t best;        // the best score, -2000000 when no candidate
    int32_t ties;        // cells sharing it, listed in index order
    int32_t candidates;  // root cells tried
    int64_t evaluations; // board evaluations made by the searches
};

// Tries every candidate cell for `player` and writes the cells that share
// the best score, in index order, into tie_list (size * size entries). The
// board is restored before returning.
root_scores score_root_moves(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                             int32_t player, int32_t* tie_list);

// Which of `count` tied cells r picks, counting from 1:
// trunc(float(count * r)) + 1, at most count.
int32_t pick_tie(int32_t count, float r);

// The computer's move for `player`: a cell index, the centre on an empty
// board, or -1 (no move, an unplayable size, or no memory for the tie list).
// draw is called once when there is a candidate, never otherwise.
int32_t get_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                      int32_t player, unit_draw draw = draw_unit);

} // namespace lanthor
