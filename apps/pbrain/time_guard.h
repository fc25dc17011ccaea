// Keeping a move inside the manager's time.
//
// What a move costs: the engine runs one search below each root candidate
// (an empty cell with a stone within LANTHOR_CANDIDATE_REACH cells), every
// search scans the board for candidates, and at the whole-board scope every
// leaf evaluates every cell. So a move costs about (root candidates + 1)
// times a cost per candidate that grows with the board's area and with how
// crowded it is. A move is one lanthor_root_scores call, the foul guard's
// choice included (apps/common/foul_guard.h), so one cost model covers every
// move. The guard measures that cost per candidate in the running process,
// for every board edge and scope it has run the engine at: once at start-up
// on a fixed position, then on every move, so it follows the machine, the
// build and the engine's own speed rather than a figure written here.
//
// Before a move it predicts the cost of each level, best first, and plays
// the first that fits the turn with a safety margin:
//   1. the whole board at the requested scope (the whole-board scope by
//      default),
//   2. the whole board at the narrow scope (the 3 x 3 block around the last
//      move is evaluated, every candidate is still tried),
//   3. a square window of the board around the last move, given to the
//      engine as a board of its own, at the requested scope, the largest
//      that fits (edges from four fifths of the board down to 9),
//   4. the same windows at the narrow scope,
// and the smallest window at the narrow scope when nothing fits. Windows
// exist because on big boards the narrow scope saves little: the scans for
// candidates cost as much as the evaluation.
//
// A cost never measured at an edge is bounded from one measured at another:
// a window is a part of the board, so a smaller edge costs at most what a
// larger one did at the same scope, and the narrow scope at most what the
// whole-board scope did at the same edge. At the whole-board scope a larger
// edge costs at most its area ratio times a smaller one: the bigger board
// holds the same stones among more cells far from them, and those are the
// cheap ones to evaluate. That does not hold for the narrow scope, whose
// cost is the search's scans for candidates, and a cell far from every
// stone is the dearest to test (all 24 neighbours): its larger edges are
// bounded from the whole-board scope only. A bound, not a measurement, is
// taken times unmeasured_premium.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/game_record.h"
#include "lanthor_f32.h"

namespace lanthor::pbrain {

// The library evaluates the 3 x 3 block around (x, y) alone at this scope
// or less; that is the cheap fallback.
inline constexpr int32_t narrow_scope = LANTHOR_NARROW_SCOPE;

// A move may take at most this part of the match time left, so that the
// clock never runs out however long the game goes on.
inline constexpr int64_t time_left_share = 10;

// Held back from every turn for what lies outside the engine: reading the
// command, writing the reply, the pipe, the scheduler and the manager's own
// clock. A fixed part for the latency and a share for everything that grows
// with the turn.
inline constexpr double reserve_fixed_ns = 1.0e6;
inline constexpr double reserve_share = 0.10;

// A level is played only when its prediction times this still fits. The
// prediction itself is close (the median move costs what it predicted), but
// on a machine shared with other work the very same position now and then
// costs up to twice as much; the margin covers that, the reserve the rest.
inline constexpr double prediction_margin = 2.0;

// What a prediction from a bound is taken times, for the distance between a
// bound and a measurement.
inline constexpr double unmeasured_premium = 1.5;

// Window edges, from four fifths of the board down, each four fifths of
// the one before, to the smallest: nine, where a five fits on both sides of
// the last move. Small steps keep each bound from the level below close to
// what the next level costs, so the guard can climb back to the whole board.
inline constexpr int32_t smallest_window = 9;
inline constexpr int32_t window_step_num = 4;
inline constexpr int32_t window_step_den = 5;
std::vector<int32_t> window_edges(int32_t size);

// Of the match time left, this many of the brain's moves are kept for at
// the cheapest level (or as many as the empty cells allow): the per-move
// share alone would let a long game at a low clock run out, since no move
// costs less than the smallest level and the pipe.
inline constexpr int32_t endgame_moves = 40;

// The time one move may take, in ms, from INFO timeout_turn (0: no limit
// per move) and INFO time_left (absent: unlimited): the turn, and a share of
// the time left once `reserve_ms` is kept back for the moves to come;
// nullopt when nothing limits the move.
std::optional<double> move_budget_ms(int64_t timeout_turn_ms, std::optional<int64_t> time_left_ms,
                                     double reserve_ms = 0);

// What to keep of the match time for the rest of the game: the brain's
// moves still to come (at most endgame_moves), each at `floor_move_ns`.
double endgame_reserve_ms(int32_t empty_cells, double floor_move_ns);

// The part of a move's budget the engine may use, in ns (0 or more).
double engine_budget_ns(double budget_ms);

// What the engine costs per root candidate in this process.
class cost_table {
public:
    // One engine call on a board of `edge` at `scope` that tried `candidates`
    // root cells in `elapsed_ns`. Calls without a candidate measure nothing.
    // A higher cost is taken at once, a lower one a quarter of the way, so a
    // lucky move does not make the next one look cheap.
    void record(int32_t edge, int32_t scope, int32_t candidates, double elapsed_ns);

