#include "analysis/eval_snapshot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "analysis/board_eval.h"
#include "analysis/exact_fold.h"
#include "analysis/line_views.h"
#include "analysis/one_change.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

int32_t score_of(line_pack pack, uint8_t side, const eval_frame& frame, int32_t cell) {
    return side == no_side ? 0 : point_score(pack, side, frame.bonus[cell]);
}

// The code the snapshot's board holds at a touched cell.
uint8_t code_before(const touched_cell& t, const uint8_t* coded, const cell_change* changes,
                    int32_t change_count) {
    return t.changed != 0 ? code_before(coded, t.cell, changes, change_count) : coded[t.cell];
}

// A leaf's stops are a handful, often in order already: insertion sort,
// with std::sort for the rare long list. The walk emits each change's cells
// in turn, and a path's changes often run from the last cell back: then
// the list of several changes' cells comes nearly falling, and turned round
// first it sorts with few moves. One change's list starts with the change,
// amid its cells: whether it falls is told by the cells after it.
void sort_by_cell(touched_cell* cells, int32_t count, bool several_changes) {
    constexpr int32_t short_list = 24;
    if (count > short_list) {
        std::sort(cells, cells + count,
                  [](const touched_cell& a, const touched_cell& b) { return a.cell < b.cell; });
        return;
    }
    if (several_changes && count > 1 && cells[0].cell > cells[count - 1].cell) {
        std::reverse(cells, cells + count);
    }
    for (int32_t i = 1; i < count; ++i) {
        const touched_cell t = cells[i];
        int32_t j = i;
        for (; j > 0 && cells[j - 1].cell > t.cell; --j) {
            cells[j] = cells[j - 1];
        }
        cells[j] = t;
    }
}

// The sums of d^2 for d from lo to hi, as P(hi) - P(lo - 1) with
// P(t) = t (t + 1) (2 t + 1) / 6, the sum from 0 to t: P(-t - 1) = -P(t),
// so the one polynomial serves on both sides of 0 with no branch (and the
// product is a multiple of 6 for every t, so the division is exact).
int64_t squares_between(int64_t lo, int64_t hi) {
    const auto p = [](int64_t t) { return t * (t + 1) * (2 * t + 1) / 6; };
    return p(hi) - p(lo - 1);
}

// The root of v rounded down, for 0 <= v <= h^2 with h at most half the
// largest coded edge: the root of an integer below (r + 1)^2 lies at least
// 1 / (2 r + 2) below r + 1, far more than a double's rounding moves it at
// this size, so the rounded root never reaches the next integer.
static_assert(max_coded_size / 2 <= 1 << 10, "a quiet row's root is exact in a double");
int64_t square_root_down(int64_t v) {
    return static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
}

// The centre bonus of a coded board's cell never wraps: 5 (h^2 + h^2) fits.
static_assert(int64_t{centre_bonus_weight} * 2 * (max_coded_size / 2) * (max_coded_size / 2) <
                  int64_t{1} << 31,
              "the centre bonus of a coded board fits in 32 bits");
static_assert(empty_threat_threshold >= 0 && centre_bonus_weight > 0,
              "a threatened quiet cell is one near enough to the centre");

// The integer steps of quiet cells of row y, added up with wrapping: each
// is worth its centre bonus 5 (h^2 - (x - h)^2 - (y - h)^2) to the opponent
// and steps by minus twice that where it is above the threshold, which it
// is on one stretch of the row around x = h (the bonus falls away from h on
// both sides). That stretch lies less than h columns from column h (its
// bonus needs h^2 - (x - h)^2 above the threshold, which is positive), so
// it needs no clipping to the board. In 64 bits, exactly, and reduced to
// 32 at the end, as adding up the wrapped steps one by one would give.
struct quiet_row {
    int64_t h;
    int64_t row;   // h^2 - (y - h)^2
    int64_t reach; // the threatened stretch is h - reach to h + reach; -1: none
};

quiet_row quiet_row_of(int32_t size, int32_t y) {
    const int64_t h = size / 2;
    const int64_t row = h * h - (y - h) * (y - h);
    // bonus > threshold just when row - (x - h)^2 is at least this.
    constexpr int64_t least = empty_threat_threshold / centre_bonus_weight + 1;
    static_assert(least >= 1);
    return {h, row, row < least ? -1 : square_root_down(row - least)};
}

// The sum of d^2 for d from 0 to t (negative t as squares_between has it).
int64_t squares_to(int64_t t) {
    return t * (t + 1) * (2 * t + 1) / 6;
}

uint32_t steps_of_units(int64_t units) {
    return static_cast<uint32_t>(-int64_t{empty_threat_weight} * centre_bonus_weight * units);
}

