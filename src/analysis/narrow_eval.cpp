#include "analysis/narrow_eval.h"

#include <array>
#include <bit>

#include "analysis/board_eval.h"
#include "analysis/line_pack.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

constexpr int32_t block_cells = narrow_edge * narrow_edge;
constexpr uint64_t all_lines = 0xfU;
constexpr int32_t box_edge = narrow_box_edge;

template <typename T>
int32_t lowest_bit(T bits) {
    return std::countr_zero(bits);
}

constexpr int32_t grid_bit(int32_t gx, int32_t gy) {
    return narrow_edge * gy + gx;
}

constexpr int32_t distance(int32_t dx, int32_t dy) {
    const int32_t ax = dx < 0 ? -dx : dx;
    const int32_t ay = dy < 0 ? -dy : dy;
    return ax > ay ? ax : ay;
}

// What a change at one offset in the box reaches of a full block: in the
// low 36 bits, the lines of the block's cells that read it whatever lies
// between (bit 4 grid_bit + direction); in the four bits from far_shift,
// the directions along which a block cell lies further from it, whose lines
// read it only through a run. A change on a block cell has all four lines
// of that cell: its side may change.
constexpr uint32_t far_shift = narrow_far_shift;
static_assert(far_shift == 4 * block_cells);

constexpr std::array<uint64_t, box_edge * box_edge> make_reach() {
    std::array<uint64_t, box_edge * box_edge> table{};
    for (int32_t oy = -room_needed; oy < narrow_edge + room_needed; ++oy) {
        for (int32_t ox = -room_needed; ox < narrow_edge + room_needed; ++ox) {
            uint64_t entry = 0;
            for (int32_t gy = 0; gy < narrow_edge; ++gy) {
                for (int32_t gx = 0; gx < narrow_edge; ++gx) {
                    const int32_t dx = ox - gx;
                    const int32_t dy = oy - gy;
                    const int32_t d = line_direction_between(dx, dy);
                    if (dx == 0 && dy == 0) {
                        entry |= all_lines << (4 * grid_bit(gx, gy));
                        continue;
                    }
                    if (d < 0) {
                        continue;
                    }
                    if (distance(dx, dy) <= room_needed) {
                        entry |= uint64_t{1} << (4 * grid_bit(gx, gy) + d);
                    } else {
                        entry |= uint64_t{1} << (far_shift + static_cast<uint32_t>(d));
                    }
                }
            }
            table[static_cast<std::size_t>((oy + room_needed) * box_edge + ox + room_needed)] =
                entry;
        }
    }
    return table;
}
constexpr std::array<uint64_t, box_edge* box_edge> reach = make_reach();

} // namespace

const std::array<uint64_t, narrow_box_edge* narrow_box_edge> narrow_reach = reach;

