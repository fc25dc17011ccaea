/*
 * Turns the manager's clock into an engine budget and picks the best engine call expected to fit
 * it. Measurements flow in through calibrate and record, and come back out through predict_ns,
 * which plan_move asks about each level in turn until one fits. The cost table is the state shared
 * by these steps; with a budget set and nothing recorded, no level can be predicted and plan_move
 * ends on its last resort. The candidate map supplies the counts that scale each prediction, so it
 * has to be built from the same board that is about to be played.
 */
#include "time_guard.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "lanthor_f32.h"
#include "lanthor_f32_ops.h"

namespace lanthor::pbrain {

namespace {

bool is_narrow(int32_t scope) {
    return scope <= narrow_scope;
}

// The bound that a measurement of `ns` at (`from`, `from_narrow`) gives for
// (`to`, `narrow`), if it gives one (see time_guard.h).
std::optional<double> bound_from(int32_t from, bool from_narrow, double ns, int32_t to,
                                 bool narrow) {
    if (from_narrow && !narrow) {
        return std::nullopt; // the narrow scope does a part of the other's work
    }
    // A cost measured at edge 15 is passed on unchanged as the ceiling for edge 12 or 9.
    if (from >= to) {
        return ns;
    }
    if (from_narrow) {
        return std::nullopt; // scans grow faster than the area (see time_guard.h)
    }
    // Cost follows area, so the edge ratio is squared: 900 ns measured at 15 gives 1600 ns at 20.
    const double ratio = static_cast<double>(to) / static_cast<double>(from);
    return ns * ratio * ratio;
}

// A 15 x 15 opening of ten stones: about forty root candidates, a position
// every game passes through.
constexpr int32_t calibration_size = 15;
constexpr apps::point calibration_stones[] = {{7, 7}, {8, 8}, {8, 6}, {6, 8},  {9, 7},
                                              {7, 9}, {6, 6}, {9, 9}, {10, 8}, {5, 7}};

} // namespace

std::optional<double> move_budget_ms(int64_t timeout_turn_ms, std::optional<int64_t> time_left_ms,
                                     double reserve_ms) {
    std::optional<double> budget;
    if (timeout_turn_ms > 0) {
        budget = static_cast<double>(timeout_turn_ms);
    }
    if (time_left_ms) {
        // Once the reserve exceeds the time left, the share becomes 0 rather than negative, which
        // is still a limit and not the same as nullopt. With 100000 ms left, 20000 ms reserved and
        // a 30000 ms turn, the share is 8000 ms and wins over the turn.
        const double spare = std::max(0.0, static_cast<double>(*time_left_ms) - reserve_ms);
        const double share = spare / time_left_share;
        budget = budget ? std::min(*budget, share) : share;
    }
    return budget;
}

double endgame_reserve_ms(int32_t empty_cells, double floor_move_ns) {
    // The sides alternate, so the brain gets half of the empty cells, rounded up: 7 empty cells
    // leave up to 4 own moves.
    const int32_t own_moves = std::min(endgame_moves, (empty_cells + 1) / 2);
    return own_moves * floor_move_ns / 1e6;
}

double engine_budget_ns(double budget_ms) {
    // A 1000 ms budget leaves 899 ms for the engine: 900 after the share, less the fixed 1 ms. A 1
    // ms budget would come out negative and is held at 0.
    return std::max(0.0, budget_ms * 1e6 * (1.0 - reserve_share) - reserve_fixed_ns);
}

void cost_table::record(int32_t edge, int32_t scope, int32_t candidates, double elapsed_ns) {
    if (candidates <= 0) {
        return;
    }
    // The extra one stands for work done even apart from the candidates. predict_ns multiplies by
    // the same candidates + 1, so the two must change together.
    const double ns = elapsed_ns / static_cast<double>(candidates + 1);
    const auto key = std::make_pair(edge, is_narrow(scope));
    const auto known = ns_.find(key);
    if (known == ns_.end()) {
        ns_.emplace(key, ns);
    } else if (ns > known->second) {
        known->second = ns;
    } else {
        // With 1000 ns known and 600 ns measured, the entry drops to 900 ns, not to 600.
        known->second -= (known->second - ns) / 4;
    }
}

std::optional<cost_table::estimate> cost_table::per_candidate_ns(int32_t edge,
                                                                 int32_t scope) const {
    const bool narrow = is_narrow(scope);
    // An entry for this exact edge and scope class wins even when another entry would give a lower
    // bound, because only a measurement escapes the premium.
    if (const auto own = ns_.find({edge, narrow}); own != ns_.end()) {
        return estimate{own->second, true};
    }
    std::optional<double> best;
    for (const auto& [key, ns] : ns_) {
        if (const auto bound = bound_from(key.first, key.second, ns, edge, narrow)) {
            // Each bound is an upper limit on the same cost, so the smallest is the tightest.
            best = best ? std::min(*best, *bound) : *bound;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return estimate{*best, false};
}

std::optional<double> cost_table::predict_ns(int32_t edge, int32_t scope,
                                             int32_t candidates) const {
    const auto per_candidate = per_candidate_ns(edge, scope);
    if (!per_candidate) {
        return std::nullopt;
    }
    const double premium = per_candidate->measured ? 1.0 : unmeasured_premium;
    // At 1000 ns per candidate and 40 candidates this gives 41000 ns when measured, 61500 ns when
    // only bounded.
    return per_candidate->ns * premium * static_cast<double>(candidates + 1);
}

void calibrate(cost_table& costs) {
    apps::game_record game(calibration_size);
    for (const apps::point p : calibration_stones) {
        game.play(game.cell_of(p));
    }
    const int32_t candidates = candidate_map(game.board_data(), calibration_size).total();
    const apps::point focus = game.focus();
    std::vector<int32_t> scores(static_cast<std::size_t>(game.cell_count()));
    for (const int32_t scope : {apps::full_scope, narrow_scope}) {
        const auto started = std::chrono::steady_clock::now();
        lanthor_root_scores(game.board_data(), calibration_size, focus.x, focus.y, scope,
                            game.to_move(), scores.data());
        const std::chrono::duration<double, std::nano> elapsed =
            std::chrono::steady_clock::now() - started;
        // The whole-board entry alone bounds every edge at either scope, while the narrow entry
        // tightens narrow windows up to this edge.
        costs.record(calibration_size, scope, candidates, elapsed.count());
    }
}

candidate_map::candidate_map(const int32_t* board, int32_t size) : size_(size) {
    constexpr int32_t reach = LANTHOR_CANDIDATE_REACH;
    // Blocks around neighbouring stones overlap; the flags make sure that an empty cell is tested
    // and listed once at most.
    std::vector<bool> seen(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    std::vector<int32_t> found;
    for (int32_t stone = 0; stone < size * size; ++stone) {
        if (board[stone] == apps::empty_cell) {
            continue;
        }
        const int32_t sx = stone % size;
        const int32_t sy = stone / size;
        for (int32_t y = std::max(0, sy - reach); y <= std::min(size - 1, sy + reach); ++y) {
            for (int32_t x = std::max(0, sx - reach); x <= std::min(size - 1, sx + reach); ++x) {
                const int32_t i = x + y * size;
                if (seen[static_cast<std::size_t>(i)] || board[i] != apps::empty_cell) {
                    continue;
                }
                seen[static_cast<std::size_t>(i)] = true;
                // The Fortran routine takes its arguments by reference, hence the addresses of
                // size and i.
                if (__lanthor_ai_MOD_is_candidate(board, &size, &i) != 0) {
                    found.push_back(i);
                }
            }
        }
    }
    // Cells were found stone by stone, so they are sorted back into index order, on which the tie
    // rule of nearest depends.
    std::sort(found.begin(), found.end());
    cells_.reserve(found.size());
    for (const int32_t i : found) {
        cells_.push_back({i % size, i / size});
    }
}

int32_t candidate_map::in_square(int32_t x0, int32_t y0, int32_t edge) const {
    int32_t count = 0;
    for (const apps::point& c : cells_) {
        count += c.x >= x0 && c.x < x0 + edge && c.y >= y0 && c.y < y0 + edge ? 1 : 0;
    }
    return count;
}

std::optional<apps::point> candidate_map::nearest(apps::point p) const {
    std::optional<apps::point> best;
    int32_t best_distance = 0;
    for (const apps::point& c : cells_) {
        const int32_t distance = std::max(std::abs(c.x - p.x), std::abs(c.y - p.y));
        // The strict comparison keeps the earlier cell on a tie.
        if (!best || distance < best_distance) {
            best = c;
            best_distance = distance;
        }
    }
    return best;
}

std::vector<int32_t> window_edges(int32_t size) {
    std::vector<int32_t> edges;
    // Integer division rounds down: size 20 gives 16, 12 and then 9, which ends the loop and is
    // added below. A board of 9 or less gets no windows.
    for (int32_t edge = size * window_step_num / window_step_den; edge > smallest_window;
         edge = edge * window_step_num / window_step_den) {
        edges.push_back(edge);
    }
    if (size > smallest_window) {
        edges.push_back(smallest_window);
    }
    return edges;
}

// Size 15 at a wide scope gives six levels: 15 wide, 15 narrow, 12 and 9 wide, 12 and 9 narrow. A
// request that is already narrow gives only three. The origins are placeholders that plan_move
// replaces.
std::vector<engine_area> levels_for(int32_t size, int32_t requested_scope) {
    std::vector<int32_t> scopes{requested_scope};
    if (!is_narrow(requested_scope)) {
        scopes.push_back(narrow_scope);
    }
    std::vector<engine_area> levels;
    for (const int32_t scope : scopes) {
        levels.push_back({0, 0, size, scope});
    }
    for (const int32_t scope : scopes) {
        for (const int32_t edge : window_edges(size)) {
            levels.push_back({0, 0, edge, scope});
        }
    }
    return levels;
}

move_plan plan_move(const candidate_map& candidates, int32_t size, apps::point anchor,
                    int32_t requested_scope, const cost_table& costs,
                    std::optional<double> budget_ns, std::size_t first_level) {
    const std::vector<engine_area> levels = levels_for(size, requested_scope);
    // The whole-board level is always in the list, so the subtraction can't wrap, and a start past
    // the end means the last level.
    first_level = std::min(first_level, levels.size() - 1);
    move_plan plan;
    for (std::size_t level = first_level; level < levels.size(); ++level) {
        engine_area area = levels[level];
        // On size 15 with edge 9, an anchor at 13 asks for origin 9 and is held to 6, covering
        // columns 6 to 14. For the whole board both limits are 0.
        area.x0 = std::clamp(anchor.x - area.edge / 2, 0, size - area.edge);
        area.y0 = std::clamp(anchor.y - area.edge / 2, 0, size - area.edge);
        plan = {area, level, candidates.in_square(area.x0, area.y0, area.edge), 0, true};
        if (!budget_ns) {
            return plan;
        }
        const auto predicted = costs.predict_ns(area.edge, area.scope, plan.candidates);
        // A missing prediction is stored as 0 but never counts as fitting, since the test below
        // also needs a value.
        plan.predicted_ns = predicted.value_or(0);
        if (predicted && *predicted * prediction_margin <= *budget_ns) {
            return plan;
        }
    }
    // Here plan still holds the last level tried, the smallest and cheapest in the list.
    plan.fits = false;
    return plan;
}

} // namespace lanthor::pbrain