// The quiet steps of a row on either side of the columns x0 to x1 of a box.
// The threatened stretch h - reach to h + reach lies within the board
// (reach < h, and h + reach <= size - 1), so the left side's part of it
// starts at h - reach and the right side's ends at h + reach: with d_l and
// d_r the box's first and last column less h, the sides' squares are
// squares_to(min(d_l - 1, reach)) + squares_to(reach) and squares_to(reach)
// - squares_to(max(d_r, -reach - 1)), whose inner terms are the same for
// every row unless the stretch ends short of the box, where they are
// squares_to(reach) and squares_to(-reach - 1) = -squares_to(reach).
struct box_columns {
    int64_t left;          // d_l - 1
    int64_t right;         // d_r
    int64_t left_squares;  // squares_to(d_l - 1)
    int64_t right_squares; // squares_to(d_r)
};

box_columns box_columns_of(int32_t size, int32_t x0, int32_t x1) {
    const int64_t h = size / 2;
    return {x0 - 1 - h, x1 - h, squares_to(x0 - 1 - h), squares_to(x1 - h)};
}

struct quiet_sides {
    uint32_t left;
    uint32_t right;
};

quiet_sides quiet_sides_of(const quiet_row& q, const box_columns& b) {
    if (q.reach < 0) {
        return {0, 0};
    }
    const int64_t outer = squares_to(q.reach);
    quiet_sides sides{0, 0};
    if (b.left >= -q.reach) {
        const bool past = b.left > q.reach;
        const int64_t count = (past ? q.reach : b.left) + q.reach + 1;
        sides.left = steps_of_units(count * q.row - (past ? outer : b.left_squares) - outer);
    }
    if (b.right < q.reach) {
        const bool short_of = b.right < -q.reach - 1;
        const int64_t count = q.reach - (short_of ? -q.reach - 1 : b.right);
        sides.right = steps_of_units(count * q.row - outer + (short_of ? -outer : b.right_squares));
    }
    return sides;
}

// The steps of the whole of row y.
uint32_t quiet_row_steps(int32_t size, int32_t y) {
    const quiet_row q = quiet_row_of(size, y);
    if (q.reach < 0) {
        return 0;
    }
    const int64_t units = (2 * q.reach + 1) * q.row - 2 * squares_between(1, q.reach);
    return static_cast<uint32_t>(-int64_t{empty_threat_weight} * centre_bonus_weight * units);
}

// Whether the snapshot keeps every window cell one by one.
bool keeps_every_cell(const eval_frame& frame, const eval_snapshot& snap) {
    const view_box& r = snap.reached;
    const int32_t edge = frame.layout.size - 1;
    return r.x0 == 0 && r.x1 == edge && r.y0 == 0 && r.y1 == edge;
}

// Stores into sums[i] the running total `run` plus steps 0 to i, for the
// `count` steps, and returns the total of all. Eight at a time, then four:
// each sum then costs its add and its store, with the loop's own count and
// test shared. Out of line: inlined, its loops made the code of the
// snapshot around them dearer on small boards.
[[gnu::noinline]] uint32_t add_up(const int32_t* steps, int32_t count, uint32_t run,
                                  uint32_t* sums) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (int32_t j = i; j < i + 8; ++j) {
            run += static_cast<uint32_t>(steps[j]);
            sums[j] = run;
        }
    }
    if (i + 4 <= count) {
        run += static_cast<uint32_t>(steps[i]);
        sums[i] = run;
        run += static_cast<uint32_t>(steps[i + 1]);
        sums[i + 1] = run;
        run += static_cast<uint32_t>(steps[i + 2]);
        sums[i + 2] = run;
        run += static_cast<uint32_t>(steps[i + 3]);
        sums[i + 3] = run;
        i += 4;
    }
    for (; i < count; ++i) {
        run += static_cast<uint32_t>(steps[i]);
        sums[i] = run;
    }
    return run;
}

// The sums of a snapshot that keeps the cells of `reached` only: the quiet
// stretches between the box's rows in closed form.
void sum_reached(const eval_frame& frame, eval_snapshot& snap) {
    const view_box& r = snap.reached;
    const int32_t size = frame.layout.size;
    uint32_t run = 0;
    snap.sums[0] = 0;
    if (r.x0 > r.x1) {
        for (int32_t y = 0; y < size; ++y) {
            run += quiet_row_steps(size, y);
        }
        snap.sums[frame.window_size] = run;
        return;
    }
    for (int32_t y = 0; y < r.y0; ++y) {
        run += quiet_row_steps(size, y);
    }
    const box_columns columns = box_columns_of(size, r.x0, r.x1);
    for (int32_t y = r.y0; y <= r.y1; ++y) {
        // The quiet cells either side of the box's, from one row reading.
        const quiet_sides sides = quiet_sides_of(quiet_row_of(size, y), columns);
        run += sides.left;
        const int32_t k = y * size + r.x0;
        snap.sums[k] = run;
        run = add_up(snap.steps + k, r.x1 - r.x0 + 1, run, snap.sums + k + 1);
        run += sides.right;
    }
    for (int32_t y = r.y1 + 1; y < size; ++y) {
        run += quiet_row_steps(size, y);
    }
    snap.sums[frame.window_size] = run;
}

