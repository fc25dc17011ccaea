// The search below a move on the host's board, as the library exports it.
#pragma once

#include <cstdint>

namespace lanthor {

// The score of the node at `depth` on `board` (a leaf from depth 4 on),
// maximising for `player` or minimising: the loop of search_tree.h on the
// host's board. alpha and beta are the caller's bound cells, updated in place
// and not restored; the board is changed during the search and restored.
int32_t search(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t depth,
               int32_t& alpha, int32_t& beta, bool maximizing, int32_t player);

} // namespace lanthor
