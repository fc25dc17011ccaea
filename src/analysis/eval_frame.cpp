#include "analysis/eval_frame.h"

#include <array>
#include <cstring>

#include "analysis/board_eval.h"
#include "board/board.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

bool in_lines(const window_line_list& lines, int32_t count, int32_t v) {
    for (int32_t i = 0; i < count; ++i) {
        if (lines[static_cast<std::size_t>(i)] == v) {
            return true;
        }
    }
    return false;
}

} // namespace

eval_frame make_eval_frame(const coded_layout& layout, int32_t x, int32_t y, int32_t scope,
                           int32_t player, const frame_arrays& arrays) {
    const bool whole = scope > narrow_scope_limit;
    window_line_list rows{};
    window_line_list columns{};
    const int32_t row_count = whole ? 0 : window_lines(layout.size, y, rows);
    const int32_t column_count = whole ? 0 : window_lines(layout.size, x, columns);
    fill_by_rows(arrays.window_place, layout.cells, int32_t{-1}, layout);
    const int32_t h = layout.size / 2;
    int32_t n = 0;
    for (int32_t r = 0; r < layout.size; ++r) {
        if (!whole && !in_lines(rows, row_count, r)) {
            continue;
        }
        // centre_bonus, 5 (h^2 - (x - h)^2 - (y - h)^2) wrapping, with the
        // row's part worked out once: wrapping products distribute.
        const int32_t row_bonus =
            wrap_mul(centre_bonus_weight,
                     wrap_sub(wrap_mul(h, h), wrap_mul(wrap_sub(r, h), wrap_sub(r, h))));
        const int32_t row_start = layout.at(0, r);
        const auto enter = [&](int32_t col) {
            const int32_t c = row_start + col;
            arrays.window_place[c] = n;
            arrays.window_cells[n++] = c;
            const int32_t d = wrap_sub(col, h);
            arrays.bonus[c] = wrap_sub(row_bonus, wrap_mul(centre_bonus_weight, wrap_mul(d, d)));
        };
        if (whole) {
            for (int32_t col = 0; col < layout.size; ++col) {
                enter(col);
            }
            continue;
        }
        for (int32_t col = 0; col < layout.size; ++col) {
            if (in_lines(columns, column_count, col)) {
                enter(col);
            }
        }
    }
    return {layout,
            code_of(player),
            code_of(opponent_of(player)),
            arrays.window_cells,
            arrays.window_place,
            n,
            arrays.bonus};
}

} // namespace lanthor
