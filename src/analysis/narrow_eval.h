// A leaf scored directly on a narrow window.
//
// A small scope makes the evaluation read at most the 3 x 3 block around the
// window centre, so a leaf needs no walk from its changes: which window
// cells' lines can read a changed cell is geometry. A change reaches a cell
// along one of its four lines within four steps, or further only through a
// run of the cell's side's stones with at most one empty cell (the rule at
// the top of change_walk.h); so a table by the change's offset from the
// block gives the lines to read again, and the few far runs are checked
// cell by cell. The fold over at most nine cells is then replayed in full,
// in index order, as the board evaluation adds them.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/change_walk.h"
#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"
#include "board/constants.h"

namespace lanthor {

// The edge of the largest narrow window.
inline constexpr int32_t narrow_edge = 2 * narrow_window_reach + 1;

// A frame's window as a block of coded cells: `width` x `height` cells from
// coded column `x0` and row `y0`, at most narrow_edge each way, the first
// of them `first`. `block` is false when the window is no such block (a
// whole board larger than one), which the direct path does not serve; an
// empty window (a centre off the board) is a block of no cells.
struct narrow_window {
    int32_t x0;
    int32_t y0;
    int32_t width;
    int32_t height;
    int32_t first;
    // Four bits for each cell of the block, at 4 (narrow_edge * gy + gx)
    // for the cell gx columns and gy rows from the first: one a line.
    uint64_t lines_present;
    // By grid bit: the cell's offset from `first` and its window place.
    std::array<int32_t, narrow_edge * narrow_edge> offset;
    std::array<int32_t, narrow_edge * narrow_edge> place;
    std::array<int32_t, 4> steps; // the layout's, read once a line here
    std::array<uint8_t, 5> side;  // by code: side_of, one lookup a cell
    bool block;
};

// The offsets from the block's first cell at which a change lies within
// room_needed steps of some cell of a full block: a box of this edge,
// starting room_needed before the block.
inline constexpr int32_t narrow_box_edge = narrow_edge + 2 * room_needed;

// By offset in that box, row by row: the lines of the block's cells that a
// change there reaches (bit 4 (narrow_edge * gy + gx) + direction), and
// from bit narrow_far_shift on the directions along which it may reach a
// farther block cell through a run.
inline constexpr uint32_t narrow_far_shift = 4 * narrow_edge * narrow_edge;
extern const std::array<uint64_t, narrow_box_edge * narrow_box_edge> narrow_reach;

// Whether a change at `cell` alone leaves the leaf's evaluation the
// snapshot's: it lies within the box and reaches no line of the window's
// cells, near or through a run. Inline: most narrow leaves are one such
// change, and need no more than this.
inline bool narrow_untouched(const eval_frame& frame, const narrow_window& window, int32_t cell) {
    const int32_t stride = frame.layout.stride;
    const int32_t row = cell / stride;
    const auto bx = static_cast<uint32_t>(cell - row * stride - window.x0 + room_needed);
    const auto by = static_cast<uint32_t>(row - window.y0 + room_needed);
    constexpr auto edge = static_cast<uint32_t>(narrow_box_edge);
    if (bx >= edge || by >= edge) {
        return false; // a change outside the box: evaluate_narrow looks along its lines
    }
    constexpr uint64_t far = uint64_t{0xf} << narrow_far_shift;
    return (narrow_reach[by * edge + bx] & (window.lines_present | far)) == 0;
}

// Describes the frame's window in `window`, once per move choice. Where
// the window is no block, only `block` is written (false): a whole board
// pays one store for it.
void describe_narrow_window(const eval_frame& frame, narrow_window& window);

// The evaluation of the position on `coded`, which differs from the
// snapshot's position exactly in `changes`, for a frame whose window
// `window` describes (window.block). Reads only; allocates nothing.
int32_t evaluate_narrow(const uint8_t* coded, const eval_frame& frame, const narrow_window& window,
                        const eval_snapshot& snap, const cell_change* changes,
                        int32_t change_count);

} // namespace lanthor