// The sums of a snapshot that keeps every window cell, from place 0.
void sum_every_cell(const eval_frame& frame, eval_snapshot& snap) {
    uint32_t run = 0;
    snap.sums[0] = 0;
    for (int32_t k = 0; k < frame.window_size; ++k) {
        run += static_cast<uint32_t>(snap.steps[k]);
        snap.sums[k + 1] = run;
    }
}

// Adds `delta` to every sum the snapshot keeps from place `from` on: a
// straight loop a row, which the compiler makes wide, where adding up the
// steps again would go a place at a time.
void shift_sums(const eval_frame& frame, eval_snapshot& snap, int32_t from, uint32_t delta) {
    const int32_t end = frame.window_size;
    if (keeps_every_cell(frame, snap)) {
        for (int32_t k = from; k <= end; ++k) {
            snap.sums[k] += delta;
        }
        return;
    }
    // A row's kept sums run from its first kept cell to one past its last;
    // where the box spans the board's width, that last meets the next row's
    // first, which is shifted once.
    const view_box& r = snap.reached;
    const int32_t size = frame.layout.size;
    int32_t k = from;
    for (int32_t y = from / size; y <= r.y1; ++y) {
        const int32_t last = y * size + r.x1 + 1;
        for (int32_t j = std::max(k, y * size + r.x0); j <= last; ++j) {
            snap.sums[j] += delta;
        }
        k = std::max(k, last + 1);
    }
    if (k <= end) {
        snap.sums[end] += delta;
    }
}

// The sums again after the steps of places `first` to `last` (cells the
// snapshot keeps) changed: added up again from `first` to the end of the
// row of `last` (outside the reached box the steps never change, so the
// stretch from one of its rows to the next adds what it added before), and
// every later one moved by what that moved the row's end by.
void sum_changed(const eval_frame& frame, eval_snapshot& snap, int32_t first, int32_t last) {
    if (first > last) {
        return;
    }
    uint32_t run = snap.sums[first];
    if (keeps_every_cell(frame, snap)) {
        const uint32_t was = snap.sums[last + 1];
        for (int32_t k = first; k <= last; ++k) {
            run += static_cast<uint32_t>(snap.steps[k]);
            snap.sums[k + 1] = run;
        }
        shift_sums(frame, snap, last + 2, run - was);
        return;
    }
    const view_box& r = snap.reached;
    const int32_t size = frame.layout.size;
    int32_t k = first;
    for (int32_t y = first / size;; ++y) {
        const int32_t end = y * size + r.x1 + 1;
        if (y == last / size) {
            const uint32_t was = snap.sums[end];
            for (; k < end; ++k) {
                run += static_cast<uint32_t>(snap.steps[k]);
                snap.sums[k + 1] = run;
            }
            shift_sums(frame, snap, end + 1, run - was);
            return;
        }
        const int32_t next = (y + 1) * size + r.x0;
        const uint32_t between = snap.sums[next] - snap.sums[end];
        for (; k < end; ++k) {
            run += static_cast<uint32_t>(snap.steps[k]);
            snap.sums[k + 1] = run;
        }
        run += between;
        snap.sums[next] = run;
        k = next;
    }
}

void insert_own(eval_snapshot& snap, int32_t cell) {
    int32_t* end = snap.own + snap.own_count;
    int32_t* at = std::lower_bound(snap.own, end, cell);
    std::copy_backward(at, end, end + 1);
    *at = cell;
    ++snap.own_count;
}

void erase_own(eval_snapshot& snap, int32_t cell) {
    int32_t* end = snap.own + snap.own_count;
    int32_t* at = std::lower_bound(snap.own, end, cell);
    std::copy(at + 1, end, at);
    --snap.own_count;
}

// How far beyond the cells near a root stone the views are kept. A change
// reaches four cells along its lines, and a leaf's deepest stone lies up to
// three candidate steps past the root move (each reply is near the stone
// before it): with this margin every stone of a leaf, and every cell its
// lines reach, has a view. The cells the wider margin adds are empty and
// far from the stones, so they cost one store each to take.
constexpr int32_t view_margin = room_needed + (leaf_depth - 1) * candidate_reach;

// The views cost about as much to take for a cell as a one-stone leaf saves
// by them, and a move choice scores a few leaves for each root candidate:
// below this many viewed cells a candidate they are kept.
constexpr int32_t views_per_candidate = 6;

int64_t box_area(const view_box& box) {
    return int64_t{box.x1 - box.x0 + 1} * (box.y1 - box.y0 + 1);
}

bool whole_board(const eval_frame& frame) {
    return frame.window_size > max_window_lines * max_window_lines;
}

bool in_box(const view_box& box, int32_t x, int32_t y) {
    return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
}

