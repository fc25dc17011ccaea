// Choosing the computer's move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/random_source.h"
#include "search/root_scores.h"

namespace lanthor {

// A source of reals m * 2^-24, m in [0, 2^24), drawn once per move choice.
using unit_draw = float (*)();

// Tries every candidate cell for `player` and writes the cells that share
// the best score, in index order, into tie_list (size * size entries). The
// board is restored before returning. This form places the stones on the
// host's board and scores every leaf in full: it serves every input, and is
// the yardstick the incremental form is measured and checked against. When
// `scores` is not null it receives every root candidate's score at the
// candidate's index; other cells are not written.
root_scores score_root_moves_plain(int32_t* board, int32_t size, int32_t x, int32_t y,
                                   int32_t scope, int32_t player, int32_t* tie_list,
                                   int32_t* scores = nullptr);

// The working memory of one move choice, in one allocation: the tie list
// (size * size entries) with the incremental form's scratch behind it. Where
// that form does not serve the call or the allocation is refused, the tie
// list alone for the plain form, which tries its stones on the caller's board
// and restores it; or, when the caller's board may not be written, the tie
// list and a copy of the board for it to try them on. Nothing when even that
// is refused, or for a size the entry points refuse.
class move_memory {
public:
    // `writable` is the caller's board when the plain form may write it
    // (then equal to `board`), or null when it may not.
    move_memory(const int32_t* board, int32_t* writable, int32_t size, int32_t player);

    bool granted() const { return tie_list_ != nullptr; }
    int32_t* tie_list() const { return tie_list_; }
    // The incremental form's scratch, or null: the plain form serves.
    void* scratch() const { return scratch_; }
    // The board the plain form tries its stones on: the caller's or the copy.
    int32_t* plain_board() const { return plain_board_; }

private:
    struct free_deleter {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, free_deleter> block_;
    int32_t* tie_list_ = nullptr;
    void* scratch_ = nullptr;
    int32_t* plain_board_ = nullptr;
};

// The root scores of the move choice with these arguments, in `memory`'s tie
// list (and at the candidates' indexes in `scores` when that is not null):
// by the incremental form when `memory` holds its scratch, by the plain form
// on memory.plain_board() otherwise; the results are the same. `board` is
// the board `memory` was made for, and `memory` must be granted.
root_scores score_root_moves(const int32_t* board, int32_t size, int32_t x, int32_t y,
                             int32_t scope, int32_t player, const move_memory& memory,
                             int32_t* scores = nullptr);

// Which of `count` tied cells r picks, counting from 1:
// trunc(float(count * r)) + 1, at most count.
int32_t pick_tie(int32_t count, float r);

// The computer's move for `player`: a cell index, the centre on an empty
// board, or -1 (no move, an unplayable size, or no memory for the tie list).
// draw is called once when there is a candidate, never otherwise.
int32_t get_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                      int32_t player, unit_draw draw = draw_unit);

// Every root candidate's score of the move choice with these arguments, at
// its index in `scores` (size * size cells), and int32_min in every other
// cell. Returns the number of candidates, or -1 (and writes nothing) for an
// unplayable size or when no working memory could be had. The board is only
// read; nothing is drawn.
int32_t root_candidate_scores(const int32_t* board, int32_t size, int32_t x, int32_t y,
                              int32_t scope, int32_t player, int32_t* scores);

} // namespace lanthor
