#include "search/move_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "board/board.h"
#include "board/coded_board.h"
#include "search/board_position.h"
#include "search/incremental_search.h"
#include "search/search_tree.h"

namespace lanthor {
namespace {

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

// Whether cells [from, to) are empty, a cell at a time: where a stone comes
// early, the first of them finds it soonest.
bool cells_are_empty(const int32_t* board, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        if (board[i] != empty_cell) {
            return false;
        }
    }
    return true;
}

// The first cells one by one, as a crowded board has a stone among them;
// then blocks of host_block cells in the encoder's wide test, which on a
// large board with its stones in the middle reads the empty rows above them
// at a fraction of a cell's test each; the rest one by one.
constexpr int32_t first_cells_alone = 32;

bool board_is_empty(const int32_t* board, int32_t size) {
    const int32_t cells = cell_count(size);
    // The blocks start where the host's cells are aligned as a block read
    // takes them: a host's allocator may align its board by 8 bytes or 4.
    const auto past = reinterpret_cast<std::uintptr_t>(board + first_cells_alone) %
                      host_block_align / sizeof(int32_t);
    const auto to_aligned = static_cast<int32_t>((host_block_align / sizeof(int32_t) - past) %
                                                 (host_block_align / sizeof(int32_t)));
    const int32_t alone = std::min(cells, first_cells_alone + to_aligned);
    if (!cells_are_empty(board, 0, alone)) {
        return false;
    }
    int32_t from = alone;
    for (; cells - from >= host_block; from += host_block) {
        if (!host_block_is_empty(board + from)) {
            return false;
        }
    }
    return cells_are_empty(board, from, cells);
}

} // namespace

void move_memory::free_deleter::operator()(void* p) const {
    std::free(p);
}

move_memory::move_memory(const int32_t* board, int32_t* writable, int32_t size, int32_t player) {
    const std::size_t ties_bytes = playable_size(size) ? tie_list_bytes(size) : 0;
    if (ties_bytes == 0) {
        return;
    }
    const std::size_t scratch_bytes = incremental_scratch_bytes(size, player);
    if (scratch_bytes > 0) {
        block_.reset(std::malloc(ties_bytes + scratch_bytes));
    }
    const auto cells = static_cast<std::size_t>(cell_count(size));
    if (block_) {
        scratch_ = static_cast<unsigned char*>(block_.get()) + ties_bytes;
    } else if (writable != nullptr) {
        block_.reset(std::malloc(ties_bytes));
        plain_board_ = writable;
    } else if (cells <= (std::numeric_limits<std::size_t>::max() - ties_bytes) / sizeof(int32_t)) {
        // The sum must not wrap: on a 32-bit host the tie list and the copy
        // of a large board together can pass the address space.
        block_.reset(std::malloc(ties_bytes + cells * sizeof(int32_t)));
        if (block_) {
            plain_board_ =
                reinterpret_cast<int32_t*>(static_cast<unsigned char*>(block_.get()) + ties_bytes);
            std::copy(board, board + cells, plain_board_);
        }
    }
    tie_list_ = static_cast<int32_t*>(block_.get());
}

root_scores score_root_moves_plain(int32_t* board, int32_t size, int32_t x, int32_t y,
                                   int32_t scope, int32_t player, int32_t* tie_list,
                                   int32_t* scores) {
    board_position pos(board, size, x, y, scope, player);
    return search_root(pos, tie_list, scores);
}

root_scores score_root_moves(const int32_t* board, int32_t size, int32_t x, int32_t y,
                             int32_t scope, int32_t player, const move_memory& memory,
                             int32_t* scores) {
    if (memory.scratch() != nullptr) {
        return score_root_moves_incremental(board, size, x, y, scope, player, memory.tie_list(),
                                            memory.scratch(), scores);
    }
    return score_root_moves_plain(memory.plain_board(), size, x, y, scope, player,
                                  memory.tie_list(), scores);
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
    // An empty board has no candidate: its answer needs no working memory.
    if (playable_size(size) && board_is_empty(board, size)) {
        return (size / 2) * (size + 1);
    }
    const move_memory memory(board, board, size, player);
    if (!memory.granted()) {
        return -1;
    }
    const root_scores root = score_root_moves(board, size, x, y, scope, player, memory);
    if (root.ties > 0) {
        return memory.tie_list()[pick_tie(root.ties, draw()) - 1];
    }
    return -1; // stones, but no empty cell near them: a full board
}

int32_t root_candidate_scores(const int32_t* board, int32_t size, int32_t x, int32_t y,
                              int32_t scope, int32_t player, int32_t* scores) {
    if (playable_size(size) && board_is_empty(board, size)) {
        std::fill(scores, scores + cell_count(size), int32_min);
        return 0;
    }
    // The board is the host's to keep: the plain form gets a copy.
    const move_memory memory(board, nullptr, size, player);
    if (!memory.granted()) {
        return -1;
    }
    std::fill(scores, scores + cell_count(size), int32_min);
    return score_root_moves(board, size, x, y, scope, player, memory, scores).candidates;
}

} // namespace lanthor
