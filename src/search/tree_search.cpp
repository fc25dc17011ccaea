/*
 * Wraps the host's raw board and arguments in a board_position, then passes the caller's alpha and
 * beta by reference to search_node.
 */
#include "search/tree_search.h"

#include "search/board_position.h"
#include "search/search_tree.h"

namespace lanthor {

int32_t search(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t depth,
               int32_t& alpha, int32_t& beta, bool maximizing, int32_t player) {
    board_position pos(board, size, x, y, scope, player);
    return search_node(pos, depth, maximizing, alpha, beta);
}

} // namespace lanthor
