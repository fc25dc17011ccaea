/*
 * Neighbourhood test that board_position::candidate_from runs on empty cells to choose which ones
 * the search tries.
 */
#include "search/board_position.h"

namespace lanthor {

int32_t is_candidate(const int32_t* board, int32_t size, int32_t i) {
    if (size == 0) {
        return 0;
    }
    const int32_t c = wrap_mod(i, size);
    const int32_t r = wrap_div(i, size);
    for (int32_t dr = -candidate_reach; dr <= candidate_reach; ++dr) {
        for (int32_t dc = -candidate_reach; dc <= candidate_reach; ++dc) {
            if (dr == 0 && dc == 0) {
                continue;
            }
            const int32_t nc = wrap_add(c, dc);
            const int32_t nr = wrap_add(r, dr);
            // For i = 0 the block starts at column -2, row -2, so on_board has to reject it before
            // cell_at reads.
            if (on_board(size, nc, nr) && cell_at(board, size, nc, nr) != empty_cell) {
                return 1;
            }
        }
    }
    return 0;
}

} // namespace lanthor
