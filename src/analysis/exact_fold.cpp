#include "analysis/exact_fold.h"

#include <algorithm>
#include <limits>

#include "analysis/own_stone_step.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

int64_t floor_half(int64_t a) {
    return a >= 0 ? a / 2 : -((1 - a) / 2);
}

int64_t ceil_half(int64_t a) {
    return -floor_half(-a);
}

int32_t range_sum(const eval_snapshot& snap, int32_t from_place, int32_t to_place) {
    return static_cast<int32_t>(snap.sums[to_place] - snap.sums[from_place]);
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

// The snapshot's own stones and the stops as the places where the fold
// steps on its own, prefix sums in between. Up to the first stop the fold is
// the snapshot's, so it starts from the snapshot's running total there. After
// the last stop the two folds differ by a shift of the running total; where
// the later own-stone steps all carry that shift through, the result is the
// snapshot's total shifted.
int32_t fold_from(const eval_frame& frame, const eval_snapshot& snap, const touched_cell* stops,
                  int32_t stop_count) {
    if (stop_count == 0) {
        return snap.total;
    }
    int32_t o = static_cast<int32_t>(
        std::lower_bound(snap.own, snap.own + snap.own_count, stops[0].cell) - snap.own);
    int32_t total = 0;
    int32_t place = 0; // first window place not yet added
    if (o > 0) {
        const int32_t previous = snap.own[o - 1];
        total = own_stone_step(snap.own_before[o - 1], snap.scores[previous]);
        place = frame.window_place[previous] + 1;
    }
    // The snapshot's own stones and the stops in cell order; the next own
    // stone is kept at hand, so a stop with none before it costs one compare.
    // A stop on an own stone's cell stands for it.
    constexpr int32_t none = std::numeric_limits<int32_t>::max();
    const auto own_cell = [&snap](int32_t k) { return k < snap.own_count ? snap.own[k] : none; };
    int32_t next_own = own_cell(o);
    for (int32_t s = 0; s < stop_count;) {
        const int32_t stop_cell = stops[s].cell;
        const int32_t cell = std::min(next_own, stop_cell);
        const int32_t at = frame.window_place[cell];
        total = wrap_add(total, range_sum(snap, place, at));
        place = at + 1;
        if (stop_cell != cell) {
            total = own_stone_step(total, snap.scores[cell]);
            next_own = own_cell(++o);
            continue;
        }
        total = stops[s].own != 0 ? own_stone_step(total, stops[s].value)
                                  : wrap_add(total, stops[s].value);
        ++s;
        if (next_own == cell) {
            next_own = own_cell(++o);
        }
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
        total = own_stone_step(total, snap.scores[snap.own[o]]);
        place = at + 1;
    }
    return wrap_add(total, range_sum(snap, place, frame.window_size));
}

} // namespace lanthor
