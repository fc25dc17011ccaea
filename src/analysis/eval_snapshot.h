// Board evaluation by difference from a scored position.
//
// A leaf of the search differs from a few positions the search keeps coming
// back to by one to four stones, and a stone changes the score of only the
// cells whose lines read it. So the engine scores a position once in full
// (a snapshot: each cell's line readings and point score, and the running
// sums of the evaluation), and scores a leaf from the snapshot and the cells
// in which the two differ.
//
// Three pieces make that up: the frame the evaluations of one move choice
// share (eval_frame.h), the walk that finds the cells a change reaches
// (change_walk.h), and the fold that replays the evaluation from the
// snapshot exactly, bit for bit as the board evaluation rounds
// (exact_fold.h). This file holds the snapshot and puts the three together.
#pragma once

#include <cstdint>

#include "analysis/change_walk.h"
#include "analysis/eval_frame.h"
#include "analysis/line_pack.h"
#include "board/constants.h"
#include "board/wasm_inline.h"
#include "board/wrapping.h"

namespace lanthor {

// A scored position. `packs` and `scores` are indexed by coded cell,
// `steps` and `sums` by window place. On a whole-board window they hold only
// the cells of `reached` (and `sums` the places one past each, 0 and the
// window's size as well): outside it every cell is empty with no stone in
// its 5 x 5 block, and its steps come in sums of whole stretches.
struct eval_snapshot {
    line_pack* packs; // line readings for the cell's side (0 outside the window)
    int32_t* scores;  // point score for the cell's side
    int32_t* steps;   // the integer step of each place (0 for own stones and other values)
    uint32_t* sums;   // sums[k]: the integer steps of places below k, wrapping
    int32_t* own;     // the player's stones in the window, increasing
    int32_t own_count;
    // The fold over the snapshot's position: the running total just before
    // each own stone's step, and the shifts of that total which carry
    // through every later step unchanged (see exact_fold.h).
    int32_t* own_before;
    int32_t* shift_low;
    int32_t* shift_high;
    int32_t total; // the evaluation of the snapshot's position
    // On a whole-board window, the line views (line_view, direction d in
    // bits 16d to 16d + 15) of every cell with a side in `viewed`, so that a
    // leaf one stone away from the snapshot reads each line cell's view from
    // here with one field changed. A change at a cell of `safe` has every
    // cell it reaches along its lines in `viewed` (or in the wall). `views`
    // is indexed by coded cell; null, or `safe` empty, where none are kept.
    uint64_t* views;
    view_box viewed;
    view_box safe;
    // The board cells the snapshot keeps one by one (see above): the whole
    // board, or on a whole-board window the box it was taken for.
    view_box reached;
};

// The step a cell that is not the player's stone adds to the evaluation:
// minus the score of an opponent's stone, minus twice that of an empty cell
// the opponent threatens, nothing for anything else.
inline int32_t integer_step(uint8_t code, int32_t score, uint8_t opponent) {
    if (code == opponent) {
        return wrap_sub(0, score);
    }
    if (code == code_empty && score > empty_threat_threshold) {
        return wrap_sub(0, wrap_mul(empty_threat_weight, score));
    }
    return 0;
}

// The cells with a stone in their 5 x 5 block: the smallest box that holds
// them all, and how many of them are empty.
struct near_cells {
    view_box box;
    int32_t candidates;
};

// Fills `snap` for the position on `coded`. `near[c]` is the number of
// non-zero board cells in the 5 x 5 block around c: a cell with none has
// quiet lines for both sides. `reached` (board coordinates, clipped to the
// board) holds every cell that a later change, or a cell whose readings it
// alters, may be: the non-empty cells widened by at least candidate_reach,
// and every changed cell given to evaluate_from or advance_snapshot with
// the reach of its lines; outside it the snapshot keeps no cell. `seen`,
// where the caller has it at hand, is the cells near a stone; else they are
// looked for over `reached`. `quiet_taken`: the frame was made for
// `reached` with this snapshot's quiet entries (make_eval_frame), so that
// a whole-board snapshot need only score the cells near a stone.
void take_snapshot(const uint8_t* coded, const uint8_t* near, const eval_frame& frame,
                   eval_snapshot& snap, const view_box& reached = every_cell,
                   const near_cells* seen = nullptr, bool quiet_taken = false);

// Where make_eval_frame is to write the quiet entries of `snap`.
inline quiet_entries quiet_entries_of(const eval_snapshot& snap) {
    return {snap.packs, snap.scores, snap.steps};
}

// The evaluation of the position on `coded`, which differs from the
// snapshot's position exactly in `changes`. Kept apart in WebAssembly from
// evaluate_leaf, whose one-stone path is the hot one (board/wasm_inline.h).
LANTHOR_WASM_APART int32_t evaluate_from(const uint8_t* coded, const eval_frame& frame,
                                         const eval_snapshot& snap, const cell_change* changes,
                                         int32_t change_count, change_scratch& scratch);

// Moves `snap` to the position on `coded`, which differs from the
// snapshot's position exactly in `changes`.
void advance_snapshot(const uint8_t* coded, const eval_frame& frame, eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch);

} // namespace lanthor
