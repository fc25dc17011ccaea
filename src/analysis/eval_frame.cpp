#include "analysis/eval_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "analysis/board_eval.h"
#include "board/board.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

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

// The whole board in full: place x + y size, every row in one straight loop
// that the compiler turns into wide stores. Only the wall cells keep place
// -1.
void fill_every_cell(const coded_layout& layout, const frame_arrays& arrays) {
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

// A row of a box, `count` cells: places from `first_place` on, and the
// bonuses of the box's first row, `top`, shifted. The bonuses of two rows
// never overlap, nor the places the bonuses: said so, the loop that the
// compiler makes wide tests for neither at each start, which on a box's
// short rows costs about as much as the cells.
void fill_box_row(int32_t* place, int32_t* __restrict bonus, const int32_t* __restrict top,
                  int32_t first_place, uint32_t shift, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        place[i] = first_place + i;
        bonus[i] = static_cast<int32_t>(static_cast<uint32_t>(top[i]) + shift);
    }
}

// As fill_box_row, with the quiet entries of the row's cells besides: the
// snapshot's arrays are none of the frame's, nor the one the others. (Said
// of the readings too, their stores of 0 would become a library call.)
void fill_box_row(int32_t* place, int32_t* __restrict bonus, const int32_t* __restrict top,
                  int32_t first_place, uint32_t shift, int32_t count, line_pack* packs,
                  int32_t* __restrict scores, int32_t* __restrict steps) {
    for (int32_t i = 0; i < count; ++i) {
        const auto b = static_cast<int32_t>(static_cast<uint32_t>(top[i]) + shift);
        place[i] = first_place + i;
        bonus[i] = b;
        packs[i] = 0;
        scores[i] = b;
        steps[i] = quiet_step(b);
    }
}

// The whole board, over the cells of `box` (within the board): place
// x + y size, every row in one straight loop that the compiler turns into
// wide stores. Of the window's cells only the first and the last are
// written, for those who take the board's span from them. With `quiet`,
// the quiet entries of every cell of the box too.
void fill_box(const coded_layout& layout, const view_box& box, const frame_arrays& arrays,
              const quiet_entries* quiet) {
    const int32_t size = layout.size;
    const int32_t h = size / 2;
#if defined(LANTHOR_SELF_CHECK)
    // A read outside the box meets a place far beyond any window and a
    // bonus no cell has, and the self-check sees it.
    std::fill_n(arrays.window_place, layout.cells, int32_t{1} << 30);
    std::fill_n(arrays.bonus, layout.cells, std::numeric_limits<int32_t>::min() / 3);
    std::fill_n(arrays.window_cells, size * size, -1);
#endif
    arrays.window_cells[0] = layout.at(0, 0);
    arrays.window_cells[size * size - 1] = layout.at(size - 1, size - 1);
    const int32_t x0 = box.x0;
    const int32_t x1 = box.x1;
    const int32_t y0 = box.y0;
    const int32_t y1 = box.y1;
    if (x0 > x1) {
        return;
    }
    const int32_t top = layout.at(x0, y0);
    const int32_t row_part = row_bonus(h, y0);
    for (int32_t col = x0; col <= x1; ++col) {
        arrays.window_place[top + col - x0] = y0 * size + col;
        arrays.bonus[top + col - x0] = bonus_at(row_part, h, col);
    }
    const int32_t width = x1 - x0 + 1;
    if (quiet != nullptr) {
        const int32_t place = y0 * size + x0;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t b = arrays.bonus[top + i];
            quiet->packs[top + i] = 0;
            quiet->scores[top + i] = b;
            quiet->steps[place + i] = quiet_step(b);
        }
    }
    // Every later row is the box's first row shifted by what their row
    // parts differ in.
    for (int32_t r = y0 + 1; r <= y1; ++r) {
        const int32_t start = layout.at(x0, r);
        const int32_t place = r * size + x0;
        const auto shift = static_cast<uint32_t>(wrap_sub(row_bonus(h, r), row_part));
        if (quiet != nullptr) {
            fill_box_row(arrays.window_place + start, arrays.bonus + start, arrays.bonus + top,
                         place, shift, width, quiet->packs + start, quiet->scores + start,
                         quiet->steps + place);
        } else {
            fill_box_row(arrays.window_place + start, arrays.bonus + start, arrays.bonus + top,
                         place, shift, width);
        }
    }
}

