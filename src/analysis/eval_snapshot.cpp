#include "analysis/eval_snapshot.h"

#include <algorithm>

#include "analysis/exact_fold.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

// The integer step of a cell that is not the player's stone.
int32_t integer_step(uint8_t code, int32_t score, const eval_frame& frame) {
    if (code == frame.opponent) {
        return wrap_sub(0, score);
    }
    if (code == code_empty && score > empty_threat_threshold) {
        return wrap_sub(0, wrap_mul(empty_threat_weight, score));
    }
    return 0;
}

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

} // namespace

void take_snapshot(const uint8_t* coded, const uint8_t* near, const eval_frame& frame,
                   eval_snapshot& snap) {
    snap.own_count = 0;
    for (int32_t k = 0; k < frame.window_size; ++k) {
        const int32_t cell = frame.window_cells[k];
        const uint8_t code = coded[cell];
        if (near[cell] == 0) {
            // An empty cell with no stone in its 5 x 5 block: quiet lines,
            // worth its centre bonus to the opponent.
            const int32_t bonus = frame.bonus[cell];
            snap.packs[cell] = 0;
            snap.scores[cell] = bonus;
            snap.steps[k] = integer_step(code_empty, bonus, frame);
            continue;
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
            snap.steps[k] = integer_step(code, score, frame);
        }
    }
    snap.sums[0] = 0;
    sum_from(frame, snap, 0);
    finish_snapshot(frame, snap);
}

int32_t evaluate_from(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    const int32_t count = collect_changes(coded, frame, snap.packs, changes, change_count, scratch);
    int32_t stops = 0;
    for (int32_t i = 0; i < count; ++i) {
        touched_cell t = scratch.touched[i];
        scratch.slot_of[t.cell] = -1;
        const uint8_t was = code_before(t, coded, changes, change_count);
        const uint8_t code = coded[t.cell];
        const int32_t score = score_of(t.pack, side_of(code, frame), frame, t.cell);
        const int32_t score_was = snap.scores[t.cell];
        t.own = code == frame.player ? 1 : 0;
        t.value = t.own != 0 ? score : integer_step(code, score, frame);
        const bool own_was = was == frame.player;
        const bool same =
            own_was == (t.own != 0) &&
            (own_was ? score == score_was : t.value == integer_step(was, score_was, frame));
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
        snap.steps[place] = code == frame.player ? 0 : integer_step(code, score, frame);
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
}

} // namespace lanthor