namespace {

// The directions along which a change outside the box may share a line with
// a cell of a full block; every such cell is more than room_needed away.
uint32_t far_lines(int32_t ox, int32_t oy) {
    const auto within = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
    const int32_t last = narrow_edge - 1;
    return (within(oy, 0, last) ? 1U : 0U) | (within(ox, 0, last) ? 2U : 0U) |
           (within(ox - oy, -last, last) ? 4U : 0U) | (within(ox + oy, 0, 2 * last) ? 8U : 0U);
}

// Whether the four cells from `cell` along `step` could lie inside a run
// that a far cell reads through: one side's stones, at most one empty cell.
bool may_run_through(const uint8_t* coded, int32_t cell, int32_t step) {
    uint32_t seen = 0; // the codes, one bit each
    int32_t empties = 0;
    for (int32_t k = 1; k <= room_needed; ++k) {
        const uint8_t code = coded[cell + k * step];
        seen |= 1U << code;
        empties += code == code_empty ? 1 : 0;
    }
    constexpr uint32_t both = (1U << code_first) | (1U << code_second);
    const uint32_t blocking = (1U << code_other) | (1U << code_wall);
    return empties <= 1 && (seen & blocking) == 0 && (seen & both) != both;
}

// Whether block cell `cell` reads `origin` along `step` through the cells
// in between: its side's stones, at most one empty cell among them.
bool reads_through(const uint8_t* coded, const eval_frame& frame, int32_t cell, int32_t origin,
                   int32_t step) {
    const uint8_t code = coded[cell];
    if (code == code_other) {
        return false; // scores nothing, whatever its lines read
    }
    const uint8_t side = code == frame.player ? frame.player : frame.opponent;
    int32_t empties = 0;
    for (int32_t between = cell + step; between != origin; between += step) {
        const uint8_t c = coded[between];
        empties += c == code_empty ? 1 : 0;
        if ((c != side && c != code_empty) || empties > 1) {
            return false;
        }
    }
    return true;
}

// Marks in `lines` the far block cells whose line along a direction of
// `directions` reads the change at `origin` (offset (ox, oy) from the
// block) through a run. Rare: the four cells next to the change must
// already be such a run.
void mark_far_runs(const uint8_t* coded, const eval_frame& frame, const narrow_window& window,
                   int32_t origin, int32_t ox, int32_t oy, uint32_t directions, uint64_t& lines) {
    const std::array<int32_t, 4>& steps = window.steps;
    for (; directions != 0; directions &= directions - 1) {
        const int32_t d = lowest_bit(directions);
        // Every far cell on the line lies on one side of the change.
        const int32_t step = steps[static_cast<std::size_t>(d)];
        const int32_t toward = (d == 1 ? oy : ox) > 0 ? -step : step;
        if (!may_run_through(coded, origin, toward)) {
            continue;
        }
        for (int32_t gy = 0; gy < window.height; ++gy) {
            for (int32_t gx = 0; gx < window.width; ++gx) {
                const int32_t dx = ox - gx;
                const int32_t dy = oy - gy;
                const int32_t cell = window.first + gy * frame.layout.stride + gx;
                if (line_direction_between(dx, dy) == d && distance(dx, dy) > room_needed &&
                    reads_through(coded, frame, cell, origin, -toward)) {
                    lines |= uint64_t{1} << (4 * grid_bit(gx, gy) + d);
                }
            }
        }
    }
}

// The lines of the block's cells that may read differently from the
// snapshot's, four bits a cell as in lines_present; a block cell that is a
// change has all four.
uint64_t lines_reached(const uint8_t* coded, const eval_frame& frame, const narrow_window& window,
                       const cell_change* changes, int32_t change_count) {
    const int32_t stride = frame.layout.stride;
    uint64_t lines = 0;
    for (int32_t i = 0; i < change_count; ++i) {
        const int32_t cell = changes[i].cell;
        const int32_t row = cell / stride;
        const int32_t ox = cell - row * stride - window.x0;
        const int32_t oy = row - window.y0;
        const auto bx = static_cast<uint32_t>(ox + room_needed);
        const auto by = static_cast<uint32_t>(oy + room_needed);
        uint32_t far = 0;
        if (bx < static_cast<uint32_t>(box_edge) && by < static_cast<uint32_t>(box_edge)) {
            const uint64_t entry = reach[by * box_edge + bx];
            lines |= entry & window.lines_present;
            far = static_cast<uint32_t>(entry >> far_shift);
        } else {
            far = far_lines(ox, oy);
        }
        if (far != 0) {
            mark_far_runs(coded, frame, window, cell, ox, oy, far, lines);
        }
    }
    return lines & window.lines_present;
}

// A block cell's step on the position scored: whether it is the player's
// stone, and its point score if so, else its integer step.
struct cell_step {
    int32_t value;
    bool own;
};

// A block cell whose step may differ from the snapshot's: the step it
// takes now, or nothing (false) when it is the snapshot's.
bool step_now(const uint8_t* coded, const eval_frame& frame, const narrow_window& window,
              const eval_snapshot& snap, int32_t cell, int32_t place, uint32_t read, uint8_t was,
              cell_step& step) {
    const uint8_t code = coded[cell];
    const uint8_t side = window.side[code];
    const line_pack before = snap.packs[cell];
    line_pack pack = side == no_side ? 0 : before;
    for (uint32_t lines = side == no_side ? 0 : read; lines != 0; lines &= lines - 1) {
        const int32_t d = lowest_bit(lines);
        const int32_t line_step = window.steps[static_cast<std::size_t>(d)];
        pack = with_line(pack, d, read_line(coded, cell, line_step, side));
    }
    if (was == code && pack == before) {
        return false; // the same readings for the same side: the same step
    }
    const int32_t score = side == no_side ? 0 : point_score(pack, side, frame.bonus[cell]);
    step.own = code == frame.player;
    step.value = step.own ? score : integer_step(code, score, frame.opponent);
    const bool own_was = was == frame.player;
    return step.own != own_was || step.value != (own_was ? snap.scores[cell] : snap.steps[place]);
}

} // namespace

