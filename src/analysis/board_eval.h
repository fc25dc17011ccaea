// Scoring a whole position from one player's side.
#pragma once

#include <array>
#include <cstdint>

namespace lanthor {

// The position scored for `player`. With scope 5 or less only the 3 x 3 block
// around (x, y) is scored. Reads the board only.
int32_t evaluate_board(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                       int32_t player);

// total + 1.5 * value the way the own-stone step computes it: total rounded
// to single precision, 1.5 * value added exactly, the sum rounded to single
// precision (nearest, ties to even) and truncated toward zero; a rounded sum
// of magnitude 2^31 or more gives int32 minimum.
int32_t add_one_and_a_half(int32_t total, int32_t value);

// The lines (rows or columns) that can lie in the narrow window around a
// centre: centre - 1, centre and centre + 1, and the line 2^31 away, whose
// distance wraps to int32 minimum, which counts as near.
inline constexpr int32_t max_window_lines = 4;
using window_line_list = std::array<int32_t, max_window_lines>;

// The on-board rows or columns of the narrow window around `centre`, in
// increasing order, written to `lines`; returns how many.
int32_t window_lines(int32_t size, int32_t centre, window_line_list& lines);

} // namespace lanthor
