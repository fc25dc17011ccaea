// The move choice on the coded board, scoring leaves by difference.
//
// It runs the loops of search_tree.h on coded_position, so it visits the same
// nodes in the same order with the same shared bounds as the plain form on
// the host's board, and scores every leaf exactly as the board evaluation
// does; only the work per node and per leaf is less. The host's board is
// only read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/root_scores.h"

namespace lanthor {

// The scratch bytes the incremental move choice needs beside the tie list,
// or 0 when it does not serve the call (a player other than 1 or 2, or a
// board beyond the coded board's largest edge): the plain form serves those.
std::size_t incremental_scratch_bytes(int32_t size, int32_t player);

// score_root_moves_plain's results, with `scratch` of
// incremental_scratch_bytes(size, player) bytes, aligned for int32. When
// `scores` is not null it receives every root candidate's score at the
// candidate's index (room for size * size entries).
root_scores score_root_moves_incremental(const int32_t* board, int32_t size, int32_t x, int32_t y,
                                         int32_t scope, int32_t player, int32_t* tie_list,
                                         void* scratch, int32_t* scores = nullptr);

} // namespace lanthor