// A window is a block exactly when its cells run row by row from the first
// with one width; make_eval_frame gives nothing else for a narrow scope, but
// a whole board of nine cells or fewer is one too.
void describe_narrow_window(const eval_frame& frame, narrow_window& window) {
    const int32_t size = frame.window_size;
    window.block = false;
    if (size > block_cells) {
        return;
    }
    const int32_t stride = frame.layout.stride;
    const int32_t first = size == 0 ? 0 : frame.window_cells[0];
    int32_t width = size == 0 ? 0 : 1;
    while (width < size && width < narrow_edge && frame.window_cells[width] == first + width) {
        ++width;
    }
    const int32_t height = width == 0 ? 0 : size / width;
    if (height * width != size || height > narrow_edge) {
        return;
    }
    for (int32_t k = 0; k < size; ++k) {
        if (frame.window_cells[k] != first + (k / width) * stride + k % width) {
            return;
        }
    }
    window = {first % stride,
              first / stride,
              width,
              height,
              first,
              0,
              {},
              {},
              frame.layout.steps(),
              {},
              true};
    for (uint8_t code = 0; code < window.side.size(); ++code) {
        window.side[code] = side_of(code, frame);
    }
    for (int32_t k = 0; k < size; ++k) {
        const int32_t bit = grid_bit(k % width, k / width);
        window.lines_present |= all_lines << (4 * bit);
        window.offset[static_cast<std::size_t>(bit)] = frame.window_cells[k] - first;
        window.place[static_cast<std::size_t>(bit)] = k;
    }
}

int32_t evaluate_narrow(const uint8_t* coded, const eval_frame& frame, const narrow_window& window,
                        const eval_snapshot& snap, const cell_change* changes,
                        int32_t change_count) {
    uint64_t lines = lines_reached(coded, frame, window, changes, change_count);
    std::array<cell_step, block_cells> now;
    uint32_t differs = 0; // block cells whose step is not the snapshot's
    while (lines != 0) {
        const int32_t bit = lowest_bit(lines) / 4;
        const auto read = static_cast<uint32_t>(lines >> (4 * bit)) & 0xfU;
        lines &= ~(all_lines << (4 * bit));
        const auto b = static_cast<std::size_t>(bit);
        const int32_t cell = window.first + window.offset[b];
        // Only a cell with all four lines to read can be a change.
        const uint8_t was =
            read == all_lines ? code_before(coded, cell, changes, change_count) : coded[cell];
        if (step_now(coded, frame, window, snap, cell, window.place[b], read, was, now[b])) {
            differs |= 1U << bit;
        }
    }
    if (differs == 0) {
        return snap.total;
    }
    // The fold of the board evaluation, over the block in index order.
    int32_t total = 0;
    for (int32_t gy = 0, k = 0; gy < window.height; ++gy) {
        for (int32_t gx = 0; gx < window.width; ++gx, ++k) {
            const auto bit = static_cast<uint32_t>(grid_bit(gx, gy));
            cell_step step{};
            if ((differs & (1U << bit)) != 0) {
                step = now[bit];
            } else {
                const int32_t cell = frame.window_cells[k];
                step.own = coded[cell] == frame.player;
                step.value = step.own ? snap.scores[cell] : snap.steps[k];
            }
            total = step.own ? add_one_and_a_half(total, step.value) : wrap_add(total, step.value);
        }
    }
    return total;
}

} // namespace lanthor
