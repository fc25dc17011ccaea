#include "analysis/eval_frame.h"

#include <algorithm>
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

// 5 (h^2 - (r - h)^2), wrapping: the part of the centre bonus that row r
// shares (wrapping products distribute).
int32_t row_bonus(int32_t h, int32_t r) {
    return wrap_mul(centre_bonus_weight,
                    wrap_sub(wrap_mul(h, h), wrap_mul(wrap_sub(r, h), wrap_sub(r, h))));
}

int32_t bonus_at(int32_t row_part, int32_t h, int32_t col) {
    const int32_t d = wrap_sub(col, h);
    return wrap_sub(row_part, wrap_mul(centre_bonus_weight, wrap_mul(d, d)));
}

// The whole board: place x + y size, every row in one straight loop that the
// compiler turns into wide stores. Only the wall cells keep place -1.
void fill_whole_board(const coded_layout& layout, const frame_arrays& arrays) {
    const int32_t size = layout.size;
    const int32_t h = size / 2;
    const int32_t first = layout.at(0, 0);
    const int32_t gap = layout.stride - size; // wall cells between two rows
    std::fill_n(arrays.window_place, first, -1);
    std::fill_n(arrays.window_place + layout.cells - first, first, -1);
    for (int32_t r = 0; r < size; ++r) {
        const int32_t start = layout.at(0, r);
        const int32_t n = r * size;
        int32_t* place = arrays.window_place + start;
        int32_t* cells = arrays.window_cells + n;
        int32_t* bonus = arrays.bonus + start;
        if (r == 0) {
            for (int32_t col = 0; col < size; ++col) {
                place[col] = col;
                cells[col] = start + col;
                bonus[col] = bonus_at(row_bonus(h, 0), h, col);
            }
        } else {
            // Row r is row 0 shifted by what their row parts differ in.
            const auto shift = static_cast<uint32_t>(wrap_sub(row_bonus(h, r), row_bonus(h, 0)));
            const int32_t* top = arrays.bonus + first;
            for (int32_t col = 0; col < size; ++col) {
                place[col] = n + col;
                cells[col] = start + col;
                bonus[col] = static_cast<int32_t>(static_cast<uint32_t>(top[col]) + shift);
            }
        }
        if (r + 1 < size) {
            for (int32_t i = 0; i < gap; ++i) {
                place[size + i] = -1;
            }
        }
    }
}

// The narrow block: at most max_window_lines rows and columns.
int32_t fill_narrow(const coded_layout& layout, int32_t x, int32_t y, const frame_arrays& arrays) {
    window_line_list rows{};
    window_line_list columns{};
    const int32_t row_count = window_lines(layout.size, y, rows);
    const int32_t column_count = window_lines(layout.size, x, columns);
    fill_by_rows(arrays.window_place, layout.cells, int32_t{-1}, layout);
    const int32_t h = layout.size / 2;
    int32_t n = 0;
    for (int32_t r = 0; r < layout.size; ++r) {
        if (!in_lines(rows, row_count, r)) {
            continue;
        }
        const int32_t row_part = row_bonus(h, r);
        for (int32_t col = 0; col < layout.size; ++col) {
            if (in_lines(columns, column_count, col)) {
                const int32_t c = layout.at(col, r);
                arrays.window_place[c] = n;
                arrays.window_cells[n++] = c;
                arrays.bonus[c] = bonus_at(row_part, h, col);
            }
        }
    }
    return n;
}

} // namespace

eval_frame make_eval_frame(const coded_layout& layout, int32_t x, int32_t y, int32_t scope,
                           int32_t player, const frame_arrays& arrays) {
    int32_t n = layout.size * layout.size;
    if (scope > narrow_scope_limit) {
        fill_whole_board(layout, arrays);
    } else {
        n = fill_narrow(layout, x, y, arrays);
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
