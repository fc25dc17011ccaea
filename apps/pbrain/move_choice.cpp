#include "move_choice.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "lanthor_f32.h"

namespace lanthor::pbrain {

namespace {

using clock_type = std::chrono::steady_clock;
using apps::game_record;
using apps::point;

double ns_since(clock_type::time_point started) {
    return std::chrono::duration<double, std::nano>(clock_type::now() - started).count();
}

// The board one engine call gets: the game's own board for the whole board,
// else a copy of the window.
class area_board {
public:
    area_board(game_record& game, const engine_area& area) : game_(game), area_(area) {
        if (area.whole(game.size())) {
            return;
        }
        copy_.resize(static_cast<std::size_t>(area.edge * area.edge));
        for (int32_t y = 0; y < area.edge; ++y) {
            for (int32_t x = 0; x < area.edge; ++x) {
                copy_[static_cast<std::size_t>(x + y * area.edge)] =
                    game.at(game.cell_of({area.x0 + x, area.y0 + y}));
            }
        }
    }

    int32_t* data() { return copy_.empty() ? game_.board_data() : copy_.data(); }
    int32_t edge() const { return area_.edge; }

    // A board point as a point of this area, moved inside it if needed.
    point local(point p) const {
        return {std::clamp(p.x - area_.x0, 0, area_.edge - 1),
                std::clamp(p.y - area_.y0, 0, area_.edge - 1)};
    }

    int32_t to_board(int32_t cell) const {
        if (cell < 0) {
            return cell;
        }
        return game_.cell_of({area_.x0 + cell % area_.edge, area_.y0 + cell / area_.edge});
    }

private:
    game_record& game_;
    engine_area area_;
    std::vector<int32_t> copy_;
};

// Where windows are centred: the last move, or when the cells around it are
// all taken, the candidate nearest to it, so that every window has a move.
point window_anchor(const game_record& game, const candidate_map& candidates) {
    const point focus = game.focus();
    const int32_t reach = smallest_window / 2;
    const int32_t x0 = std::max(0, focus.x - reach);
    const int32_t y0 = std::max(0, focus.y - reach);
    const int32_t edge = std::min({2 * reach + 1, game.size() - x0, game.size() - y0});
    if (candidates.in_square(x0, y0, edge) > 0) {
        return focus;
    }
    return candidates.nearest(focus).value_or(focus);
}

// The engine's centre of evaluation for a call on `board`: the last move as
// a plain host passes it for the whole board, the anchor for a window.
point engine_focus(const game_record& game, const area_board& board, const engine_area& area,
                   point anchor) {
    return area.whole(game.size()) ? game.focus() : board.local(anchor);
}

std::string ms_text(double ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    return text;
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
        const auto budget_ms = move_budget_ms(state.settings.timeout_turn_ms, state.time_left_ms,
                                              endgame_reserve_ms(empty_cells - 1, floor_move_ns));
        report.budget_ns = engine_budget_ns(*budget_ms);
    }
    const auto left = [&]() -> std::optional<double> {
        if (!report.budget_ns) {
            return std::nullopt;
        }
        return *report.budget_ns - ns_since(started);
    };
    report.plan = plan_move(candidates, size, anchor, state.options.scope, state.costs, left());
    {
        area_board board(game, report.plan.area);
        const point focus = engine_focus(game, board, report.plan.area, anchor);
        const auto engine_started = clock_type::now();
        const int32_t cell = get_best_move(board.data(), board.edge(), focus.x, focus.y,
                                           report.plan.area.scope, state.own);
        report.engine_ns = ns_since(engine_started);
        state.costs.record(board.edge(), report.plan.area.scope, report.plan.candidates,
                           report.engine_ns);
        report.engine_cell = board.to_board(cell);
        report.cell = report.engine_cell;
    }

    const bool guarded = state.options.fouls == apps::foul_policy::avoid &&
                         state.own == apps::first_player && report.cell >= 0;
    if (guarded) {
        report.engine_foul = apps::first_player_foul(game.board_data(), size, report.cell);
    }
    if (report.engine_foul != 0 && limited && state.rescoring_costs.empty()) {
        calibrate_rescoring(state.rescoring_costs);
    }
    // The engine's own scores on the best board that still fits what is
    // left of the turn, never a better one than the move itself had. The
    // rescoring runs the plain search and costs far more than the move did;
    // when no board fits, the best point without a foul is played instead.
    const move_plan rescoring = report.engine_foul != 0
                                    ? plan_move(candidates, size, anchor, state.options.scope,
                                                state.rescoring_costs, left(), report.plan.level)
                                    : move_plan{};
    if (report.engine_foul != 0 && !rescoring.fits) {
        if (const auto point_cell =
                apps::best_point_without_foul(game.board_data(), size, state.options.pick)) {
            report.cell = *point_cell;
            report.replaced = true;
        }
    } else if (report.engine_foul != 0) {
        const move_plan& plan = rescoring;
        area_board board(game, plan.area);
        const point focus = engine_focus(game, board, plan.area, anchor);
        const auto engine_started = clock_type::now();
        const auto scores = apps::score_root_moves(board.data(), board.edge(), focus.x, focus.y,
                                                   plan.area.scope, apps::first_player);
        state.rescoring_costs.record(board.edge(), plan.area.scope, plan.candidates,
                                     ns_since(engine_started));
        // Fouls are judged on the whole board: a window's edge can cut an
        // overline down to a five.
        const auto is_foul = [&](int32_t cell) {
            return apps::first_player_foul(game.board_data(), size, board.to_board(cell)) != 0;
        };
        if (const auto cell = apps::best_without_foul(scores, is_foul, state.options.pick)) {
            report.cell = board.to_board(*cell);
            report.replacement = plan;
            report.replaced = true;
        } else if (const auto point_cell =
                       apps::best_point_without_foul(game.board_data(), size, state.options.pick)) {
            report.cell = *point_cell;
            report.replaced = true;
        }
    }
    report.elapsed_ns = ns_since(started);
    return report;
}

std::string describe_move(const brain_state& state, const move_report& report) {
    const game_record& game = *state.game;
    std::string line = "pbrain-lanthor: ";
    line += report.cell < 0 ? std::string("no move") : coord_text(game, report.cell);
    line += " for player " + std::to_string(state.own) + " in " + ms_text(report.elapsed_ns);
    if (report.budget_ns) {
        line += " of " + ms_text(*report.budget_ns) + " (engine predicted " +
                ms_text(report.plan.predicted_ns) + ", took " + ms_text(report.engine_ns) +
                (report.plan.fits ? ")" : "; nothing fitted: the smallest level)");
    } else {
        line += " (no time limit)";
    }
    line += ": " + describe_area(report.plan.area, game.size()) + ", " +
            std::to_string(report.plan.candidates) + " candidates";
    if (report.engine_foul != 0) {
        line += "; the engine's " + coord_text(game, report.engine_cell) + " is " +
                apps::foul_name(report.engine_foul);
        if (!report.replaced) {
            line += ", and so is every empty cell";
        } else if (report.replacement) {
            line += ", played the engine's best cell without a foul (" +
                    describe_area(report.replacement->area, game.size()) + ")";
        } else {
            line += ", played the best point without a foul";
        }
    }
    return line;
}

} // namespace lanthor::pbrain
