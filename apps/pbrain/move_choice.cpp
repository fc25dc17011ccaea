/*
 * Chooses the brain's move within its time budget and words the log line about it. choose_move
 * works out the budget, lets plan_move pick the board part and scope for what is left of it, and
 * runs the engine and the foul guard on that part. The measured cost goes back into state.costs,
 * where later plans draw on it. The result travels in a move_report, which describe_move turns
 * into text.
 */
#include "move_choice.h"

#include <algorithm>
#include <cstdio>

namespace lanthor::pbrain {

namespace {

using clock_type = std::chrono::steady_clock;
using apps::game_record;
using apps::point;

double ns_since(clock_type::time_point started) {
    return std::chrono::duration<double, std::nano>(clock_type::now() - started).count();
}

// Where windows are centred: the last move, or when the cells around it are
// all taken, the candidate nearest to it, so that every window has a move.
point window_anchor(const game_record& game, const candidate_map& candidates) {
    const point focus = game.focus();
    const int32_t reach = smallest_window / 2;
    const int32_t x0 = std::max(0, focus.x - reach);
    const int32_t y0 = std::max(0, focus.y - reach);
    // The square is cut at the border, by one edge for both directions. With a reach of 5 on a
    // 15x15 board, a focus of 13,7 gives x0 8, y0 2 and edge 7.
    const int32_t edge = std::min({2 * reach + 1, game.size() - x0, game.size() - y0});
    if (candidates.in_square(x0, y0, edge) > 0) {
        return focus;
    }
    // With no candidate at all the focus itself is returned, so the caller has a point in any
    // case.
    return candidates.nearest(focus).value_or(focus);
}

// The engine's centre of evaluation for a call on `area`: the last move as
// a plain host passes it for the whole board, the anchor (moved inside the
// window) for a window.
point engine_focus(const game_record& game, const engine_area& area, point anchor) {
    if (area.whole(game.size())) {
        return game.focus();
    }
    // The result is in window coordinates. An anchor at 18,3 for a window of edge 8 at 9,4 gives
    // 9,-1, clamped to 7,0.
    return {std::clamp(anchor.x - area.x0, 0, area.edge - 1),
            std::clamp(anchor.y - area.y0, 0, area.edge - 1)};
}

std::string ms_text(double ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    return text;
}

// ", best score 120 (3 cells tied)": how sure the engine was. Nothing when
// it gave no scores (an empty board).
std::string tie_text(const char* label, const apps::score_tie& tie) {
    if (tie.cells == 0) {
        return "";
    }
    return std::string(", ") + label + " " + std::to_string(tie.score) +
           (tie.cells == 1 ? " (one cell)" : " (" + std::to_string(tie.cells) + " cells tied)");
}

std::string coord_text(const game_record& game, int32_t cell) {
    const point p = game.point_of(cell);
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

} // namespace

std::string describe_area(const engine_area& area, int32_t size) {
    const std::string scope = ", scope " + std::to_string(area.scope);
    if (area.whole(size)) {
        return "whole board" + scope;
    }
    const std::string edge = std::to_string(area.edge);
    return edge + "x" + edge + " window at " + std::to_string(area.x0) + "," +
           std::to_string(area.y0) + scope;
}

move_report choose_move(brain_state& state, clock_type::time_point started) {
    game_record& game = *state.game;
    const int32_t size = game.size();
    move_report report;
    // A time left of 0 still counts as a limit, since only its presence is tested, while a turn
    // timeout of 0 sets none.
    const bool limited = state.settings.timeout_turn_ms > 0 || state.time_left_ms;
    if (limited && state.costs.empty()) {
        calibrate(state.costs); // main does this at start-up; tests may not
    }
    const candidate_map candidates(game.board_data(), size);
    const point anchor = window_anchor(game, candidates);
    if (limited) {
        // The cheapest level, with its margin and the pipe's share, is what
        // every later move costs at least.
        const move_plan floor =
            plan_move(candidates, size, anchor, state.options.scope, state.costs, 0.0);
        const double floor_move_ns = floor.predicted_ns * prediction_margin + reserve_fixed_ns;
        const int32_t empty_cells = game.cell_count() - static_cast<int32_t>(game.moves().size());
        // One cell is taken off for the move being chosen now, so the reserve covers just the
        // moves after it.
        const auto budget_ms = move_budget_ms(state.settings.timeout_turn_ms, state.time_left_ms,
                                              endgame_reserve_ms(empty_cells - 1, floor_move_ns));
        // Read without a test: this branch runs only when at least one of the two limits is set,
        // and relies on that to have a budget.
        report.budget_ns = engine_budget_ns(*budget_ms);
    }
    // Counts from the arrival of the command, so the work done above is already paid for and the
    // rest can be negative. An empty result means no limit, which differs from no time.
    const auto left = [&]() -> std::optional<double> {
        if (!report.budget_ns) {
            return std::nullopt;
        }
        return *report.budget_ns - ns_since(started);
    };
    report.plan = plan_move(candidates, size, anchor, state.options.scope, state.costs, left());
    const engine_area& area = report.plan.area;
    const apps::move_request request{game.board_data(),
                                     size,
                                     {area.x0, area.y0, area.edge},
                                     engine_focus(game, area, anchor),
                                     area.scope,
                                     state.own};
    const auto engine_started = clock_type::now();
    report.move = apps::guarded_best_move(request, state.options.fouls, state.options.pick);
    report.engine_ns = ns_since(engine_started);
    // The time includes the foul guard, so later predictions cover the guard as well as the
    // engine.
    state.costs.record(area.edge, area.scope, report.plan.candidates, report.engine_ns);
    report.elapsed_ns = ns_since(started);
    return report;
}

std::string describe_move(const brain_state& state, const move_report& report) {
    const game_record& game = *state.game;
    const apps::guarded_move& move = report.move;
    std::string line = "pbrain-lanthor: ";
    line += move.cell < 0 ? std::string("no move") : coord_text(game, move.cell);
    line += " for player " + std::to_string(state.own) + " in " + ms_text(report.elapsed_ns);
    if (report.budget_ns) {
        line += " of " + ms_text(*report.budget_ns) + " (engine predicted " +
                ms_text(report.plan.predicted_ns) + ", took " + ms_text(report.engine_ns) +
                (report.plan.fits ? ")" : "; nothing fitted: the smallest level)");
    } else {
        line += " (no time limit)";
    }
    line += ": " + describe_area(report.plan.area, game.size()) + ", " +
            std::to_string(report.plan.candidates) + " candidates" +
            tie_text("best score", move.engine_best);
    // Set when the engine's own choice was a foul, whether or not another cell replaced it; source
    // tells which.
    if (move.engine_foul != 0) {
        line += "; the engine's " + coord_text(game, move.engine_cell) + " is " +
                apps::foul_name(move.engine_foul);
        switch (move.source) {
        case apps::move_source::engine:
            line += ", and so is every empty cell";
            break;
        case apps::move_source::best_legal:
            line +=
                ", played the engine's best cell without a foul" + tie_text("score", move.played);
            break;
        case apps::move_source::best_point:
            line += ", played the best point without a foul";
            break;
        }
    }
    return line;
}

} // namespace lanthor::pbrain
