#include "search/tree_search.h"

#include <algorithm>

#include "analysis/board_eval.h"
#include "board/board.h"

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
            if (on_board(size, nc, nr) && cell_at(board, size, nc, nr) != empty_cell) {
                return 1;
            }
        }
    }
    return 0;
}

int32_t search_node(search_position& pos, int32_t depth, bool maximizing) {
    if (depth >= leaf_depth) {
        ++pos.evaluations;
        return evaluate_board(pos.board, pos.size, pos.x, pos.y, pos.scope, pos.player);
    }
    const int32_t stone = maximizing ? pos.player : opponent_of(pos.player);
    int32_t best = maximizing ? -score_bound : score_bound;
    const int32_t cells = cell_count(pos.size);
    for (int32_t i = 0; i < cells; ++i) {
        if (pos.board[i] != empty_cell || is_candidate(pos.board, pos.size, i) == 0) {
            continue;
        }
        pos.board[i] = stone;
        const int32_t v = search_node(pos, wrap_add(depth, 1), !maximizing);
        pos.board[i] = empty_cell;
        // The bounds are the shared cells, not copies: once beta <= alpha has
        // held it holds for the rest of the move selection.
        if (maximizing) {
            best = std::max(best, v);
            *pos.alpha = std::max(*pos.alpha, best);
        } else {
            best = std::min(best, v);
            *pos.beta = std::min(*pos.beta, best);
        }
        if (*pos.beta <= *pos.alpha) {
            break;
        }
    }
    return best;
}

int32_t search(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t depth,
               int32_t& alpha, int32_t& beta, bool maximizing, int32_t player) {
    search_position pos{board, size, x, y, scope, player, &alpha, &beta};
    return search_node(pos, depth, maximizing);
}

} // namespace lanthor
