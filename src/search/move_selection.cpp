#include "search/move_selection.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "boundary/board.h"
#include "search/tree_search.h"

namespace lanthor {
namespace {

struct free_deleter {
    void operator()(int32_t* p) const { std::free(p); }
};

bool board_is_empty(const int32_t* board, int32_t size) {
    const int32_t cells = cell_count(size);
    for (int32_t i = 0; i < cells; ++i) {
        if (board[i] != empty_cell) {
            return false;
        }
    }
    return true;
}

} // namespace

root_scores score_root_moves(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                             int32_t player, int32_t* tie_list) {
    // One pair of bounds for the whole move choice, shared by every search.
    int32_t alpha = -score_bound;
    int32_t beta = score_bound;
    search_position pos{board, size, x, y, scope, player, &alpha, &beta};
    root_scores root{-score_bound, 0, 0, 0};

    const int32_t cells = cell_count(size);
    for (int32_t i = 0; i < cells; ++i) {
        if (board[i] != empty_cell || is_candidate(board, size, i) == 0) {
            continue;
        }
        board[i] = player;
        const int32_t v = search_node(pos, 1, false);
        board[i] = empty_cell;
        ++root.candidates;
        if (v > root.best) {
            root.best = v;
            root.ties = 0;
        }
        if (v == root.best) {
            tie_list[root.ties++] = i;
        }
    }
    root.evaluations = pos.evaluations;
    return root;
}

int32_t pick_tie(int32_t count, float r) {
    // count * r is formed exactly (the count's 31 bits times the 24 bits of
    // r's significand fit in 64) and rounded to single precision once: with
    // count 11 and r just below 9/11 the product 8.99999994 rounds to 9.0, so
    // the pick is the 10th cell, not the 9th.
    int exponent = 0;
    const float fraction = std::frexp(r, &exponent); // r = fraction * 2^exponent
    const auto significand = static_cast<int64_t>(std::ldexp(fraction, 24));
    const float product =
        std::ldexp(static_cast<float>(static_cast<int64_t>(count) * significand), exponent - 24);
    const int32_t k = static_cast<int32_t>(product) + 1;
    return k > count ? count : k;
}

int32_t get_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                      int32_t player, unit_draw draw) {
    if (!playable_size(size)) {
        return -1;
    }
    const auto entries = static_cast<std::size_t>(cell_count(size));
    std::unique_ptr<int32_t, free_deleter> tie_list(
        static_cast<int32_t*>(std::malloc(entries * sizeof(int32_t))));
    if (!tie_list) {
        return -1;
    }
    const root_scores root = score_root_moves(board, size, x, y, scope, player, tie_list.get());
    if (root.ties > 0) {
        return tie_list.get()[pick_tie(root.ties, draw()) - 1];
    }
    if (board_is_empty(board, size)) {
        return (size / 2) * (size + 1);
    }
    return -1;
}

} // namespace lanthor
