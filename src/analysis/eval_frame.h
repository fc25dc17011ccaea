// The frame of one move choice: what every evaluation during it shares.
//
// A move choice scores many leaves for one player over one window (the cells
// the board evaluation visits: the whole board, or the narrow block around
// the window centre). The frame holds that window as coded cells in index
// order, each coded cell's place in it, the centre bonus of its cells and the
// player's and opponent's codes, so that no evaluation works any of them out
// again.
#pragma once

#include <cstdint>

#include "analysis/line_pack.h"
#include "board/coded_board.h"
#include "board/constants.h"

namespace lanthor {

// A box of board cells, [x0, x1] x [y0, y1] in board coordinates, empty
// when x0 > x1.
struct view_box {
    int32_t x0;
    int32_t x1;
    int32_t y0;
    int32_t y1;
};

// Every cell of any board.
inline constexpr view_box every_cell{0, max_board_size, 0, max_board_size};

struct eval_frame {
    coded_layout layout;
    uint8_t player;   // the side the evaluation scores for
    uint8_t opponent; // 3 - player
    // The window, in index order: the coded cells the evaluation visits, and
    // for every coded cell its place in that list or -1.
    const int32_t* window_cells;
    const int32_t* window_place;
    int32_t window_size;
    const int32_t* bonus; // centre bonus of every window cell, by coded cell
    // The board cells the frame holds `window_place` and `bonus` of: the
    // whole board, or for a frame made for a smaller box that box, clipped
    // to the board (empty when x0 > x1). A whole-board window then holds
    // only the first and last entry of `window_cells`; a narrow one holds
    // its own cells' places and bonuses wherever they lie.
    view_box kept;
};

// Whose point score a cell of this kind adds to the evaluation: the player's
// for the player's stones, the opponent's for the opponent's stones and for
// empty cells, nobody's (no_side) for any other value.
inline constexpr uint8_t no_side = 0;
inline uint8_t side_of(uint8_t code, const eval_frame& frame) {
    if (code == frame.player) {
        return frame.player;
    }
    return (code == frame.opponent || code == code_empty) ? frame.opponent : no_side;
}

// The caller's memory a frame lives in: `window_cells` with room for
// size * size entries, `window_place` and `bonus` for layout.cells each.
struct frame_arrays {
    int32_t* window_cells;
    int32_t* window_place;
    int32_t* bonus;
};

// The frame for `player` (first_player or second_player) on boards of
// `layout`, with the window the board evaluation reads for (x, y, scope).
// Writes `arrays` (window_place in full, bonus for the window's cells only)
// and returns a frame that points into them; allocates nothing.
eval_frame make_eval_frame(const coded_layout& layout, int32_t x, int32_t y, int32_t scope,
                           int32_t player, const frame_arrays& arrays);

// The step of an empty cell with quiet lines (no stone in its 5 x 5 block),
// worth its centre bonus to the opponent: minus twice the bonus where that
// passes the threshold (integer_step without a branch on the code, for wide
// loops).
inline int32_t quiet_step(int32_t bonus) {
    return bonus > empty_threat_threshold
               ? static_cast<int32_t>(0U - static_cast<uint32_t>(empty_threat_weight) *
                                               static_cast<uint32_t>(bonus))
               : 0;
}

// A snapshot's entries for its quiet cells (see eval_snapshot.h): no
// readings, the bonus as the score, quiet_step of it as the step. The
// root's snapshot is taken over the box its frame is made for, so the
// frame's loop over the box writes them as it works out each bonus, where
// a loop of the snapshot's own would read every bonus again.
struct quiet_entries {
    line_pack* packs; // by coded cell
    int32_t* scores;  // by coded cell
    int32_t* steps;   // by window place
};

// As above, but written only over the board cells of `kept`: the caller
// reads the frame at no other cell. (A leaf reads it at the cells its
// changes reach, as a snapshot keeps them; see take_snapshot.) A narrow
// window gives its own cells their places and -1 to the rest of the cells
// of `kept` and of the wall_width columns either side of it (the wall, at
// the board's edge); the whole of a board of at most max_window_lines lines (read
// as a list of cells like a narrow window) is written in full. Where
// `quiet` is given and the frame is the whole board's over `kept` (a scope
// past narrow_scope_limit, a board of more lines), every cell of `kept`
// gets its quiet entries there too, the cells near a stone included.
eval_frame make_eval_frame(const coded_layout& layout, int32_t x, int32_t y, int32_t scope,
                           int32_t player, const frame_arrays& arrays, const view_box& kept,
                           const quiet_entries* quiet = nullptr);

} // namespace lanthor
