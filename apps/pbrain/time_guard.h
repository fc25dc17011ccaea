// Keeping a move inside the manager's time.
//
// A move costs about (root candidates) x (cells on the board) evaluation
// steps with a full-board scope, and far less with the narrow scope that
// looks at the 3 x 3 block around the last move only. On boards up to
// 22 x 22 a full-scope move takes well under a tenth of a second, so the
// guard only matters on big boards in the middle game. It predicts the
// cost of the next move from the measured cost of earlier ones and narrows
// the scope for that move when the prediction passes half the budget.
#pragma once

#include <cstdint>
#include <optional>

namespace lanthor::pbrain {

// The library evaluates the 3 x 3 block around (x, y) alone at scope 5 or
// less; that is the cheap fallback.
inline constexpr int32_t narrow_scope = 5;

// A cautious cost per evaluation step before anything has been measured
// (about twice what a full-scope move costs on a current x86 machine).
inline constexpr double default_ns_per_unit = 500.0;

// Moves whose work is below this are too quick to time reliably, so they
// do not update the measured cost.
inline constexpr int64_t min_timed_units = 100000;

// A move may take at most this part of the match time left.
inline constexpr int64_t time_left_share = 10;

// The time one move may take, in ms, from INFO timeout_turn (0: no limit
// per move) and INFO time_left (absent: unlimited); nullopt when nothing
// limits the move.
std::optional<int64_t> move_budget_ms(int64_t timeout_turn_ms, std::optional<int64_t> time_left_ms);

// The empty cells the library tries at the root: those with a stone in the
// 5 x 5 block around them.
int32_t count_candidates(const int32_t* board, int32_t size);

// The scope to pass for a move of `work_units` evaluation steps.
int32_t choose_scope(int32_t requested_scope, int64_t work_units, std::optional<int64_t> budget_ms,
                     double ns_per_unit);

} // namespace lanthor::pbrain
