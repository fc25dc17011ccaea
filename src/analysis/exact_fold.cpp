#include "analysis/exact_fold.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "analysis/line_pack.h"
#include "analysis/own_stone_step.h"
#include "board/coded_board.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

int64_t floor_half(int64_t a) {
    return a >= 0 ? a / 2 : -((1 - a) / 2);
}

int64_t ceil_half(int64_t a) {
    return -floor_half(-a);
}

// Single precision holds every integer below 2^24 in magnitude; from 2^23 on
// its spacing is 1 or more.
constexpr int32_t float_exact_bits = 23;
constexpr int32_t float_exact_limit = int32_t{1} << float_exact_bits;

int32_t range_sum(const eval_snapshot& snap, int32_t from_place, int32_t to_place) {
    return static_cast<int32_t>(snap.sums[to_place] - snap.sums[from_place]);
}

// A point score of a coded board is its patterns (below 2^16) plus a centre
// bonus of at most 5 h^2 either way, or a win or a foul: the fold's own-stone
// steps take the single-precision form.
static_assert(int64_t{centre_bonus_weight} * (max_coded_size / 2) * (max_coded_size / 2) +
                      line_sum_score_mask <
                  small_step_limit,
              "a coded board's point scores are small steps");
static_assert(score_win < small_step_limit && -score_foul < small_step_limit,
              "a win or a foul is a small step");

// The single-precision spacing shared by every value of [low, high], where
// they all lie between 2^k and 2^(k+1) in magnitude on one side of zero for
// a k from 23 to 29 (a spacing of 1 to 64); 0 where they do not.
int64_t common_spacing(int64_t low, int64_t high) {
    const int64_t nearest = low > 0 ? low : -high;
    const int64_t farthest = low > 0 ? high : -low;
    if (nearest <= 0) {
        return 0;
    }
    const int32_t k = 63 - std::countl_zero(static_cast<uint64_t>(nearest));
    if (k < float_exact_bits || k > 29 || (farthest >> (k + 1)) != 0) {
        return 0;
    }
    return int64_t{1} << (k - float_exact_bits);
}

// A shift that rounding does not carry through yet may be after a step or
// two, where a tie turns it into a multiple of twice the spacing; where the
// totals leave one binade it never is, so the replay stops trying after this
// many steps and replays the rest (on a crowded board, hundreds of stones).
constexpr int32_t carry_attempts = 8;

// Own stones so few that replaying their steps costs less than telling
// whether a shift is carried through them past the exact range (which
// bounds the totals before every one of them).
constexpr int32_t few_to_replay = 8;

// The fold from own stone `o` (at window place `at`) on, from the running
// total `before` just before it.
int32_t replay_all(const eval_frame& frame, const eval_snapshot& snap, int32_t o, int32_t at,
                   int32_t before) {
    int32_t total = own_stone_step_small(before, snap.scores[snap.own[o]]);
    int32_t place = at + 1;
    for (++o; o < snap.own_count; ++o) {
        const int32_t next = frame.window_place[snap.own[o]];
        total = wrap_add(total, range_sum(snap, place, next));
        total = own_stone_step_small(total, snap.scores[snap.own[o]]);
        place = next + 1;
    }
    return wrap_add(total, range_sum(snap, place, frame.window_size));
}

// The fold from own stone `o` (at window place `at`) on, from the running
// total `before` just before it, within the range where single precision is
// exact: a shift that one stone does not carry (an odd score with the sum
// near zero) is usually among those the next ones carry, so the steps are
// replayed only until the shift is. The shifts carried only widen from one
// stone to the next; before a stone whose step rounds there are none, and
// the stones are replayed without asking.
int32_t replay_exact(const eval_frame& frame, const eval_snapshot& snap, int32_t o, int32_t at,
                     int32_t before) {
    int32_t total = own_stone_step_small(before, snap.scores[snap.own[o]]);
    int32_t place = at + 1;
    if (++o == snap.own_count) {
        return wrap_add(total, range_sum(snap, place, frame.window_size));
    }
    if (snap.shift_low[o] > snap.shift_high[o]) {
        const int32_t next = frame.window_place[snap.own[o]];
        return replay_all(frame, snap, o, next, wrap_add(total, range_sum(snap, place, next)));
    }
    for (; o < snap.own_count; ++o) {
        const int32_t next = frame.window_place[snap.own[o]];
        const int32_t next_before = wrap_add(total, range_sum(snap, place, next));
        // As in fold_from, the shift of a 32-bit total, wrapping.
        const int32_t shift = wrap_sub(next_before, snap.own_before[o]);
        if (shift >= snap.shift_low[o] && shift <= snap.shift_high[o]) {
            return wrap_add(snap.total, shift);
        }
        total = own_stone_step_small(next_before, snap.scores[snap.own[o]]);
        place = next + 1;
    }
    return wrap_add(total, range_sum(snap, place, frame.window_size));
}

