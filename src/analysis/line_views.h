// The line views of a box of cells, taken in one pass.
//
// A snapshot keeps, for the cells near the root's stones, the four line
// views of each (line_view, direction d in bits 16d to 16d + 15), so that a
// leaf one stone away reads a line cell's view with one field changed
// instead of eight cells. Taking them cell by cell and line by line costs
// as much as the leaves save; so the box is read row by row, a stretch of
// columns at a time, and every field of every view comes out of straight
// loops over small arrays that the compiler makes wide.
#pragma once

#include <cstdint>

#include "analysis/eval_frame.h"

namespace lanthor {

// Writes views[c] for every cell c of `box` (board cells, within the board):
// the four line views of c for its side for `player` (code_first or
// code_second: the player's own stones read as the player, empty cells and
// the opponent's stones as the opponent), and 0 for a cell of another
// value. `coded` is read up to room_needed cells beyond the box, which the
// wall allows; views[] of cells up to room_needed beyond the box (board or
// wall) may be written too, with values no reader may rely on. `stones`, a
// box that holds every stone within room_needed of `box`, narrows the
// search for them.
void fill_line_views(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                     const view_box& box, uint64_t* views, const view_box& stones = every_cell);

// The two ways fill_line_views chooses between, as it does, for the tests:
// from the stones, each added to the views of the cells that read it (a
// view that reads no stone holds only the wall's part), which costs by the
// stones; and by stretches of columns, every field read from the rows
// around, which costs by the cells.
void fill_line_views_from_stones(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                                 const view_box& box, uint64_t* views,
                                 const view_box& stones = every_cell);
void fill_line_views_by_stretches(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                                  const view_box& box, uint64_t* views);

} // namespace lanthor
