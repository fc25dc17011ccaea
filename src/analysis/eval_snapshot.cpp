#include "analysis/eval_snapshot.h"

#include <algorithm>
#include <array>
#include <limits>

#include "analysis/board_eval.h"
#include "boundary/wrapping.h"

namespace lanthor {
namespace {

constexpr uint8_t no_side = 0;
constexpr int32_t always_read = room_needed; // room for five looks this far

// Whose point score a cell of this kind adds to the evaluation: the player's
// for the player's stones, the opponent's for the opponent's stones and for
// empty cells, nobody's for any other value.
uint8_t side_of(uint8_t code, const eval_frame& frame) {
    if (code == frame.player) {
        return frame.player;
    }
    return (code == frame.opponent || code == code_empty) ? frame.opponent : no_side;
}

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

line_byte line_of(line_pack pack, int32_t direction) {
    return static_cast<line_byte>(pack >> (8 * direction));
}

int32_t score_of(line_pack pack, uint8_t side, const eval_frame& frame, int32_t cell) {
    return side == no_side ? 0 : point_score(pack, side, frame.bonus[cell]);
}

// Collects the changed cells and the cells whose line readings differ from
// the snapshot's; returns how many.
class collector {
public:
    collector(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
              change_scratch& scratch)
        : coded_(coded), frame_(frame), snap_(snap), scratch_(scratch) {}

    int32_t run(const cell_change* changes, int32_t change_count) {
        // A changed cell may change side, so all its lines are read again.
        for (int32_t i = 0; i < change_count; ++i) {
            const int32_t cell = changes[i].cell;
            if (frame_.window_place[cell] >= 0 && scratch_.slot_of[cell] < 0) {
                const uint8_t side = side_of(coded_[cell], frame_);
                const line_pack pack =
                    side == no_side ? 0 : read_lines(coded_, cell, frame_.layout, side);
                add(cell, pack, 1);
            }
        }
        const std::array<int32_t, 4> steps = frame_.layout.steps();
        for (int32_t i = 0; i < change_count; ++i) {
            for (int32_t d = 0; d < 4; ++d) {
                const int32_t step = steps[static_cast<std::size_t>(d)];
                walk(changes[i].cell, step, d);
                walk(changes[i].cell, -step, d);
            }
        }
        return count_;
    }

private:
    void add(int32_t cell, line_pack pack, uint8_t changed) {
        scratch_.slot_of[cell] = count_;
        scratch_.touched[count_++] = {cell, pack, 0, 0, changed};
    }

    // Reads again line `direction` of every window cell along `step` from
    // `origin` that may read `origin`. Seen from such a cell, the cells in
    // between are either free of the side's opponent and at most four, which
    // room for five may read through, or the side's stones with at most one
    // empty cell, which the run scans read through.
    void walk(int32_t origin, int32_t step, int32_t direction) {
        bool seen_first = false; // a first player's stone lies in between
        bool seen_second = false;
        bool runs_readable = true; // nothing in between but stones and one empty cell
        bool seen_empty = false;
        int32_t k = 1;
        for (int32_t cell = origin + step;; cell += step, ++k) {
            const uint8_t code = coded_[cell];
            if (code == code_wall) {
                break;
            }
            if (code != code_other && frame_.window_place[cell] >= 0) {
                const uint8_t side = code == frame_.player ? frame_.player : frame_.opponent;
                const bool blocked = side == code_first ? seen_second : seen_first;
                if (!blocked && (k <= always_read || runs_readable)) {
                    reread(cell, step, direction, side);
                }
            }
            seen_first = seen_first || code == code_first;
            seen_second = seen_second || code == code_second;
            runs_readable =
                runs_readable && code != code_other && !(seen_empty && code == code_empty);
            seen_empty = seen_empty || code == code_empty;
            if ((seen_first && seen_second) || (k >= always_read && !runs_readable)) {
                break;
            }
        }
    }

    void reread(int32_t cell, int32_t step, int32_t direction, uint8_t side) {
        const int32_t slot = scratch_.slot_of[cell];
        if (slot >= 0 && scratch_.touched[slot].changed != 0) {
            return; // read in full already
        }
        const line_byte line = read_line(coded_, cell, step, side);
        if (slot >= 0) {
            touched_cell& t = scratch_.touched[slot];
            t.pack = with_line(t.pack, direction, line);
        } else if (line != line_of(snap_.packs[cell], direction)) {
            add(cell, with_line(snap_.packs[cell], direction, line), 0);
        }
    }

    const uint8_t* coded_;
    const eval_frame& frame_;
    const eval_snapshot& snap_;
    change_scratch& scratch_;
    int32_t count_ = 0;
};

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

// The own-stone and integer steps, replayed in index order: the snapshot's
// own stones and the touched cells (sorted) as the stops, prefix sums in
// between.
int32_t fold(const eval_frame& frame, const eval_snapshot& snap, const touched_cell* stops,
             int32_t stop_count) {
    constexpr int32_t none = std::numeric_limits<int32_t>::max();
    int32_t total = 0;
    int32_t place = 0; // first window place not yet added
    int32_t o = 0;
    int32_t s = 0;
    while (o < snap.own_count || s < stop_count) {
        const int32_t own_cell = o < snap.own_count ? snap.own[o] : none;
        const int32_t stop_cell = s < stop_count ? stops[s].cell : none;
        const int32_t cell = std::min(own_cell, stop_cell);
        const int32_t at = frame.window_place[cell];
        total = wrap_add(total, static_cast<int32_t>(snap.sums[at] - snap.sums[place]));
        if (stop_cell == cell) {
            total = stops[s].own != 0 ? add_one_and_a_half(total, stops[s].value)
                                      : wrap_add(total, stops[s].value);
            ++s;
            o += own_cell == cell ? 1 : 0;
        } else {
            total = add_one_and_a_half(total, snap.scores[cell]);
            ++o;
        }
        place = at + 1;
    }
    return wrap_add(total, static_cast<int32_t>(snap.sums[frame.window_size] - snap.sums[place]));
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
        const uint8_t side = side_of(code, frame);
        // A cell with no stone in its 5 x 5 block has quiet lines for both.
        const line_pack pack =
            side != no_side && near[cell] != 0 ? read_lines(coded, cell, frame.layout, side) : 0;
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
}

int32_t evaluate_from(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    const int32_t count = collector(coded, frame, snap, scratch).run(changes, change_count);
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
    touched_cell* first = scratch.touched;
    std::sort(first, first + stops,
              [](const touched_cell& a, const touched_cell& b) { return a.cell < b.cell; });
    return fold(frame, snap, first, stops);
}

void advance_snapshot(const uint8_t* coded, const eval_frame& frame, eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    const int32_t count = collector(coded, frame, snap, scratch).run(changes, change_count);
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
}

} // namespace lanthor