uint64_t views_of(const uint8_t* coded, int32_t cell, const coded_layout& layout, uint8_t side) {
    const std::array<int32_t, 4> steps = layout.steps();
    uint64_t views = 0;
    for (std::size_t d = 0; d < steps.size(); ++d) {
        views |= uint64_t{line_view(coded, cell, steps[d], side)} << (16 * d);
    }
    return views;
}

// The view along direction d of the four views of `cell`, loaded from its
// two bytes in memory where the machine is little-endian: taking it out of
// the word would cost a copy, a shift and a mask.
uint32_t view_at(const uint64_t* views, int32_t cell, int32_t d) {
    if constexpr (std::endian::native == std::endian::little) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(views + cell) + 2 * d;
        return bytes[0] | uint32_t{bytes[1]} << 8U;
    } else {
        return view_along(views[cell], d);
    }
}

// A cell's line readings and point score.
struct scored_lines {
    line_pack pack;
    int32_t score;
};

// The readings and score of a cell near a stone one of whose views the
// line table leaves undecided: its every line read from its views, the
// undecided ones scanned. Out of line, to keep the registers of the loop
// that meets it.
[[gnu::noinline]] scored_lines undecided_lines(const uint8_t* coded, int32_t cell,
                                               const coded_layout& layout, uint8_t side,
                                               const uint64_t* views, int32_t bonus) {
    line_pack pack = 0;
    const std::array<int32_t, 4> steps = layout.steps();
    for (int32_t d = 0; d < 4; ++d) {
        line_byte line = line_readings[view_at(views, cell, d)];
        if (line == line_undecided) {
            line = scan_line(coded, cell, steps[static_cast<std::size_t>(d)], side);
        }
        pack = with_line(pack, d, line);
    }
    return {pack, point_score(pack, side, bonus)};
}

// The views of the box around `near_box` (the cells near a stone), and the
// box a change may be walked from them in; none when the box is large for
// the number of root candidates.
void take_views(const uint8_t* coded, const eval_frame& frame, const view_box& near_box,
                int32_t candidates, eval_snapshot& snap) {
    const int32_t edge = frame.layout.size - 1;
    const auto around = [&](int32_t margin) {
        return view_box{std::max(near_box.x0 - margin, 0), std::min(near_box.x1 + margin, edge),
                        std::max(near_box.y0 - margin, 0), std::min(near_box.y1 + margin, edge)};
    };
    snap.viewed = around(view_margin);
    const view_box& v = snap.viewed;
    // Weighed on the cells the one-stone leaves at the root candidates read:
    // the rest of the box costs little to take.
    if (int64_t{views_per_candidate} * candidates < box_area(around(room_needed))) {
        // Too few leaves to come for the views to pay for themselves: every
        // leaf is walked on the board instead.
        snap.viewed = {0, -1, 0, -1};
        return;
    }
    // A side at the board's edge needs no margin: past it lies the wall.
    snap.safe = {v.x0 == 0 ? 0 : v.x0 + room_needed, v.x1 == edge ? edge : v.x1 - room_needed,
                 v.y0 == 0 ? 0 : v.y0 + room_needed, v.y1 == edge ? edge : v.y1 - room_needed};
    // Every stone is near itself, and so are the cells of its 5 x 5 block:
    // the stones lie candidate_reach inside each side of the near box that
    // stops short of the board's edge, and their search reads fewer words.
    const view_box stones{near_box.x0 == 0 ? 0 : near_box.x0 + candidate_reach,
                          near_box.x1 == edge ? edge : near_box.x1 - candidate_reach,
                          near_box.y0 == 0 ? 0 : near_box.y0 + candidate_reach,
                          near_box.y1 == edge ? edge : near_box.y1 - candidate_reach};
    fill_line_views(coded, frame.layout, frame.player, v, snap.views, stones);
}

// The field of one cell's view (two bits) that a cell k steps along
// direction d reads: k steps ahead of the viewer in the low byte of its
// direction's half-word, k steps behind it in the high one.
constexpr uint32_t field_at(int32_t direction, int32_t k, bool ahead) {
    return static_cast<uint32_t>(16 * direction + (ahead ? 0 : 8) + 2 * (k - 1));
}

// The board steps of the directions, as layout.steps() makes them.
constexpr std::array<int32_t, 4> step_x = {1, 0, 1, 1};
constexpr std::array<int32_t, 4> step_y = {0, 1, 1, -1};