// The fold from own stone `o` on, from the running total `before` just
// before it, where the shift of that total against the snapshot's is not
// among those it keeps as carried through every later step (see
// replay_from). Past the range where single precision is exact, a shift that
// is not carried now may be after a step or two (once it is a multiple of
// twice the spacing), so that test is repeated as the steps are replayed.
int32_t replay_rest(const eval_frame& frame, const eval_snapshot& snap, int32_t o, int32_t before) {
    int32_t at = frame.window_place[snap.own[o]];
    int64_t shift = int64_t{before} - snap.own_before[o];
    if (before > -float_exact_limit && before < float_exact_limit) {
        return replay_exact(frame, snap, o, at, before);
    }
    if (snap.own_count - o <= few_to_replay) {
        return replay_all(frame, snap, o, at, before);
    }
    int32_t low = snap.own_before[o];
    int32_t high = low;
    for (int32_t k = o + 1; k < snap.own_count; ++k) {
        low = std::min(low, snap.own_before[k]);
        high = std::max(high, snap.own_before[k]);
    }
    const int64_t reach = step_reach(frame.layout.size);
    for (int32_t attempt = 0; !carried_past_rounding(shift, low, high, reach); ++attempt) {
        if (attempt == carry_attempts) {
            return replay_all(frame, snap, o, at, before);
        }
        const int32_t total_after = own_stone_step_small(before, snap.scores[snap.own[o]]);
        if (++o == snap.own_count) {
            return wrap_add(total_after, range_sum(snap, at + 1, frame.window_size));
        }
        const int32_t next = frame.window_place[snap.own[o]];
        before = wrap_add(total_after, range_sum(snap, at + 1, next));
        at = next;
        shift = int64_t{before} - snap.own_before[o];
    }
    return wrap_add(snap.total, static_cast<int32_t>(shift));
}

// The fold from own stone `o` on, from the running total `before` just
// before it: where the shift of that total against the snapshot's is carried
// through every later step, the snapshot's total shifted.
int32_t replay_from(const eval_frame& frame, const eval_snapshot& snap, int32_t o, int32_t before) {
    const int64_t shift = int64_t{before} - snap.own_before[o];
    if (shift >= snap.shift_low[o] && shift <= snap.shift_high[o]) {
        return wrap_add(snap.total, static_cast<int32_t>(shift));
    }
    return replay_rest(frame, snap, o, before);
}

// The first own stone at or after `cell`, without a branch on the way: the
// stops fall anywhere among the stones. The steps are powers of two, the
// first one taken from the end, so that each costs a compare and an add.
int32_t first_own_from(const eval_snapshot& snap, int32_t cell) {
    const auto count = static_cast<uint32_t>(snap.own_count);
    if (count == 0) {
        return 0;
    }
    const int32_t* own = snap.own;
    // The highest power of two in count, which is not zero here: bit_floor
    // would test it for zero again.
    uint32_t step = 1U << (31 - std::countl_zero(count));
    // Below: the stones before index `below` all lie before `cell`.
    uint32_t below = own[step - 1] < cell ? count - step : 0;
    for (step >>= 1; step != 0; step >>= 1) {
        below += own[below + step - 1] < cell ? step : 0;
    }
    return static_cast<int32_t>(below + (own[below] < cell ? 1 : 0));
}

// The own-stone index `o` stands for no stone past the last.
constexpr int32_t no_cell = std::numeric_limits<int32_t>::max();

int32_t own_cell(const eval_snapshot& snap, int32_t o) {
    return o < snap.own_count ? snap.own[o] : no_cell;
}

// The fold from stop `s` and own stone `o` on, from the running total
// `total` with the places from `place` on still to add: the snapshot's own
// stones and the stops as the places where the fold steps on its own,
// prefix sums in between. A stop on an own stone's cell stands for it.
int32_t fold_in_full(const eval_frame& frame, const eval_snapshot& snap, const touched_cell* stops,
                     int32_t s, int32_t stop_count, int32_t o, int32_t place, int32_t total) {
    int32_t next_own = own_cell(snap, o);
    for (; s < stop_count; ++s) {
        const int32_t stop_cell = stops[s].cell;
        while (next_own < stop_cell) {
            const int32_t at = frame.window_place[next_own];
            total = wrap_add(total, range_sum(snap, place, at));
            total = own_stone_step_small(total, snap.scores[next_own]);
            place = at + 1;
            next_own = own_cell(snap, ++o);
        }
        const int32_t at = frame.window_place[stop_cell];
        total = wrap_add(total, range_sum(snap, place, at));
        place = at + 1;
        total = stops[s].own != 0 ? own_stone_step_small(total, stops[s].value)
                                  : wrap_add(total, stops[s].value);
        if (next_own == stop_cell) {
            next_own = own_cell(snap, ++o);
        }
    }
    if (o == snap.own_count) {
        return wrap_add(total, range_sum(snap, place, frame.window_size));
    }
    const int32_t at = frame.window_place[snap.own[o]];
    return replay_from(frame, snap, o, wrap_add(total, range_sum(snap, place, at)));
}

