// Scoring one cell for one player.
#pragma once

#include <cstdint>

#include "board/constants.h"
#include "board/wrapping.h"

namespace lanthor {

// What the four lines of a cell add up to, for `player`: exactly five wins
// for either player, even where another line fouls; for the first player an
// overline, two threes or two fours is a foul; for the second an overline
// wins; anything else scores its patterns plus the centre bonus.
constexpr int32_t point_verdict(bool first, bool five, bool overline, int32_t threes, int32_t fours,
                                int32_t score, int32_t bonus) {
    if (first) {
        if (five) {
            return score_win;
        }
        if (fours > 1 || overline || threes > 1) {
            return score_foul;
        }
    } else if (five || overline) {
        return score_win;
    }
    return wrap_add(score, bonus);
}

// The score of (x, y) for `player` as if the player had a stone there: a
// win, a foul of the first player, or the pattern score of the four lines
// plus the centre bonus. The cell itself is not read.
int32_t evaluate_point(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t player);

// 5 * (h^2 - (x - h)^2 - (y - h)^2) with h = size / 2, in wrapping arithmetic.
int32_t centre_bonus(int32_t size, int32_t x, int32_t y);

} // namespace lanthor
