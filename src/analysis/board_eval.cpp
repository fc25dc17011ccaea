#include "analysis/board_eval.h"

#include <algorithm>
#include <array>

#include "analysis/own_stone_step.h"
#include "analysis/point_eval.h"
#include "board/board.h"

namespace lanthor {
namespace {

bool in_window(int32_t scope, int32_t c, int32_t r, int32_t x, int32_t y) {
    if (scope > narrow_scope_limit) {
        return true;
    }
    return wrap_abs(wrap_sub(c, x)) <= narrow_window_reach &&
           wrap_abs(wrap_sub(r, y)) <= narrow_window_reach;
}

// The score one cell adds to the running total.
int32_t add_cell(const int32_t* board, int32_t size, int32_t c, int32_t r, int32_t player,
                 int32_t opponent, int32_t total) {
    const int32_t cell = cell_at(board, size, c, r);
    if (cell == player) {
        return add_one_and_a_half(total, evaluate_point(board, size, c, r, player));
    }
    if (cell == opponent) {
        return wrap_sub(total, evaluate_point(board, size, c, r, opponent));
    }
    if (cell == empty_cell) {
        const int32_t threat = evaluate_point(board, size, c, r, opponent);
        if (threat > empty_threat_threshold) {
            return wrap_sub(total, wrap_mul(empty_threat_weight, threat));
        }
    }
    return total;
}

} // namespace

// The on-board lines (rows or columns) within the narrow window around
// `centre`, in increasing order. Under wrapping arithmetic |line - centre|
// is at most 1 for centre - 1, centre and centre + 1, and also for the line
// 2^31 away, whose distance wraps to int32 minimum.
int32_t window_lines(int32_t size, int32_t centre, window_line_list& lines) {
    const window_line_list reach = {wrap_sub(centre, narrow_window_reach), centre,
                                    wrap_add(centre, narrow_window_reach),
                                    wrap_add(centre, int32_min)};
    int32_t n = 0;
    for (int32_t line : reach) {
        if (line >= 0 && line < size) {
            lines[static_cast<std::size_t>(n++)] = line;
        }
    }
    std::sort(lines.begin(), lines.begin() + n);
    return static_cast<int32_t>(std::unique(lines.begin(), lines.begin() + n) - lines.begin());
}

int32_t add_one_and_a_half(int32_t total, int32_t value) {
    return own_stone_step(total, value);
}

int32_t evaluate_board(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                       int32_t player) {
    const int32_t opponent = opponent_of(player);
    int32_t total = 0;
    if (scope <= narrow_scope_limit && playable_size(size)) {
        // Only the window's cells, still in index order: row by row.
        window_line_list rows{};
        window_line_list columns{};
        const int32_t row_count = window_lines(size, y, rows);
        const int32_t column_count = window_lines(size, x, columns);
        for (int32_t ri = 0; ri < row_count; ++ri) {
            for (int32_t ci = 0; ci < column_count; ++ci) {
                total = add_cell(board, size, columns[static_cast<std::size_t>(ci)],
                                 rows[static_cast<std::size_t>(ri)], player, opponent, total);
            }
        }
        return total;
    }
    const int32_t cells = cell_count(size);
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t c = wrap_mod(i, size);
        const int32_t r = wrap_div(i, size);
        if (in_window(scope, c, r, x, y)) {
            total = add_cell(board, size, c, r, player, opponent, total);
        }
    }
    return total;
}

} // namespace lanthor
