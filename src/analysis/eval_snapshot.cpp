#include "analysis/eval_snapshot.h"

#include <algorithm>
#include <array>
#include <limits>

#include "analysis/board_eval.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

constexpr uint8_t no_side = 0;
constexpr int32_t always_read = room_needed; // room for five looks this far
// Windows this small are searched from their cells towards the changes
// rather than from the changes along their lines.
constexpr int32_t small_window = 16;
constexpr uint32_t both_players = (1U << code_first) | (1U << code_second);
constexpr uint32_t no_view = ~0U;

// For four cells in a row as states for one side: whether they are all the
// side's stones but at most one empty cell.
constexpr std::array<bool, 256> make_runs_through() {
    std::array<bool, 256> table{};
    for (uint32_t cells = 0; cells < table.size(); ++cells) {
        int32_t empties = 0;
        bool other = false;
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t state = (cells >> (2 * i)) & 3U;
            empties += state == 0 ? 1 : 0;
            other = other || state > 1;
        }
        table[cells] = !other && empties <= 1;
    }
    return table;
}
constexpr std::array<bool, 256> runs_through = make_runs_through();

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
        // A window of more than small_window cells is the whole board: every
        // cell a walk reaches lies in it.
        if (frame_.window_size <= small_window) {
            for (int32_t k = 0; k < frame_.window_size; ++k) {
                for (int32_t i = 0; i < change_count; ++i) {
                    look_towards(frame_.window_cells[k], changes[i].cell);
                }
            }
            return count_;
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

    // Reads again line `direction` of every cell along `step` from `origin`
    // that may read `origin`: the four nearest, whose views for the line
    // table hold `origin`, and beyond them cells whose runs reach it. The
    // views slide along with the cell, for both sides at once (a reading is
    // the same seen from either end of its line).
    void walk(int32_t origin, int32_t step, int32_t direction) {
        const std::array<uint8_t, 5>& first = cell_state[code_first];
        const std::array<uint8_t, 5>& second = cell_state[code_second];
        int32_t cell = origin + step;
        if (coded_[cell] == code_wall) {
            return;
        }
        uint32_t ahead_first = 0; // the four cells beyond `cell`, nearest in the low bits
        uint32_t ahead_second = 0;
        uint32_t behind_first = 0; // the four before it
        uint32_t behind_second = 0;
        for (int32_t i = 4; i >= 1; --i) {
            ahead_first = ahead_first << 2 | first[coded_[cell + i * step]];
            ahead_second = ahead_second << 2 | second[coded_[cell + i * step]];
            behind_first = behind_first << 2 | first[coded_[cell - i * step]];
            behind_second = behind_second << 2 | second[coded_[cell - i * step]];
        }
        for (int32_t k = 1;; ++k) {
            const uint8_t code = coded_[cell];
            if (code != code_other) {
                const uint8_t side = code == frame_.player ? frame_.player : frame_.opponent;
                reread(cell, step, direction, side,
                       side == code_first ? (ahead_first | behind_first << 8)
                                          : (ahead_second | behind_second << 8));
            }
            const int32_t next = cell + step;
            if (k == always_read || coded_[next] == code_wall) {
                break;
            }
            const uint8_t far = coded_[next + 4 * step];
            ahead_first = ahead_first >> 2 | uint32_t{first[far]} << 6;
            ahead_second = ahead_second >> 2 | uint32_t{second[far]} << 6;
            behind_first = (behind_first << 2 | first[code]) & 0xffU;
            behind_second = (behind_second << 2 | second[code]) & 0xffU;
            cell = next;
        }
        // The four cells after origin: a farther cell can read origin only
        // through them, as its side's stones with at most one empty cell.
        const uint32_t four_first = (behind_first << 2 | first[coded_[cell]]) & 0xffU;
        const uint32_t four_second = (behind_second << 2 | second[coded_[cell]]) & 0xffU;
        if (runs_through[four_first] || runs_through[four_second]) {
            walk_runs(origin, step, direction);
        }
    }

    // The cells more than four steps along `step` from `origin` whose run
    // scans reach it: in between lie only the side's stones and at most one
    // empty cell.
    void walk_runs(int32_t origin, int32_t step, int32_t direction) {
        uint32_t seen = 0; // the codes in between, one bit each
        int32_t empties = 0;
        int32_t k = 1;
        for (int32_t cell = origin + step; coded_[cell] != code_wall; cell += step, ++k) {
            const uint8_t code = coded_[cell];
            const bool runs_readable = (seen & (1U << code_other)) == 0 && empties <= 1;
            if (k > always_read && code != code_other && runs_readable) {
                const uint8_t side = code == frame_.player ? frame_.player : frame_.opponent;
                if ((seen & (1U << (3 - side))) == 0) {
                    reread(cell, step, direction, side);
                }
            }
            seen |= 1U << code;
            empties += code == code_empty ? 1 : 0;
            if ((seen & both_players) == both_players || (seen & (1U << code_other)) != 0 ||
                empties > 1) {
                return;
            }
        }
    }

    // For a narrow window: whether a line of window cell `cell` runs through
    // the changed cell `origin` and may read it, by the same rule as walk.
    void look_towards(int32_t cell, int32_t origin) {
        const uint8_t code = coded_[cell];
        if (code == code_other || cell == origin) {
            return;
        }
        const coded_layout& layout = frame_.layout;
        const int32_t dx = layout.column(origin) - layout.column(cell);
        const int32_t dy = layout.row(origin) - layout.row(cell);
        int32_t direction = -1;
        if (dy == 0) {
            direction = 0;
        } else if (dx == 0) {
            direction = 1;
        } else if (dx == dy) {
            direction = 2;
        } else if (dx == -dy) {
            direction = 3;
        }
        if (direction < 0) {
            return;
        }
        const int32_t line_step = layout.steps()[static_cast<std::size_t>(direction)];
        const int32_t step =
            (origin - cell) / wrap_abs(dx == 0 ? dy : dx) == line_step ? line_step : -line_step;
        const uint8_t side = code == frame_.player ? frame_.player : frame_.opponent;
        const auto blocker = static_cast<uint8_t>(3 - side);
        bool runs_readable = true;
        bool seen_empty = false;
        int32_t k = 1;
        for (int32_t between = cell + step; between != origin; between += step, ++k) {
            const uint8_t c = coded_[between];
            runs_readable = runs_readable && c != code_other && !(seen_empty && c == code_empty);
            seen_empty = seen_empty || c == code_empty;
            if (c == blocker || (k >= always_read && !runs_readable)) {
                return;
            }
        }
        if (k <= always_read || runs_readable) {
            reread(cell, step, direction, side);
        }
    }

    // `view`, when given, is the cell's view of the line for the table.
    void reread(int32_t cell, int32_t step, int32_t direction, uint8_t side,
                uint32_t view = no_view) {
        const int32_t slot = scratch_.slot_of[cell];
        if (slot >= 0 && scratch_.touched[slot].changed != 0) {
            return; // read in full already
        }
        line_byte line = view != no_view ? line_readings[view] : line_undecided;
        if (line == line_undecided) {
            line = read_line(coded_, cell, step, side);
        }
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

int64_t floor_half(int64_t a) {
    return a >= 0 ? a / 2 : -((1 - a) / 2);
}

int64_t ceil_half(int64_t a) {
    return -floor_half(-a);
}

int32_t range_sum(const eval_snapshot& snap, int32_t from_place, int32_t to_place) {
    return static_cast<int32_t>(snap.sums[to_place] - snap.sums[from_place]);
}

// The snapshot's own fold, with what fold_from needs of it.
void finish_snapshot(const eval_frame& frame, eval_snapshot& snap) {
    int32_t total = 0;
    int32_t place = 0;
    for (int32_t o = 0; o < snap.own_count; ++o) {
        const int32_t at = frame.window_place[snap.own[o]];
        total = wrap_add(total, range_sum(snap, place, at));
        snap.own_before[o] = total;
        total = add_one_and_a_half(total, snap.scores[snap.own[o]]);
        place = at + 1;
    }
    snap.total = wrap_add(total, range_sum(snap, place, frame.window_size));
    int64_t low = std::numeric_limits<int32_t>::min();
    int64_t high = std::numeric_limits<int32_t>::max();
    for (int32_t o = snap.own_count - 1; o >= 0; --o) {
        narrow_to_exact_shifts(snap.own_before[o], snap.scores[snap.own[o]], low, high);
        snap.shift_low[o] = static_cast<int32_t>(std::min(low, high + 1));
        snap.shift_high[o] = static_cast<int32_t>(high);
    }
}

// The fold over the position being scored: the snapshot's own stones and the
// touched cells whose steps differ (sorted) as the stops, prefix sums in
// between. Up to the first stop the fold is the snapshot's, so it starts from
// the snapshot's running total there. After the last stop the two folds
// differ by a shift of the running total; where the later own-stone steps all
// carry that shift through, the result is the snapshot's total shifted.
int32_t fold_from(const eval_frame& frame, const eval_snapshot& snap, const touched_cell* stops,
                  int32_t stop_count) {
    if (stop_count == 0) {
        return snap.total;
    }
    constexpr int32_t none = std::numeric_limits<int32_t>::max();
    int32_t o = static_cast<int32_t>(
        std::lower_bound(snap.own, snap.own + snap.own_count, stops[0].cell) - snap.own);
    int32_t total = 0;
    int32_t place = 0; // first window place not yet added
    if (o > 0) {
        const int32_t previous = snap.own[o - 1];
        total = add_one_and_a_half(snap.own_before[o - 1], snap.scores[previous]);
        place = frame.window_place[previous] + 1;
    }
    for (int32_t s = 0; s < stop_count;) {
        const int32_t own_cell = o < snap.own_count ? snap.own[o] : none;
        const int32_t stop_cell = stops[s].cell;
        const int32_t cell = std::min(own_cell, stop_cell);
        const int32_t at = frame.window_place[cell];
        total = wrap_add(total, range_sum(snap, place, at));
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
    if (o < snap.own_count) {
        const int32_t at = frame.window_place[snap.own[o]];
        const int32_t before = wrap_add(total, range_sum(snap, place, at));
        const int64_t shift = int64_t{before} - snap.own_before[o];
        if (shift >= snap.shift_low[o] && shift <= snap.shift_high[o]) {
            return wrap_add(snap.total, static_cast<int32_t>(shift));
        }
    }
    for (; o < snap.own_count; ++o) {
        const int32_t at = frame.window_place[snap.own[o]];
        total = wrap_add(total, range_sum(snap, place, at));
        total = add_one_and_a_half(total, snap.scores[snap.own[o]]);
        place = at + 1;
    }
    return wrap_add(total, range_sum(snap, place, frame.window_size));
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

// Within |T| < 2^22, with the sum below 2^22 too, float holds every
// quantity exactly and the step is trunc(T + 1.5 v). Where both T and T + d
// lie there, an even v adds an integer, which commutes with the shift; an
// odd v adds n + 1/2, truncated toward zero, which commutes with a shift that
// keeps the sum on the same side of zero.
void narrow_to_exact_shifts(int32_t before, int32_t score, int64_t& low, int64_t& high) {
    constexpr int64_t total_limit = int64_t{1} << 22; // |T| below this
    constexpr int64_t twice_limit = int64_t{1} << 23; // |2T + 3v| below this
    const int64_t twice_sum = 2 * int64_t{before} + 3 * int64_t{score};
    if (before <= -total_limit || before >= total_limit || twice_sum <= -twice_limit ||
        twice_sum >= twice_limit) {
        // The step itself rounds: no shift is carried through it.
        low = std::max<int64_t>(low, 1);
        high = std::min<int64_t>(high, 0);
        return;
    }
    low = std::max(low, 1 - total_limit - before);
    high = std::min(high, total_limit - 1 - before);
    low = std::max(low, ceil_half(1 - twice_limit - twice_sum));
    high = std::min(high, floor_half(twice_limit - 1 - twice_sum));
    if (twice_sum % 2 != 0) {
        if (twice_sum > 0) {
            low = std::max(low, ceil_half(1 - twice_sum));
        } else {
            high = std::min(high, floor_half(-1 - twice_sum));
        }
    }
}

void clear_change_slots(const eval_frame& frame, change_scratch& scratch) {
    for (int32_t k = 0; k < frame.window_size; ++k) {
        scratch.slot_of[frame.window_cells[k]] = -1;
    }
}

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
    finish_snapshot(frame, snap);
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
    return fold_from(frame, snap, first, stops);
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
    finish_snapshot(frame, snap);
}

} // namespace lanthor