// The views the changes alter. A changed cell may have changed side: all its
// views again. A cell within four steps along one of its lines reads it in
// one field of one view: that field is the changed cell's state now, as the
// cell's side sees it. (A cell that is itself a change is read again in
// full, from the board as it is now, so the order of the changes does not
// matter.)
[[gnu::noinline]] void advance_views(const uint8_t* coded, const eval_frame& frame,
                                     eval_snapshot& snap, const cell_change* changes,
                                     int32_t change_count) {
    const coded_layout& layout = frame.layout;
    const std::array<int32_t, 4> steps = layout.steps();
    const view_box& v = snap.viewed;
    for (int32_t i = 0; i < change_count; ++i) {
        const int32_t origin = changes[i].cell;
        const int32_t ox = layout.column(origin);
        const int32_t oy = layout.row(origin);
        const uint8_t code = coded[origin];
        if (in_box(v, ox, oy)) {
            const uint8_t side = side_of(code, frame);
            snap.views[origin] = side == no_side ? 0 : views_of(coded, origin, layout, side);
        }
        // The changed cell's state as each side sees it; and whether every
        // cell within four steps of it is in the box, as most are, or past
        // the board beside it (the wall, whose view is never written).
        const uint64_t own_state = cell_state[frame.player][code];
        const uint64_t other_state = cell_state[frame.opponent][code];
        const int32_t edge = layout.size - 1;
        const bool inside =
            (ox - room_needed >= v.x0 || v.x0 == 0) && (ox + room_needed <= v.x1 || v.x1 == edge) &&
            (oy - room_needed >= v.y0 || v.y0 == 0) && (oy + room_needed <= v.y1 || v.y1 == edge);
        for (std::size_t d = 0; d < steps.size(); ++d) {
            for (const int32_t way : {1, -1}) {
                for (int32_t k = 1; k <= room_needed; ++k) {
                    if (!inside && !in_box(v, ox + way * k * step_x[d], oy + way * k * step_y[d])) {
                        continue; // past the box
                    }
                    const int32_t cell = origin + way * k * steps[d];
                    const uint8_t seen = coded[cell];
                    if (seen != frame.player && seen != frame.opponent && seen != code_empty) {
                        continue; // a view that stays 0
                    }
                    const uint64_t state = seen == frame.player ? own_state : other_state;
                    // The viewer is k steps before the change when it
                    // looks ahead at it (way < 0), k steps after otherwise.
                    const uint32_t at = field_at(static_cast<int32_t>(d), k, way < 0);
                    snap.views[cell] = (snap.views[cell] & ~(uint64_t{3} << at)) | state << at;
                }
            }
        }
    }
}

near_cells find_near_cells(const uint8_t* coded, const uint8_t* near, const coded_layout& layout,
                           const view_box& r) {
    near_cells seen{{layout.size, -1, layout.size, -1}, 0};
    const int32_t width = r.x1 - r.x0 + 1;
    for (int32_t y = r.y0; y <= r.y1; ++y) {
        const uint8_t* row_near = near + layout.at(r.x0, y);
        const uint8_t* row_code = coded + layout.at(r.x0, y);
        uint8_t any = 0;
        int32_t empty_near = 0;
        for (int32_t i = 0; i < width; ++i) {
            any |= row_near[i];
            empty_near += (row_near[i] != 0) & (row_code[i] == code_empty);
        }
        if (any == 0) {
            continue;
        }
        int32_t first = 0;
        while (row_near[first] == 0) {
            ++first;
        }
        int32_t last = width - 1;
        while (row_near[last] == 0) {
            --last;
        }
        const view_box& b = seen.box;
        seen.box = {std::min(b.x0, r.x0 + first), std::max(b.x1, r.x0 + last), std::min(b.y0, y),
                    y};
        seen.candidates += empty_near;
    }
    return seen;
}

// The arrays a snapshot is taken into and what of the frame that needs, in
// locals: a store to one of the arrays could otherwise be to the snapshot's
// or the frame's own fields, which would then be read again after each.
struct snapshot_writer {
    line_pack* packs;
    int32_t* scores;
    int32_t* steps;
    int32_t* own;
    int32_t own_count;
    const uint64_t* views;
    const int32_t* bonus;
    uint8_t player;
    uint8_t opponent;

    snapshot_writer(const eval_frame& frame, const eval_snapshot& snap)
        : packs(snap.packs), scores(snap.scores), steps(snap.steps), own(snap.own),
          own_count(snap.own_count), views(snap.views), bonus(frame.bonus), player(frame.player),
          opponent(frame.opponent) {}

    // A quiet cell's entries at window cell `cell`, place `k`: no line
    // reads a stone, so its score is its bonus.
    void take_quiet(int32_t cell, int32_t k) {
        packs[cell] = 0;
        scores[cell] = bonus[cell];
        steps[k] = quiet_step(bonus[cell]);
    }
};

