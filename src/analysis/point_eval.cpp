#include "analysis/point_eval.h"

#include "analysis/line_scan.h"
#include "board/board.h"

namespace lanthor {
namespace {

// The score one direction adds: the first rule that applies, and only it.
// Fives and overlines score nothing here; they decide the whole point.
int32_t direction_score(const line_info& line, int32_t room) {
    if (line.count == four_length && line.open_ends > 0) {
        return score_open_four; // .XXXX or XXXX. (or both)
    }
    if (line.fours == 1) {
        return score_four; // a single four; two fours fall through
    }
    if (line.count == three_length && line.open_ends == 2) {
        return score_open_three; // .XXX. whether or not it counted as a three
    }
    if (line.threes == 1) {
        return score_three;
    }
    if (line.count == two_length && room == 1) {
        if (line.open_ends == 2) {
            return score_open_two; // .XX.
        }
        if (line.open_ends == 1) {
            return score_half_open_two; // OXX.
        }
    }
    return 0;
}

int32_t square(int32_t v) {
    return wrap_mul(v, v);
}

// True when no cell one or two steps from (x, y) along the four lines holds
// `player`. Then every line through the cell is a lone stone: its run is 1,
// and a gap run can only start two steps away, so there are no threes or
// fours either, no rule scores, and the point is worth its centre bonus
// alone. Most cells of a board are like that, and this test is far cheaper
// than scanning the four lines.
bool quiet_lines(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t player) {
    constexpr int32_t reach = 2;
    if (x >= reach && x < size - reach && y >= reach && y < size - reach) {
        // All sixteen cells are on the board: no bounds to test.
        const int32_t* centre = board + cell_index(size, x, y);
        for (std::size_t d = 0; d < direction_dx.size(); ++d) {
            const std::ptrdiff_t step =
                direction_dx[d] + static_cast<std::ptrdiff_t>(direction_dy[d]) * size;
            if (centre[step] == player || centre[-step] == player || centre[2 * step] == player ||
                centre[-2 * step] == player) {
                return false;
            }
        }
        return true;
    }
    for (std::size_t d = 0; d < direction_dx.size(); ++d) {
        for (int32_t step : {-2, -1, 1, 2}) {
            const int32_t cx = wrap_add(x, wrap_mul(direction_dx[d], step));
            const int32_t cy = wrap_add(y, wrap_mul(direction_dy[d], step));
            if (on_board(size, cx, cy) && cell_at(board, size, cx, cy) == player) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

int32_t centre_bonus(int32_t size, int32_t x, int32_t y) {
    const int32_t h = size / 2;
    const int32_t closeness =
        wrap_sub(wrap_sub(square(h), square(wrap_sub(x, h))), square(wrap_sub(y, h)));
    return wrap_mul(centre_bonus_weight, closeness);
}

int32_t evaluate_point(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t player) {
    if (quiet_lines(board, size, x, y, player)) {
        return centre_bonus(size, x, y);
    }
    int32_t score = 0;
    int32_t threes = 0;
    int32_t fours = 0;
    bool five = false;
    bool overline = false;

    for (std::size_t d = 0; d < direction_dx.size(); ++d) {
        const int32_t dx = direction_dx[d];
        const int32_t dy = direction_dy[d];
        const line_info line = get_line_info(board, size, x, y, dx, dy, player);
        const int32_t room = get_line_five(board, size, x, y, dx, dy, player);
        threes = wrap_add(threes, line.threes);
        fours = wrap_add(fours, line.fours);
        if (line.count == five_length) {
            five = true;
        } else if (line.count > five_length) {
            overline = true;
        } else {
            score = wrap_add(score, direction_score(line, room));
        }
    }

    return point_verdict(player == first_player, five, overline, threes, fours, score,
                         centre_bonus(size, x, y));
}

} // namespace lanthor