    struct estimate {
        double ns;
        bool measured; // false: the tightest bound from other measurements
    };
    // The expected cost of one root candidate on a board of `edge` at
    // `scope`; nullopt when nothing measured bounds it.
    std::optional<estimate> per_candidate_ns(int32_t edge, int32_t scope) const;

    // The expected cost of a call with `candidates` root cells, a bound
    // taken times unmeasured_premium.
    std::optional<double> predict_ns(int32_t edge, int32_t scope, int32_t candidates) const;

    bool empty() const { return ns_.empty(); }

private:
    std::map<std::pair<int32_t, bool>, double> ns_; // (edge, narrow) -> ns per candidate
};

// Runs the engine's root scoring on a fixed 15 x 15 position at both scopes
// and records what it cost, so that the first real move already has a
// measurement.
void calibrate(cost_table& costs);

// The empty cells the engine tries at the root, by its own candidate test.
// A candidate has a stone within LANTHOR_CANDIDATE_REACH columns and rows,
// so only the blocks of that reach around the stones are looked at, each
// cell there confirmed by the exported is_candidate: on a big board with few
// stones that is a small part of the cost of testing every cell.
class candidate_map {
public:
    candidate_map(const int32_t* board, int32_t size);
    int32_t total() const { return static_cast<int32_t>(cells_.size()); }
    // Candidates of the whole board inside the square; the engine given that
    // square as a board of its own finds at most this many.
    int32_t in_square(int32_t x0, int32_t y0, int32_t edge) const;
    // The candidate cell nearest to p (by the larger of the two distances,
    // then index order); nullopt when there is none.
    std::optional<apps::point> nearest(apps::point p) const;

private:
    int32_t size_;
    std::vector<apps::point> cells_; // in index order
};

// The board the engine is given for one call: the whole board (edge equal to
// the board's size, origin 0, 0) or a square window of it.
struct engine_area {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t edge = 0;
    int32_t scope = 0;
    bool whole(int32_t size) const { return edge == size; }
};

struct move_plan {
    engine_area area;
    std::size_t level = 0;   // its place in the list of levels, 0 best
    int32_t candidates = 0;  // root candidates the prediction counted
    double predicted_ns = 0; // 0 when nothing limits the move
    bool fits = true;        // false: the last resort, over the budget
};

// The levels for a board, best first (see the top of this file).
std::vector<engine_area> levels_for(int32_t size, int32_t requested_scope);

// The first level from `first_level` on whose prediction, with the margin,
// fits `budget_ns` (no budget: the first level); the last level when none
// does. Windows are centred on `anchor` and kept inside the board.
move_plan plan_move(const candidate_map& candidates, int32_t size, apps::point anchor,
                    int32_t requested_scope, const cost_table& costs,
                    std::optional<double> budget_ns, std::size_t first_level = 0);

} // namespace lanthor::pbrain