// The snapshot's entries for window cell `cell` at place `k`, one with a
// stone in its 5 x 5 block, its readings from the board.
[[gnu::always_inline]] inline void take_near_cell(const uint8_t* coded, const coded_layout& layout,
                                                  snapshot_writer& w, int32_t k, int32_t cell) {
    // side_of by the tests, which tell the compiler the side is one of the
    // two players' and so keep the line reads' tables in hand.
    const uint8_t code = coded[cell];
    const uint8_t side = code == w.player                             ? w.player
                         : (code == code_empty || code == w.opponent) ? w.opponent
                                                                      : no_side;
    int32_t score = 0;
    line_pack pack = 0;
    if (side != no_side) {
        pack = read_lines(coded, cell, layout, side);
        score = point_score(pack, side, w.bonus[cell]);
    }
    w.packs[cell] = pack;
    w.scores[cell] = score;
    if (code == w.player) {
        w.steps[k] = 0;
        w.own[w.own_count++] = cell;
    } else {
        w.steps[k] = integer_step(code, score, w.opponent);
    }
}

// `count` quiet cells (empty, with no stone in their 5 x 5 block): a
// straight loop the compiler makes wide. The frame's bonus is no array of
// the snapshot's, and said so the loop tests fewer overlaps at each of its
// starts, which on a box's short rows costs more than the cells. (Said of
// every array, the stores would become library calls.)
void take_quiet_cells(line_pack* packs, int32_t* scores, int32_t* steps,
                      const int32_t* __restrict bonus, int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
        packs[x] = 0;
        scores[x] = bonus[x];
        steps[x] = quiet_step(bonus[x]);
    }
}

// Columns x0 to x1 of row y of a whole-board window, every cell a quiet one.
void take_quiet_run(const coded_layout& layout, snapshot_writer& w, int32_t y, int32_t x0,
                    int32_t x1) {
    const int32_t cell = layout.at(x0, y);
    take_quiet_cells(w.packs + cell, w.scores + cell, w.steps + y * layout.size + x0,
                     w.bonus + cell, x1 - x0 + 1);
}

// The quiet cells of rows r.y0 to r.y1, columns r.x0 to r.x1 of a
// whole-board window: all of them but those of `near_box`.
void take_quiet_box(const coded_layout& layout, snapshot_writer& w, const view_box& r,
                    const view_box& near_box) {
    for (int32_t y = r.y0; y <= r.y1; ++y) {
        if (y < near_box.y0 || y > near_box.y1) {
            take_quiet_run(layout, w, y, r.x0, r.x1);
        } else {
            take_quiet_run(layout, w, y, r.x0, near_box.x0 - 1);
            take_quiet_run(layout, w, y, near_box.x1 + 1, r.x1);
        }
    }
}

// The cells of `near_box` (board cells) for `player`, those near a stone
// with their readings from the views; the quiet others written too unless
// the frame wrote them. The arrays in locals (a store to one of them could
// otherwise be to the writer's fields, which would be read again after
// each cell), the player a constant, and a cell's four readings kept apart
// until its score is added up from them, where a pack would be taken apart
// again: so the loop keeps few values beside its pointers.
template <uint8_t player>
void take_viewed_near_box(const uint8_t* coded, const uint8_t* near, const coded_layout& layout,
                          snapshot_writer& w, const view_box& near_box, bool quiet_taken) {
    constexpr uint8_t opponent = 3 - player;
    line_pack* const packs = w.packs;
    int32_t* const scores = w.scores;
    int32_t* const steps = w.steps;
    const uint64_t* const views = w.views;
    const int32_t* const bonus = w.bonus;
    int32_t* own_end = w.own + w.own_count;
    const view_box b = near_box;
    for (int32_t y = b.y0; y <= b.y1; ++y) {
        const int32_t to_place = y * layout.size - layout.at(0, y);
        const int32_t end = layout.at(b.x1, y);
        for (int32_t cell = layout.at(b.x0, y); cell <= end; ++cell) {
            const int32_t k = cell + to_place;
            if (near[cell] == 0) {
                if (!quiet_taken) {
                    w.take_quiet(cell, k);
                }
                continue;
            }
            const uint8_t code = coded[cell];
            if (code == code_other) {
                packs[cell] = 0;
                scores[cell] = 0;
                steps[k] = 0;
                continue;
            }
            // Decided readings lie below line_undecided, so a reading
            // indexes line_sums as it is.
            const uint32_t r0 = line_readings[view_at(views, cell, 0)];
            const uint32_t r1 = line_readings[view_at(views, cell, 1)];
            const uint32_t r2 = line_readings[view_at(views, cell, 2)];
            const uint32_t r3 = line_readings[view_at(views, cell, 3)];
            const uint32_t any = r0 | r1 | r2 | r3;
            static_assert((line_reading_mask & line_undecided) == 0);
            int32_t score = bonus[cell];
            line_pack pack = 0;
            if ((any & line_undecided) != 0) {
                const uint8_t side = code == player ? player : opponent;
                const scored_lines lines = undecided_lines(coded, cell, layout, side, views, score);
                pack = lines.pack;
                score = lines.score;
            } else if (any != 0) {
                pack = r0 | r1 << 8U | r2 << 16U | r3 << 24U;
                const bool first = (code == player) == (player == code_first);
                score = point_score_of_sums(
                    line_sums[r0] + line_sums[r1] + line_sums[r2] + line_sums[r3], first, score);
            }
            packs[cell] = pack;
            scores[cell] = score;
            if (code == player) {
                steps[k] = 0;
                *own_end++ = cell;
            } else {
                steps[k] = integer_step(code, score, opponent);
            }
        }
    }
    w.own_count = static_cast<int32_t>(own_end - w.own);
}

