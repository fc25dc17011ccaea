// Which cells a change reaches: the walk from the cells where two boards
// differ to the cells whose line readings differ.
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

// A cell where the board being scored differs from the board the readings
// were taken on, with the code that board holds there.
struct cell_change {
    int32_t cell;
    uint8_t was;
};

// The code at `cell` of the board before `changes`, from `coded`, the board
// after them.
inline uint8_t code_before(const uint8_t* coded, int32_t cell, const cell_change* changes,
                           int32_t change_count) {
    for (int32_t i = 0; i < change_count; ++i) {
        if (changes[i].cell == cell) {
            return changes[i].was;
        }
    }
    return coded[cell];
}

// A cell the collection found: a changed cell of the window, or a window
// cell whose line readings differ.
struct touched_cell {
    int32_t cell;
    line_pack pack;  // its line readings now
    int32_t value;   // score (own stone) or integer step, once known
    uint8_t own;     // the cell holds the player's stone now
    uint8_t changed; // the cell is one of the changes
};

// Work space for one change collection: `slot_of`, by coded cell, holds -1
// for every window cell between uses (clear_change_slots sets it up), and
// the touched cell's index in `touched` during one; `touched` has room for
// one entry per coded cell. Only window cells are touched.
struct change_scratch {
    int32_t* slot_of;
    touched_cell* touched;
};

// Sets `scratch.slot_of` to -1 for every cell of the frame's window, as the
// change collection expects it before its first use.
void clear_change_slots(const eval_frame& frame, change_scratch& scratch);

// Collects into `scratch.touched` the changed window cells of `changes`, all
// four lines read again, and the window cells whose line readings on
// `coded` differ from `packs` (the readings on the board before the changes,
// by coded cell), each with its readings now; returns how many. `value` and
// `own` are left for the caller, who also sets `slot_of` back to -1 for
// every touched cell.
int32_t collect_changes(const uint8_t* coded, const eval_frame& frame, const line_pack* packs,
                        const cell_change* changes, int32_t change_count, change_scratch& scratch);

// As collect_changes for one change on a whole-board window, with the line
// views of the board before it: `views[c]` holds, for every cell c within
// four steps of the change along its lines that is neither a wall nor of
// another value, c's four line_view for its side (direction d in bits 16d
// to 16d + 15).
int32_t collect_one_change(const uint8_t* coded, const eval_frame& frame, const line_pack* packs,
                           const uint64_t* views, const cell_change& change,
                           change_scratch& scratch);

// The most changes collect_viewed_changes takes: as many as a leaf is away
// from the root snapshot.
inline constexpr int32_t most_viewed_changes = 4;

// What collect_viewed_changes gives where a change lies outside the box it
// may walk from views in.
inline constexpr int32_t not_viewed = -1;

// As collect_changes on a whole-board window, with the line views of the
// board before the changes (`views`, as for collect_one_change) for every
// cell within four steps along its lines of a cell of `safe` (board
// coordinates). Each change turns one field of one view of each such cell,
// and each line is read on its own: a cell on the lines of two changes
// along different lines has two lines read, and one entry; a line through
// several changes within four cells has all their fields turned and is read
// once. Only the cells whose readings differ are collected. At most
// most_viewed_changes changes; where one lies outside `safe`, nothing is
// collected and the answer is not_viewed.
int32_t collect_viewed_changes(const uint8_t* coded, const eval_frame& frame,
                               const line_pack* packs, const uint64_t* views, const view_box& safe,
                               const cell_change* changes, int32_t change_count,
                               change_scratch& scratch);

} // namespace lanthor
