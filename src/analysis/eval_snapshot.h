// Board evaluation by difference from a scored position.
//
// A leaf of the search differs from a few positions the search keeps coming
// back to by one to four stones, and a stone changes the score of only the
// cells whose lines read it. So the engine scores a position once in full
// (a snapshot: each cell's line readings and point score, and the running
// sums of the evaluation), and scores a leaf from the snapshot and the cells
// in which the two differ.
//
// Why this is exact and not an approximation: the evaluation is a fold over
// the window's cells in index order, T = 0, then per cell either an integer
// step (opponent's stone or a threatened empty cell: plain 32-bit wrapping
// addition) or the own-stone step T = trunc(float(float(T) + 1.5 v)), which
// rounds. Wrapping addition is associative, so a run of integer steps between
// two own stones is one difference of prefix sums, whatever the cells; the
// own-stone steps are replayed one by one, in order, with the same rounding.
// Only the cells whose point score or kind differs are looked at one by one.
//
// A cell's point score can differ between two boards only if one of its
// lines reads a cell where the boards differ. Reading from the cell outwards,
// a line reads its run of the player's stones, the cell after it and, if that
// is empty, the next run and the cell after that; room for five looks at most
// four cells each way. So a cell k steps from a changed cell along a line can
// read it only if k <= 4, or if the k - 1 cells between them are the player's
// stones with at most one empty cell among them. That is the walk the change
// collection makes, outwards from each changed cell along its four lines.
#pragma once

#include <cstdint>

#include "analysis/eval_frame.h"
#include "analysis/line_pack.h"

namespace lanthor {

// A scored position. `packs` and `scores` are indexed by coded cell,
// `steps` and `sums` by window place.
struct eval_snapshot {
    line_pack* packs; // line readings for the cell's side (0 outside the window)
    int32_t* scores;  // point score for the cell's side
    int32_t* steps;   // the integer step of each place (0 for own stones and other values)
    uint32_t* sums;   // sums[k]: the integer steps of places below k, wrapping
    int32_t* own;     // the player's stones in the window, increasing
    int32_t own_count;
    // The fold over the snapshot's position: the running total just before
    // each own stone's step, and the shifts of that total which carry
    // through every later step unchanged (see fold_from in the .cpp).
    int32_t* own_before;
    int32_t* shift_low;
    int32_t* shift_high;
    int32_t total; // the evaluation of the snapshot's position
};

// A cell where the board being scored differs from the snapshot's board,
// with the code the snapshot's board holds there.
struct cell_change {
    int32_t cell;
    uint8_t was;
};

// Work space for one change collection: `slot_of` holds -1 for every window
// cell between uses (clear_change_slots sets it up); `touched` has room for
// one entry per coded cell. Only window cells are touched: the changed cells
// and the cells whose line readings differ.
struct touched_cell {
    int32_t cell;
    line_pack pack;  // its line readings now
    int32_t value;   // score (own stone) or integer step, once known
    uint8_t own;     // the cell holds the player's stone now
    uint8_t changed; // the cell is one of the changes
};

struct change_scratch {
    int32_t* slot_of;
    touched_cell* touched;
};

// Sets `scratch.slot_of` to -1 for every cell of the frame's window, as the
// change collection expects it before its first use.
void clear_change_slots(const eval_frame& frame, change_scratch& scratch);

// Fills `snap` for the position on `coded`. `near[c]` is the number of
// non-zero board cells in the 5 x 5 block around c: a cell with none has
// quiet lines for both sides.
void take_snapshot(const uint8_t* coded, const uint8_t* near, const eval_frame& frame,
                   eval_snapshot& snap);

// The evaluation of the position on `coded`, which differs from the
// snapshot's position exactly in `changes`.
int32_t evaluate_from(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch);

// Moves `snap` to the position on `coded`, which differs from the
// snapshot's position exactly in `changes`.
void advance_snapshot(const uint8_t* coded, const eval_frame& frame, eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch);

// Narrows [low, high] to the shifts d for which the own-stone step from the
// running total `before` with the point score `score` gives its own result
// shifted by d: add_one_and_a_half(before + d, score) equals
// add_one_and_a_half(before, score) + d.
void narrow_to_exact_shifts(int32_t before, int32_t score, int64_t& low, int64_t& high);

} // namespace lanthor
