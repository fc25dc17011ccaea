#include "analysis/line_scan.h"

#include "board/board.h"

namespace lanthor {
namespace {

// One side of the run through the judged cell.
struct run_side {
    int32_t run;   // X stones directly beside the cell
    bool open;     // the run ends at an empty on-board cell
    int32_t gap;   // check_line from that empty cell: the run beyond the gap
    int32_t end_x; // the cell where the run ended
    int32_t end_y;
};

run_side scan_side(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t dx, int32_t dy,
                   int32_t player, int32_t step) {
    const int32_t sx = wrap_mul(dx, step);
    const int32_t sy = wrap_mul(dy, step);
    run_side side{0, false, 0, wrap_add(x, sx), wrap_add(y, sy)};
    while (on_board(size, side.end_x, side.end_y) &&
           cell_at(board, size, side.end_x, side.end_y) == player) {
        side.run = wrap_add(side.run, 1);
        side.end_x = wrap_add(side.end_x, sx);
        side.end_y = wrap_add(side.end_y, sy);
    }
    if (on_board(size, side.end_x, side.end_y) &&
        cell_at(board, size, side.end_x, side.end_y) == empty_cell) {
        side.open = true;
        side.gap = check_line(board, size, dx, dy, player, side.end_x, side.end_y, step);
    }
    return side;
}

bool empty_on_board(const int32_t* board, int32_t size, int32_t cx, int32_t cy) {
    return on_board(size, cx, cy) && cell_at(board, size, cx, cy) == empty_cell;
}

} // namespace

int32_t check_line(const int32_t* board, int32_t size, int32_t dx, int32_t dy, int32_t player,
                   int32_t sx, int32_t sy, int32_t step) {
    const int32_t step_x = wrap_mul(dx, step);
    const int32_t step_y = wrap_mul(dy, step);
    int32_t cx = wrap_add(sx, step_x);
    int32_t cy = wrap_add(sy, step_y);
    int32_t run = 0;
    while (on_board(size, cx, cy) && cell_at(board, size, cx, cy) == player) {
        run = wrap_add(run, 1);
        cx = wrap_add(cx, step_x);
        cy = wrap_add(cy, step_y);
    }
    return empty_on_board(board, size, cx, cy) ? run : wrap_sub(0, run);
}

line_info get_line_info(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t dx,
                        int32_t dy, int32_t player) {
    const run_side fwd = scan_side(board, size, x, y, dx, dy, player, 1);
    const run_side bwd = scan_side(board, size, x, y, dx, dy, player, -1);

    line_info info{};
    info.count = wrap_add(wrap_add(fwd.run, bwd.run), 1);
    info.open_ends = static_cast<int32_t>(fwd.open) + static_cast<int32_t>(bwd.open);

    // Broken shapes, each side on its own. A broken three needs the stones
    // beyond the gap to end at an empty cell and the other side to be open:
    //   .[X]X.X.   is a three,   .[X]X.XO   is not.
    // A broken four needs neither:  .[X]X.XX|  is a four.
    const int32_t count = info.count;
    if (fwd.gap > 0 && wrap_add(fwd.gap, count) == three_length && bwd.open) {
        ++info.threes;
    }
    if (fwd.gap != 0 && wrap_add(wrap_abs(fwd.gap), count) == four_length) {
        ++info.fours;
    }
    if (bwd.gap > 0 && wrap_add(bwd.gap, count) == three_length && fwd.open) {
        ++info.threes;
    }
    if (bwd.gap != 0 && wrap_add(wrap_abs(bwd.gap), count) == four_length) {
        ++info.fours;
    }

    // Solid four: O[X]XXX. counts, O[X]XXXO does not.
    if (count == four_length && info.open_ends > 0) {
        ++info.fours;
    }

    // Solid three with both ends open needs one more free cell beyond an end
    // to grow into an open four:  ..X[X]X..  and  O.X[X]X..  are threes,
    // O.X[X]X.O  and  |.X[X]X.|  are not.
    if (info.fours == 0 && count == three_length && info.open_ends == 2) {
        const bool room_ahead =
            empty_on_board(board, size, wrap_add(fwd.end_x, dx), wrap_add(fwd.end_y, dy));
        const bool room_behind =
            empty_on_board(board, size, wrap_sub(bwd.end_x, dx), wrap_sub(bwd.end_y, dy));
        if (room_ahead || room_behind) {
            ++info.threes;
        }
    }
    return info;
}

int32_t get_line_five(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t dx,
                      int32_t dy, int32_t player) {
    const int32_t opponent = opponent_of(player);
    int32_t room = 0;
    for (int32_t step : {1, -1}) {
        const int32_t sx = wrap_mul(dx, step);
        const int32_t sy = wrap_mul(dy, step);
        int32_t cx = wrap_add(x, sx);
        int32_t cy = wrap_add(y, sy);
        while (room < room_needed && on_board(size, cx, cy) &&
               cell_at(board, size, cx, cy) != opponent) {
            ++room;
            cx = wrap_add(cx, sx);
            cy = wrap_add(cy, sy);
        }
    }
    return room >= room_needed ? 1 : 0;
}

} // namespace lanthor