// The narrow block: at most max_window_lines rows and columns. Every cell
// outside it has place -1 over `box` and the wall_width columns either
// side of it (board cells, empty when y0 > y1), or over the whole board
// when `box` is null.
int32_t fill_narrow(const coded_layout& layout, int32_t x, int32_t y, const frame_arrays& arrays,
                    const view_box* box) {
    window_line_list rows{};
    window_line_list columns{};
    const int32_t row_count = window_lines(layout.size, y, rows);
    const int32_t column_count = window_lines(layout.size, x, columns);
    if (box == nullptr) {
        fill_in_blocks(arrays.window_place, layout.cells, int32_t{-1});
    } else {
#if defined(LANTHOR_SELF_CHECK)
        // A read outside the rows meets a place no window has.
        std::fill_n(arrays.window_place, layout.cells, int32_t{1} << 30);
#endif
        // Over the box's columns and the four either side, where a line
        // from a change inside it may end (the wall, next to a box at the
        // edge): the rest of a large board's rows is never asked.
        if (box->y0 <= box->y1) {
            const auto width = static_cast<std::size_t>(box->x1 - box->x0 + 1 + 2 * wall_width);
            for (int32_t r = box->y0; r <= box->y1; ++r) {
                std::fill_n(arrays.window_place + layout.at(box->x0 - wall_width, r), width,
                            int32_t{-1});
            }
        }
    }
    // The lists come sorted, so the cells come in index order.
    const int32_t h = layout.size / 2;
    int32_t n = 0;
    for (int32_t ri = 0; ri < row_count; ++ri) {
        const int32_t r = rows[static_cast<std::size_t>(ri)];
        const int32_t row_part = row_bonus(h, r);
        for (int32_t ci = 0; ci < column_count; ++ci) {
            const int32_t col = columns[static_cast<std::size_t>(ci)];
            const int32_t c = layout.at(col, r);
            arrays.window_place[c] = n;
            arrays.window_cells[n++] = c;
            arrays.bonus[c] = bonus_at(row_part, h, col);
        }
    }
    return n;
}

eval_frame frame_of(const coded_layout& layout, int32_t player, const frame_arrays& arrays,
                    int32_t window_size, const view_box& kept) {
    return {layout,
            code_of(player),
            code_of(opponent_of(player)),
            arrays.window_cells,
            arrays.window_place,
            window_size,
            arrays.bonus,
            kept};
}

} // namespace

eval_frame make_eval_frame(const coded_layout& layout, int32_t x, int32_t y, int32_t scope,
                           int32_t player, const frame_arrays& arrays) {
    const int32_t edge = layout.size - 1;
    int32_t n = layout.size * layout.size;
    if (scope > narrow_scope_limit) {
        fill_every_cell(layout, arrays);
    } else {
        n = fill_narrow(layout, x, y, arrays, nullptr);
    }
    return frame_of(layout, player, arrays, n, {0, edge, 0, edge});
}

eval_frame make_eval_frame(const coded_layout& layout, int32_t x, int32_t y, int32_t scope,
                           int32_t player, const frame_arrays& arrays, const view_box& kept,
                           const quiet_entries* quiet) {
    const int32_t edge = layout.size - 1;
    if (layout.size <= max_window_lines) {
        // A board of no more lines than a narrow block is read as a list of
        // cells, like a narrow window: it is written in full.
        return make_eval_frame(layout, x, y, scope, player, arrays);
    }
    view_box box{std::max(kept.x0, 0), std::min(kept.x1, edge), std::max(kept.y0, 0),
                 std::min(kept.y1, edge)};
    if (box.x0 > box.x1 || box.y0 > box.y1) {
        box = {0, -1, 0, -1};
    }
    if (scope <= narrow_scope_limit) {
        // The changes a leaf is scored for lie within the box: their cells
        // are asked whether they are in the window, the window's own cells
        // for their places.
        const int32_t n = fill_narrow(layout, x, y, arrays, &box);
        return frame_of(layout, player, arrays, n, box);
    }
    fill_box(layout, box, arrays, quiet);
    return frame_of(layout, player, arrays, layout.size * layout.size, box);
}

} // namespace lanthor
