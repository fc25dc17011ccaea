// Scoring one cell for one player.
#pragma once

#include <cstdint>

namespace lanthor {

// The score of (x, y) for `player` as if the player had a stone there: a
// win, a foul of the first player, or the pattern score of the four lines
// plus the centre bonus. The cell itself is not read.
int32_t evaluate_point(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t player);

// 5 * (h^2 - (x - h)^2 - (y - h)^2) with h = size / 2, in wrapping arithmetic.
int32_t centre_bonus(int32_t size, int32_t x, int32_t y);

} // namespace lanthor
