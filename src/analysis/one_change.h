// A leaf one cell away from its snapshot, scored along that cell's lines.
//
// Most leaves of a move choice differ from their snapshot by the one stone
// of the last reply. Only the cells within four steps of it along its four
// lines can read it then (farther cells only through a run of one side's
// stones, whose lines are read after the walk), and each of them
// reads it along one line only: one field of its stored line view changes,
// one table lookup gives the line's new reading, and only a line that reads
// differently costs a point score. The cells are visited in index order,
//
//   row -4   \ . . . | . . . /        the up-left diagonal, the column and
//   ...        \ . . | . . /          the up-right diagonal of each row
//   row -1         \ | /              above, then the row itself, then the
//   row  0   - - - - X - - - -        rows below; at most four cells each
//   row +1         / | \              way, none past the wall
//   ...
//
// so the stops of the fold come out sorted with nothing merged or sorted
// (but the few of the farther cells, put in among them).
#pragma once

#include <cstdint>

#include "analysis/change_walk.h"
#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"

namespace lanthor {

// Whether evaluate_one_change serves `change`: not where the changed cell
// held another value on the snapshot's board.
inline bool one_change_walks(const eval_frame& frame, const cell_change& change) {
    return side_of(change.was, frame) != no_side;
}

// The evaluation of the position on `coded`, which differs from the
// snapshot's position in the one cell of `change` (a cell of `snap.safe` on
// a whole-board window, one that one_change_walks serves); its stops go to
// `stops` (room for one a coded cell).
int32_t evaluate_one_change(const uint8_t* coded, const eval_frame& frame,
                            const eval_snapshot& snap, const cell_change& change,
                            touched_cell* stops);

// evaluate_from, with the one-stone leaf that evaluate_one_change serves
// sent to it first: nearly every leaf of a move choice is one, and this way
// it pays for none of the registers the other paths keep.
int32_t evaluate_leaf(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch);

} // namespace lanthor
