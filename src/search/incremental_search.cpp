/*
 * Sizes the working memory and runs the shared root search on a coded position built in it, so the
 * scratch must match the size the first function gives.
 */
#include "search/incremental_search.h"

#include "board/coded_board.h"
#include "board/constants.h"
#include "search/coded_position.h"
#include "search/search_tree.h"

namespace lanthor {

std::size_t incremental_scratch_bytes(int32_t size, int32_t player) {
    // The range is tested first, so scratch_bytes is asked only about edges from 1 to
    // max_coded_size.
    const bool serves =
        (player == first_player || player == second_player) && size >= 1 && size <= max_coded_size;
    return serves ? coded_position::scratch_bytes(size) : 0;
}

root_scores score_root_moves_incremental(const int32_t* board, int32_t size, int32_t x, int32_t y,
                                         int32_t scope, int32_t player, int32_t* tie_list,
                                         void* scratch, int32_t* scores) {
    coded_position pos(board, size, x, y, scope, player, scratch);
    return search_root(pos, tie_list, scores);
}

} // namespace lanthor