// The snapshot's running total just before window place `at`, with `o` the
// first own stone at or after it.
int32_t snapshot_total_before(const eval_frame& frame, const eval_snapshot& snap, int32_t o,
                              int32_t at) {
    if (o == snap.own_count) {
        return wrap_sub(snap.total, range_sum(snap, at, frame.window_size));
    }
    return wrap_sub(snap.own_before[o], range_sum(snap, at, frame.window_place[snap.own[o]]));
}

// The shift of the running total across the stop `stop` at window place
// `at`, given the shift before it, with `o` the first own stone at or after
// it and `own_was` whether the snapshot has its own stone there.
int32_t shift_across(const eval_frame& frame, const eval_snapshot& snap, const touched_cell& stop,
                     int32_t at, int32_t o, bool own_was, int32_t shift) {
    const int32_t before = own_was ? snap.own_before[o] : snapshot_total_before(frame, snap, o, at);
    const int32_t after_was = own_was ? own_stone_step_small(before, snap.scores[stop.cell])
                                      : wrap_add(before, snap.steps[at]);
    const int32_t now_before = wrap_add(before, shift);
    const int32_t after_now = stop.own != 0 ? own_stone_step_small(now_before, stop.value)
                                            : wrap_add(now_before, stop.value);
    return wrap_sub(after_now, after_was);
}

} // namespace

// Rounding to a spacing u commutes with a shift by a multiple of 2u (the
// nearest multiple of u moves with it, and so does the even one
// of a tie) as long as every value rounded, shifted or not, stays in one
// binade. The values rounded are the totals before each later own stone
// (`low` to `high` on the snapshot's fold) and those plus 1.5 times a point
// score (at most `reach` away), each shifted or not.
bool carried_past_rounding(int64_t shift, int64_t low, int64_t high, int64_t reach) {
    const int64_t margin = reach + (shift < 0 ? -shift : shift);
    const int64_t spacing = common_spacing(low - margin, high + margin);
    return spacing != 0 && shift % (2 * spacing) == 0;
}

// Twice the largest score (its patterns below 2^16 and a centre bonus of at
// most 5 h^2 either way, or a win or a foul) covers 1.5 times it and the
// rounding of the total, up to the largest spacing carried_past_rounding
// admits.
int64_t step_reach(int32_t size) {
    const int64_t h = size / 2;
    return 2 * (centre_bonus_weight * h * h + line_sum_score_mask) + 64;
}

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

void finish_snapshot(const eval_frame& frame, eval_snapshot& snap) {
    int32_t total = 0;
    int32_t place = 0;
    for (int32_t o = 0; o < snap.own_count; ++o) {
        const int32_t at = frame.window_place[snap.own[o]];
        total = wrap_add(total, range_sum(snap, place, at));
        snap.own_before[o] = total;
        total = own_stone_step(total, snap.scores[snap.own[o]]);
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

// Up to the first stop the fold is the snapshot's. From there on it keeps
// the shift of the running total against the snapshot's: an integer step
// that differs moves it by the difference, a stop on or off an own stone
// steps both totals, and the own stones between two stops cost no step where
// the first of them carries the shift through: carried through every later
// step, the shift is the same at the next ones, so those are only passed
// over. An own stone that does not carry it hands the rest to the full fold.
// After the last stop the result is the snapshot's total shifted, where the
// later own-stone steps carry the shift through.
int32_t fold_from(const eval_frame& frame, const eval_snapshot& snap, const touched_cell* stops,
                  int32_t stop_count) {
    if (stop_count == 0) {
        return snap.total;
    }
    const int32_t* own = snap.own;
    const int32_t own_count = snap.own_count;
    int32_t o = first_own_from(snap, stops[0].cell);
    int32_t shift = 0;
    for (int32_t s = 0; s < stop_count; ++s) {
        const touched_cell& stop = stops[s];
        if (o < own_count && own[o] < stop.cell) {
            if (shift < snap.shift_low[o] || shift > snap.shift_high[o]) {
                const int32_t total = wrap_add(snap.own_before[o], shift);
                return fold_in_full(frame, snap, stops, s, stop_count, o,
                                    frame.window_place[own[o]], total);
            }
            do {
                ++o;
            } while (o < own_count && own[o] < stop.cell);
        }
        const int32_t at = frame.window_place[stop.cell];
        const bool own_was = o < own_count && own[o] == stop.cell;
        if (stop.own == 0 && !own_was) {
            shift = wrap_add(shift, wrap_sub(stop.value, snap.steps[at]));
        } else {
            shift = shift_across(frame, snap, stop, at, o, own_was, shift);
        }
        if (own_was) {
            ++o;
        }
    }
    if (o == own_count || (shift >= snap.shift_low[o] && shift <= snap.shift_high[o])) {
        return wrap_add(snap.total, shift);
    }
    return replay_rest(frame, snap, o, wrap_add(snap.own_before[o], shift));
}

} // namespace lanthor
