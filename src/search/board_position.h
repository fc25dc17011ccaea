// The host's board as a search position: the exported search and the plain
// move choice place their stones on the host's int32 cells, find candidates
// by looking at the 5 x 5 block around each cell, and score every leaf with
// the full board evaluation. Nothing is kept between calls, so it serves any
// size, player and cell values, and it is what the coded position is checked
// against.
#pragma once

#include <cstdint>

#include "analysis/board_eval.h"
#include "board/board.h"
#include "search/search_tree.h"

namespace lanthor {

// 1 when some cell of the 5 x 5 block around cell index i (i itself
// excluded, on-board cells only) is non-zero, else 0. Size 0 gives 0.
int32_t is_candidate(const int32_t* board, int32_t size, int32_t i);

class board_position {
public:
    using stone_type = int32_t;

    // `board` is changed during the search and restored after it; leaves
    // are scored for `player` over the window of (x, y, scope).
    board_position(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                   int32_t player)
        : board_(board), size_(size), x_(x), y_(y), scope_(scope), player_(player) {}

    stone_type stone_for(bool maximizing) const {
        return maximizing ? player_ : opponent_of(player_);
    }

    // The questions do not depend on the node's level: the board says it all.

    // Every cell the engine counts, size * size wrapping: none when that
    // count is not positive.
    template <typename Level>
    cell_span candidate_span(Level level) const {
        const int32_t cells = cell_count(size_);
        const int32_t last = cells > 0 ? cells - 1 : -1;
        return {candidate_from(0, last, level), last};
    }

    template <typename Level>
    int32_t candidate_from(int32_t from, int32_t last, Level) const {
        while (from <= last &&
               (board_[from] != empty_cell || is_candidate(board_, size_, from) == 0)) {
            ++from;
        }
        return from;
    }

    template <typename Level>
    void place(int32_t cell, stone_type stone, Level) {
        board_[cell] = stone;
    }
    template <typename Level>
    void remove(int32_t cell, Level) {
        board_[cell] = empty_cell;
    }

    template <typename Level>
    int32_t evaluate(Level) {
        ++evaluations_;
        return evaluate_board(board_, size_, x_, y_, scope_, player_);
    }

    int32_t host_index(int32_t cell) const { return cell; }
    int64_t evaluations() const { return evaluations_; }

private:
    int32_t* board_;
    int32_t size_;
    int32_t x_; // window centre and scope, passed through to the leaves
    int32_t y_;
    int32_t scope_;
    int32_t player_;
    int64_t evaluations_ = 0;
};

} // namespace lanthor
