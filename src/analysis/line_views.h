// The line views of a box of cells, taken in one pass.
//
// A snapshot keeps, for the cells near the root's stones, the four line
// views of each (line_view, direction d in bits 16d to 16d + 15), so that a
// leaf one stone away reads a line cell's view with one field changed
// instead of eight cells. Taking them cell by cell and line by line costs
// as much as the leaves save. But most of those cells read few stones, or
// none: so every view starts as what the wall alone makes it (nothing, away
// from the board's edges), and each stone puts its state into the 32 views
// that read it, which costs by the stones rather than by the cells.
#pragma once

#include <cstdint>

#include "analysis/eval_frame.h"

namespace lanthor {

// A cell's four views in one word: direction d in bits 16d to 16d + 15. In
// a view, the cell k steps ahead along the line (1 to 4) in bits 2(k - 1)
// and 2(k - 1) + 1, the cell k steps behind it the same in the high byte.
inline constexpr int32_t view_bits = 16;
inline constexpr uint32_t half_view_bits = 8;

constexpr uint32_t field_ahead(int32_t k) {
    return static_cast<uint32_t>(2 * (k - 1));
}
constexpr uint32_t field_behind(int32_t k) {
    return half_view_bits + field_ahead(k);
}
// The view along direction d of the four in `views`.
constexpr uint32_t view_along(uint64_t views, int32_t d) {
    return static_cast<uint16_t>(views >> (view_bits * d));
}

// The low bit of every cell's field of four views.
inline constexpr uint64_t view_cell_low_bits = 0x5555555555555555U;

// Views with the two players' stones trading states (states 1 and 2 differ
// in their two bits, 0 and 3 do not, so turning both bits of each cell
// whose bits differ trades the first two).
constexpr uint64_t with_sides_traded(uint64_t views) {
    return views ^ ((views ^ views >> 1) & view_cell_low_bits) * 3;
}

// Whether some half of the four views holds three or more cells that are
// not empty, as every half a run past four reads through does: all eight
// halves counted at once.
constexpr bool some_half_nearly_full(uint64_t views) {
    constexpr uint64_t pair_fields = 0x3333333333333333U;
    constexpr uint64_t nibble_fields = 0x0f0f0f0f0f0f0f0fU;
    constexpr uint64_t three_up = 0x0505050505050505U; // 3 + 5 sets bit 3 of a half
    constexpr uint64_t bit_three = 0x0808080808080808U;
    const uint64_t filled = (views | views >> 1) & view_cell_low_bits;
    const uint64_t pairs = (filled & pair_fields) + ((filled >> 2) & pair_fields);
    const uint64_t halves = (pairs & nibble_fields) + ((pairs >> 4) & nibble_fields);
    return ((halves + three_up) & bit_three) != 0;
}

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

} // namespace lanthor
