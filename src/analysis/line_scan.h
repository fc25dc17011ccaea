// Reading the line through one cell in one direction.
//
// Patterns in comments: X the player's stone, O the opponent's, . empty,
// | the edge, [ ] the cell being judged (taken to hold X, never read).
#pragma once

#include <cstdint>

namespace lanthor {

struct line_info {
    int32_t count;     // the unbroken run of X through [X], itself included
    int32_t open_ends; // 0, 1 or 2: run ends that are empty on-board cells
    int32_t threes;    // threes the run forms (a line can hold two)
    int32_t fours;     // fours the run forms (a line can hold two)
};

// The run of `player` stones that starts one step of (dx, dy) * step beyond
// (sx, sy): +run when it ends at an empty cell, -run at the edge or any other
// value, 0 for no run. (sx, sy) itself is not read.
int32_t check_line(const int32_t* board, int32_t size, int32_t dx, int32_t dy, int32_t player,
                   int32_t sx, int32_t sy, int32_t step);

// The run of `player` through (x, y) along (dx, dy), with its ends and the
// threes and fours it forms.
line_info get_line_info(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t dx,
                        int32_t dy, int32_t player);

// 1 when four cells beside (x, y) along the line, within the board and free
// of the opponent's stones, leave room for five; else 0.
int32_t get_line_five(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t dx,
                      int32_t dy, int32_t player);

} // namespace lanthor