// The cells of `near_box` (board cells): those near a stone scored, the
// others quiet. Row by row in index order, so the own stones come in order.
void take_near_box(const uint8_t* coded, const uint8_t* near, const coded_layout& layout,
                   snapshot_writer& w, const view_box& near_box) {
    for (int32_t y = near_box.y0; y <= near_box.y1; ++y) {
        const int32_t cell0 = layout.at(0, y);
        const int32_t place0 = y * layout.size;
        for (int32_t x = near_box.x0; x <= near_box.x1; ++x) {
            const int32_t cell = cell0 + x;
            if (near[cell] != 0) {
                take_near_cell(coded, layout, w, place0 + x, cell);
            } else {
                w.take_quiet(cell, place0 + x);
            }
        }
    }
}

view_box clipped(const view_box& b, int32_t size) {
    if (b.x0 > b.x1 || b.y0 > b.y1) {
        return {0, -1, 0, -1};
    }
    return {std::max(b.x0, 0), std::min(b.x1, size - 1), std::max(b.y0, 0),
            std::min(b.y1, size - 1)};
}

// The cells several changes reach (collect_changes): walked from the
// snapshot's views where it keeps those of every cell the changes reach
// along their lines (every change in its safe box), else along the board.
// Out of line: asked only for leaves of several changes, and inlined it
// changed the code of the one-stone leaf's path around it for the worse.
[[gnu::noinline]] int32_t collect_several(const uint8_t* coded, const eval_frame& frame,
                                          const eval_snapshot& snap, const cell_change* changes,
                                          int32_t change_count, change_scratch& scratch) {
    if (change_count <= most_viewed_changes && snap.safe.x0 <= snap.safe.x1) {
        const int32_t count = collect_viewed_changes(coded, frame, snap.packs, snap.views,
                                                     snap.safe, changes, change_count, scratch);
        if (count != not_viewed) {
            return count;
        }
    }
    return collect_changes(coded, frame, snap.packs, changes, change_count, scratch);
}

// The whole-board part of take_snapshot, up to the fold. Out of line: its
// loops and a window list's need their registers apart.
[[gnu::noinline]] void take_whole_board(const uint8_t* coded, const uint8_t* near,
                                        const eval_frame& frame, eval_snapshot& snap,
                                        const near_cells* given, bool quiet_taken) {
    const view_box& r = snap.reached;
    const near_cells seen =
        given != nullptr ? *given : find_near_cells(coded, near, frame.layout, r);
    if (snap.views != nullptr && seen.box.x0 <= seen.box.x1) {
        take_views(coded, frame, seen.box, seen.candidates, snap);
    }
    const bool from_views = snap.viewed.x0 <= snap.viewed.x1;
    const coded_layout layout = frame.layout;
    snapshot_writer w(frame, snap);
    // The cells near a stone lie in seen.box, and that in the reached box;
    // the rest of the reached box is quiet.
    if (!quiet_taken) {
        take_quiet_box(layout, w, r, seen.box);
    }
    if (!from_views) {
        take_near_box(coded, near, layout, w, seen.box);
    } else if (frame.player == code_first) {
        take_viewed_near_box<code_first>(coded, near, layout, w, seen.box, quiet_taken);
    } else {
        take_viewed_near_box<code_second>(coded, near, layout, w, seen.box, quiet_taken);
    }
    snap.own_count = w.own_count;
    if (keeps_every_cell(frame, snap)) {
        sum_every_cell(frame, snap);
    } else {
        sum_reached(frame, snap);
    }
}

} // namespace

void take_snapshot(const uint8_t* coded, const uint8_t* near, const eval_frame& frame,
                   eval_snapshot& snap, const view_box& reached, const near_cells* given,
                   bool quiet_taken) {
    const int32_t size = frame.layout.size;
    snap.own_count = 0;
    snap.reached = whole_board(frame) ? clipped(reached, size) : view_box{0, size - 1, 0, size - 1};
    snap.viewed = {0, -1, 0, -1};
    snap.safe = {0, -1, 0, -1};
    if (!whole_board(frame)) {
        const coded_layout layout = frame.layout;
        snapshot_writer w(frame, snap);
        for (int32_t k = 0; k < frame.window_size; ++k) {
            const int32_t cell = frame.window_cells[k];
            if (near[cell] != 0) {
                take_near_cell(coded, layout, w, k, cell);
            } else {
                w.take_quiet(cell, k);
            }
        }
        snap.own_count = w.own_count;
        sum_every_cell(frame, snap);
        finish_snapshot(frame, snap);
        return;
    }
    take_whole_board(coded, near, frame, snap, given, quiet_taken);
    finish_snapshot(frame, snap);
}

