#include "analysis/eval_snapshot.h"

#include <algorithm>
#include <array>

#include "analysis/board_eval.h"
#include "analysis/exact_fold.h"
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
    if (t.changed != 0) {
        for (int32_t i = 0; i < change_count; ++i) {
            if (changes[i].cell == t.cell) {
                return changes[i].was;
            }
        }
    }
    return coded[t.cell];
}

// A leaf's stops are a handful, often in order already: insertion sort,
// with std::sort for the rare long list.
void sort_by_cell(touched_cell* cells, int32_t count) {
    constexpr int32_t short_list = 24;
    if (count > short_list) {
        std::sort(cells, cells + count,
                  [](const touched_cell& a, const touched_cell& b) { return a.cell < b.cell; });
        return;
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

void sum_from(const eval_frame& frame, eval_snapshot& snap, int32_t first_place) {
    uint32_t run = snap.sums[first_place];
    for (int32_t k = first_place; k < frame.window_size; ++k) {
        run += static_cast<uint32_t>(snap.steps[k]);
        snap.sums[k + 1] = run;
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

// How far beyond the cells near a root stone the views are kept: the
// stones of a line of the search lie within the candidate reach of one
// another, and a change reaches four cells along its lines.
constexpr int32_t view_margin = candidate_reach + room_needed;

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

// The views of the box around `near_box` (the cells near a stone), and the
// box a change may be walked from them in; none when the box is large for
// the number of root candidates.
void take_views(const uint8_t* coded, const eval_frame& frame, const view_box& near_box,
                int32_t candidates, eval_snapshot& snap) {
    const int32_t edge = frame.layout.size - 1;
    snap.viewed = {
        std::max(near_box.x0 - view_margin, 0), std::min(near_box.x1 + view_margin, edge),
        std::max(near_box.y0 - view_margin, 0), std::min(near_box.y1 + view_margin, edge)};
    const view_box& v = snap.viewed;
    if (int64_t{views_per_candidate} * candidates < box_area(v)) {
        // Too few leaves to come for the views to pay for themselves: every
        // leaf is walked on the board instead.
        snap.viewed = {0, -1, 0, -1};
        return;
    }
    // A side at the board's edge needs no margin: past it lies the wall.
    snap.safe = {v.x0 == 0 ? 0 : v.x0 + room_needed, v.x1 == edge ? edge : v.x1 - room_needed,
                 v.y0 == 0 ? 0 : v.y0 + room_needed, v.y1 == edge ? edge : v.y1 - room_needed};
    for (int32_t y = v.y0; y <= v.y1; ++y) {
        for (int32_t cell = frame.layout.at(v.x0, y), end = frame.layout.at(v.x1, y); cell <= end;
             ++cell) {
            const uint8_t side = side_of(coded[cell], frame);
            snap.views[cell] = side == no_side ? 0 : views_of(coded, cell, frame.layout, side);
        }
    }
}

// The views the changes alter: their own, and those of the cells within four
// steps along their lines.
void advance_views(const uint8_t* coded, const eval_frame& frame, eval_snapshot& snap,
                   const cell_change* changes, int32_t change_count) {
    const coded_layout& layout = frame.layout;
    const std::array<int32_t, 4> steps = layout.steps();
    // A changed cell may change side: all its views. A cell along one of
    // its lines: that line's view only.
    const auto renew = [&](int32_t cell, int32_t direction) {
        if (coded[cell] == code_wall ||
            !in_box(snap.viewed, layout.column(cell), layout.row(cell))) {
            return;
        }
        const uint8_t side = side_of(coded[cell], frame);
        if (side == no_side) {
            snap.views[cell] = 0;
        } else if (direction < 0) {
            snap.views[cell] = views_of(coded, cell, layout, side);
        } else {
            const auto shift = static_cast<uint32_t>(16 * direction);
            const uint32_t view =
                line_view(coded, cell, steps[static_cast<std::size_t>(direction)], side);
            snap.views[cell] = (snap.views[cell] & ~(uint64_t{0xffffU} << shift)) | uint64_t{view}
                                                                                        << shift;
        }
    };
    for (int32_t i = 0; i < change_count; ++i) {
        const int32_t origin = changes[i].cell;
        renew(origin, -1);
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t step = steps[static_cast<std::size_t>(d)];
            for (const int32_t way : {step, -step}) {
                for (int32_t k = 1; k <= room_needed && coded[origin + k * way] != code_wall; ++k) {
                    renew(origin + k * way, d);
                }
            }
        }
    }
}

} // namespace

void take_snapshot(const uint8_t* coded, const uint8_t* near, const eval_frame& frame,
                   eval_snapshot& snap) {
    snap.own_count = 0;
    const bool keeps_views = snap.views != nullptr && whole_board(frame);
    view_box near_box{frame.layout.size, -1, frame.layout.size, -1};
    int32_t candidates = 0;
    for (int32_t k = 0; k < frame.window_size; ++k) {
        const int32_t cell = frame.window_cells[k];
        const uint8_t code = coded[cell];
        if (near[cell] == 0) {
            // An empty cell with no stone in its 5 x 5 block: quiet lines,
            // worth its centre bonus to the opponent.
            const int32_t bonus = frame.bonus[cell];
            snap.packs[cell] = 0;
            snap.scores[cell] = bonus;
            snap.steps[k] = integer_step(code_empty, bonus, frame.opponent);
            continue;
        }
        if (keeps_views) {
            candidates += code == code_empty ? 1 : 0;
            const int32_t x = frame.layout.column(cell);
            const int32_t y = frame.layout.row(cell);
            near_box = {std::min(near_box.x0, x), std::max(near_box.x1, x),
                        std::min(near_box.y0, y), std::max(near_box.y1, y)};
        }
        const uint8_t side = side_of(code, frame);
        const line_pack pack = side != no_side ? read_lines(coded, cell, frame.layout, side) : 0;
        const int32_t score = score_of(pack, side, frame, cell);
        snap.packs[cell] = pack;
        snap.scores[cell] = score;
        snap.steps[k] = 0;
        if (code == frame.player) {
            snap.own[snap.own_count++] = cell;
        } else {
            snap.steps[k] = integer_step(code, score, frame.opponent);
        }
    }
    snap.sums[0] = 0;
    sum_from(frame, snap, 0);
    finish_snapshot(frame, snap);
    snap.viewed = {0, -1, 0, -1};
    snap.safe = {0, -1, 0, -1};
    if (keeps_views && near_box.x0 <= near_box.x1) {
        take_views(coded, frame, near_box, candidates, snap);
    }
}

int32_t evaluate_from(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    int32_t count = 0;
    const bool viewed_change =
        change_count == 1 && snap.safe.x0 <= snap.safe.x1 &&
        in_box(snap.safe, frame.layout.column(changes[0].cell), frame.layout.row(changes[0].cell));
    if (viewed_change) {
        int32_t score = 0;
        if (evaluate_one_change(coded, frame, snap, changes[0], scratch.touched, score)) {
            return score;
        }
        count = collect_one_change(coded, frame, snap.packs, snap.views, changes[0], scratch);
    } else {
        count = collect_changes(coded, frame, snap.packs, changes, change_count, scratch);
    }
    int32_t stops = 0;
    for (int32_t i = 0; i < count; ++i) {
        touched_cell t = scratch.touched[i];
        scratch.slot_of[t.cell] = -1;
        const uint8_t was = code_before(t, coded, changes, change_count);
        const uint8_t code = coded[t.cell];
        const int32_t score = score_of(t.pack, side_of(code, frame), frame, t.cell);
        const int32_t score_was = snap.scores[t.cell];
        t.own = code == frame.player ? 1 : 0;
        t.value = t.own != 0 ? score : integer_step(code, score, frame.opponent);
        const bool own_was = was == frame.player;
        const bool same = own_was == (t.own != 0) &&
                          (own_was ? score == score_was
                                   : t.value == integer_step(was, score_was, frame.opponent));
        if (!same) {
            scratch.touched[stops++] = t;
        }
    }
    sort_by_cell(scratch.touched, stops);
    return fold_from(frame, snap, scratch.touched, stops);
}

void advance_snapshot(const uint8_t* coded, const eval_frame& frame, eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    const int32_t count = collect_changes(coded, frame, snap.packs, changes, change_count, scratch);
    int32_t first_place = frame.window_size;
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
        const bool own_was = code_before(t, coded, changes, change_count) == frame.player;
        if (own_was && code != frame.player) {
            erase_own(snap, t.cell);
        } else if (!own_was && code == frame.player) {
            insert_own(snap, t.cell);
        }
    }
    sum_from(frame, snap, first_place);
    finish_snapshot(frame, snap);
    if (snap.viewed.x0 <= snap.viewed.x1) {
        advance_views(coded, frame, snap, changes, change_count);
    }
}

} // namespace lanthor
