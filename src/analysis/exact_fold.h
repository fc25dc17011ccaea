// The evaluation replayed from a snapshot, exactly.
//
// Why this is exact and not an approximation: the evaluation is a fold over
// the window's cells in index order, T = 0, then per cell either an integer
// step (opponent's stone or a threatened empty cell: plain 32-bit wrapping
// addition) or the own-stone step T = trunc(float(float(T) + 1.5 v)), which
// rounds. Wrapping addition is associative, so a run of integer steps between
// two own stones is one difference of prefix sums, whatever the cells; the
// own-stone steps are replayed one by one, in order, with the same rounding.
// Only the cells whose point score or kind differs are looked at one by one.
//
// Past the last such cell the two folds differ by a shift of the running
// total, and an own-stone step carries a shift through unchanged as long as
// neither total leaves the range where single precision holds every quantity
// exactly (and, for an odd score, the sum stays on its side of zero). So the
// snapshot keeps, for each own stone, the shifts that it and every later
// own stone carry, and a fold whose shift lies among them ends at the
// snapshot's total shifted, without replaying the rest; one whose shift does
// not is replayed only until it does (those shifts widen from stone to
// stone, and a step or two usually brings it among them). Beyond that range
// every step rounds, but to a spacing that stays the same over a stretch of
// the fold, and a shift by a multiple of twice that spacing is carried
// through the stretch: after a step or two replayed, a shift usually is one.
#pragma once

#include <cstdint>

#include "analysis/change_walk.h"
#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"
#include "board/wasm_inline.h"

namespace lanthor {

// The snapshot's own fold, from its scores, steps, sums and own stones:
// `total`, and for every own stone `own_before` and the shifts
// [shift_low, shift_high] carried through it and every later own stone.
void finish_snapshot(const eval_frame& frame, eval_snapshot& snap);

// The evaluation of a position that differs from the snapshot's in the
// steps of `stops` only: their cells increasing, each with `own` and
// `value` (the point score of an own stone, else the integer step) as on
// that position. Every other window cell steps as on the snapshot's.
// Inlined in WebAssembly into the leaves that end with it, which spares a
// frame and the reload of its arguments a leaf (board/wasm_inline.h).
LANTHOR_WASM_INLINE int32_t fold_from(const eval_frame& frame, const eval_snapshot& snap,
                                      const touched_cell* stops, int32_t stop_count);

// Narrows [low, high] to the shifts d for which the own-stone step from the
// running total `before` with the point score `score` gives its own result
// shifted by d: add_one_and_a_half(before + d, score) equals
// add_one_and_a_half(before, score) + d.
void narrow_to_exact_shifts(int32_t before, int32_t score, int64_t& low, int64_t& high);

// Whether a shift by `shift` of the running total just before an own stone
// is carried through every later own-stone step unchanged, for totals so
// large that every step rounds: `low` and `high` bound the snapshot's
// totals before each of those stones, and `reach` how far from such a total
// its step's sum lies (step_reach). False where it cannot tell.
bool carried_past_rounding(int64_t shift, int64_t low, int64_t high, int64_t reach);

// How far from the running total the sum of an own-stone step on a board of
// `size` lies at most, rounding included, as carried_past_rounding takes it.
int64_t step_reach(int32_t size);

} // namespace lanthor