namespace {

// The leaf from the `count` cells the collection touched: their steps on
// the leaf's position, those that differ from the snapshot's folded in. Out
// of line, so that evaluate_from keeps no registers for the one-stone leaf.
[[gnu::noinline]] int32_t fold_touched(const uint8_t* coded, const eval_frame& frame,
                                       const eval_snapshot& snap, const cell_change* changes,
                                       int32_t change_count, change_scratch& scratch,
                                       int32_t count) {
    // In locals: the stores into the scratch arrays could otherwise be to
    // the frame's or the snapshot's fields, which would be read again after
    // each.
    touched_cell* touched = scratch.touched;
    int32_t* slot_of = scratch.slot_of;
    const int32_t* scores = snap.scores;
    const int32_t* bonus = frame.bonus;
    const uint8_t player = frame.player;
    const uint8_t opponent = frame.opponent;
    int32_t stops = 0;
    for (int32_t i = 0; i < count; ++i) {
        touched_cell t = touched[i];
        slot_of[t.cell] = -1;
        const uint8_t code = coded[t.cell];
        const uint8_t side = code == player                             ? player
                             : (code == opponent || code == code_empty) ? opponent
                                                                        : no_side;
        const int32_t score = side == no_side ? 0 : point_score(t.pack, side, bonus[t.cell]);
        const int32_t score_was = scores[t.cell];
        const bool own = code == player;
        t.own = own ? 1 : 0;
        t.value = own ? score : integer_step(code, score, opponent);
        if (t.changed == 0) {
            // The cell holds what it held: its step moves only with its score.
            if (score == score_was ||
                (!own && t.value == integer_step(code, score_was, opponent))) {
                continue;
            }
        } else {
            const uint8_t was = code_before(t, coded, changes, change_count);
            const bool own_was = was == player;
            if (own_was == own &&
                (own ? score == score_was : t.value == integer_step(was, score_was, opponent))) {
                continue;
            }
        }
        touched[stops++] = t;
    }
    sort_by_cell(scratch.touched, stops, change_count > 1);
    return fold_from(frame, snap, scratch.touched, stops);
}

} // namespace

int32_t evaluate_from(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    int32_t count = 0;
    const bool viewed_change =
        change_count == 1 && snap.safe.x0 <= snap.safe.x1 &&
        in_box(snap.safe, frame.layout.column(changes[0].cell), frame.layout.row(changes[0].cell));
    if (viewed_change) {
        // The one-stone leaf as the call's tail: it keeps no registers here.
        if (one_change_walks(frame, changes[0])) {
            return evaluate_one_change(coded, frame, snap, changes[0], scratch.touched);
        }
        count = collect_one_change(coded, frame, snap.packs, snap.views, changes[0], scratch);
    } else if (change_count > 1) {
        count = collect_several(coded, frame, snap, changes, change_count, scratch);
    } else {
        count = collect_changes(coded, frame, snap.packs, changes, change_count, scratch);
    }
    return fold_touched(coded, frame, snap, changes, change_count, scratch, count);
}

void advance_snapshot(const uint8_t* coded, const eval_frame& frame, eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    const int32_t count = collect_several(coded, frame, snap, changes, change_count, scratch);
    int32_t first_place = frame.window_size;
    int32_t last_place = -1;
    for (int32_t i = 0; i < count; ++i) {
        const touched_cell& t = scratch.touched[i];
        scratch.slot_of[t.cell] = -1;
        const uint8_t code = coded[t.cell];
        const int32_t score = score_of(t.pack, side_of(code, frame), frame, t.cell);
        const int32_t place = frame.window_place[t.cell];
        snap.packs[t.cell] = t.pack;
        snap.scores[t.cell] = score;
        snap.steps[place] = code == frame.player ? 0 : integer_step(code, score, frame.opponent);
        first_place = std::min(first_place, place);
        last_place = std::max(last_place, place);
        const bool own_was = code_before(t, coded, changes, change_count) == frame.player;
        if (own_was && code != frame.player) {
            erase_own(snap, t.cell);
        } else if (!own_was && code == frame.player) {
            insert_own(snap, t.cell);
        }
    }
    if (whole_board(frame)) {
        sum_changed(frame, snap, first_place, last_place);
    } else {
        // A narrow window's few places, added up again from the first.
        uint32_t run = snap.sums[first_place];
        for (int32_t k = first_place; k < frame.window_size; ++k) {
            run += static_cast<uint32_t>(snap.steps[k]);
            snap.sums[k + 1] = run;
        }
    }
    finish_snapshot(frame, snap);
    if (snap.viewed.x0 <= snap.viewed.x1) {
        advance_views(coded, frame, snap, changes, change_count);
    }
}

} // namespace lanthor
