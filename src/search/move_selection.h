// Choosing the computer's move.
#pragma once

#include <cstdint>

#include "search/random_source.h"
#include "search/root_scores.h"

namespace lanthor {

// A source of reals m * 2^-24, m in [0, 2^24), drawn once per move choice.
using unit_draw = float (*)();

// Tries every candidate cell for `player` and writes the cells that share
// the best score, in index order, into tie_list (size * size entries). The
// board is restored before returning. This form places the stones on the
// host's board and scores every leaf in full: it serves every input, and is
// the yardstick the incremental form is measured and checked against. When
// `scores` is not null it receives every root candidate's score at the
// candidate's index; other cells are not written.
root_scores score_root_moves_plain(int32_t* board, int32_t size, int32_t x, int32_t y,
                                   int32_t scope, int32_t player, int32_t* tie_list,
                                   int32_t* scores = nullptr);

// The same results, by the incremental form where it serves the call (with
// scratch memory of its own) and by the plain form elsewhere.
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

// Every root candidate's score of the move choice with these arguments, at
// its index in `scores` (size * size cells), and int32_min in every other
// cell. Returns the number of candidates, or -1 (and writes nothing) for an
// unplayable size or when no working memory could be had. The board is only
// read; nothing is drawn.
int32_t root_candidate_scores(const int32_t* board, int32_t size, int32_t x, int32_t y,
                              int32_t scope, int32_t player, int32_t* scores);

} // namespace lanthor
