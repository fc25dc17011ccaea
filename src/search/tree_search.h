// The candidate test and the three-ply search below a move.
#pragma once

#include <cstdint>

namespace lanthor {

// 1 when some cell of the 5 x 5 block around cell index i (i itself
// excluded, on-board cells only) is non-zero, else 0. Size 0 gives 0.
int32_t is_candidate(const int32_t* board, int32_t size, int32_t i);

// What every node of one move selection shares. alpha and beta point at the
// two bound cells of the move selection: nodes update them in place and
// nothing restores them, so they carry over from one root move to the next.
struct search_position {
    int32_t* board;
    int32_t size;
    int32_t x; // window centre and scope, passed through to the leaves
    int32_t y;
    int32_t scope;
    int32_t player; // leaves are scored for this player
    int32_t* alpha;
    int32_t* beta;
    int64_t evaluations = 0; // leaves scored so far, for tests and benchmarks
};

// The score of the node at `depth` (a leaf from depth 4 on): a maximising
// node tries the player's stones, a minimising one the opponent's. The board
// is changed in place and restored before returning.
int32_t search_node(search_position& pos, int32_t depth, bool maximizing);

// The same with every argument spelled out.
int32_t search(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t depth,
               int32_t& alpha, int32_t& beta, bool maximizing, int32_t player);

} // namespace lanthor
