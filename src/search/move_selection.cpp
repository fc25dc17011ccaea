#include "search/move_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "board/board.h"
#include "search/incremental_search.h"
#include "search/tree_search.h"

namespace lanthor {
namespace {

struct free_deleter {
    void operator()(void* p) const { std::free(p); }
};

// The tie list's bytes, rounded up so that the scratch behind it is aligned
// for anything the incremental search keeps there; 0 when the count does not
// fit in the address space (a 32-bit host with a huge board).
std::size_t tie_list_bytes(int32_t size) {
    const auto entries = static_cast<std::size_t>(cell_count(size));
    if (entries > (std::numeric_limits<std::size_t>::max() - 7U) / sizeof(int32_t)) {
        return 0;
    }
    return (entries * sizeof(int32_t) + 7U) & ~std::size_t{7};
}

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

root_scores score_root_moves_plain(int32_t* board, int32_t size, int32_t x, int32_t y,
                                   int32_t scope, int32_t player, int32_t* tie_list,
                                   int32_t* scores) {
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
        record_root_move(root, tie_list, scores, i, v);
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

root_scores score_root_moves(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                             int32_t player, int32_t* tie_list) {
    const std::size_t scratch_bytes = incremental_scratch_bytes(size, player);
    std::unique_ptr<void, free_deleter> scratch(scratch_bytes > 0 ? std::malloc(scratch_bytes)
                                                                  : nullptr);
    if (!scratch) {
        return score_root_moves_plain(board, size, x, y, scope, player, tie_list);
    }
    return score_root_moves_incremental(board, size, x, y, scope, player, tie_list, scratch.get());
}

int32_t get_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                      int32_t player, unit_draw draw) {
    if (!playable_size(size)) {
        return -1;
    }
    // One allocation: the tie list, with the incremental search's scratch
    // behind it. Where that is refused (or the incremental form does not
    // serve the call) the plain form runs with the tie list alone.
    const std::size_t ties_bytes = tie_list_bytes(size);
    if (ties_bytes == 0) {
        return -1;
    }
    const std::size_t scratch_bytes = incremental_scratch_bytes(size, player);
    std::unique_ptr<void, free_deleter> buffer(
        scratch_bytes > 0 ? std::malloc(ties_bytes + scratch_bytes) : nullptr);
    root_scores root{};
    int32_t* tie_list = nullptr;
    if (buffer) {
        tie_list = static_cast<int32_t*>(buffer.get());
        root = score_root_moves_incremental(board, size, x, y, scope, player, tie_list,
                                            static_cast<unsigned char*>(buffer.get()) + ties_bytes);
    } else {
        buffer.reset(std::malloc(ties_bytes));
        if (!buffer) {
            return -1;
        }
        tie_list = static_cast<int32_t*>(buffer.get());
        root = score_root_moves_plain(board, size, x, y, scope, player, tie_list);
    }
    if (root.ties > 0) {
        return tie_list[pick_tie(root.ties, draw()) - 1];
    }
    if (board_is_empty(board, size)) {
        return (size / 2) * (size + 1);
    }
    return -1;
}

int32_t root_candidate_scores(const int32_t* board, int32_t size, int32_t x, int32_t y,
                              int32_t scope, int32_t player, int32_t* scores) {
    if (!playable_size(size)) {
        return -1;
    }
    const std::size_t ties_bytes = tie_list_bytes(size);
    if (ties_bytes == 0) {
        return -1;
    }
    // As for get_best_move, one allocation: the tie list with the scratch
    // behind it, or else with a copy of the board for the plain form, which
    // tries its stones on the board it is given.
    const auto cells = static_cast<std::size_t>(cell_count(size));
    const std::size_t scratch_bytes = incremental_scratch_bytes(size, player);
    std::unique_ptr<void, free_deleter> buffer(
        scratch_bytes > 0 ? std::malloc(ties_bytes + scratch_bytes) : nullptr);
    const bool incremental = buffer != nullptr;
    if (!incremental) {
        buffer.reset(std::malloc(ties_bytes + cells * sizeof(int32_t)));
        if (!buffer) {
            return -1;
        }
    }
    auto* tie_list = static_cast<int32_t*>(buffer.get());
    unsigned char* rest = static_cast<unsigned char*>(buffer.get()) + ties_bytes;
    std::fill(scores, scores + cells, int32_min);
    root_scores root{};
    if (incremental) {
        root =
            score_root_moves_incremental(board, size, x, y, scope, player, tie_list, rest, scores);
    } else {
        auto* copy = reinterpret_cast<int32_t*>(rest);
        std::copy(board, board + cells, copy);
        root = score_root_moves_plain(copy, size, x, y, scope, player, tie_list, scores);
    }
    return root.candidates;
}

} // namespace lanthor
