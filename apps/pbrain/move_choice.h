// The brain's move: the time guard's plan, the engine's answer on that
// plan's board, and, as the first player, the foul guard.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "brain_state.h"

namespace lanthor::pbrain {

struct move_report {
    int32_t cell = -1;        // the board cell to play; -1: the engine found none
    move_plan plan;           // where the engine's answer came from
    int32_t engine_cell = -1; // the engine's answer as a board cell
    int32_t engine_foul = 0;  // the foul that answer would have been, 0 none
    // Set when the foul guard chose another cell: the plan its scores came
    // from, or nullopt for the last resort of the point evaluation.
    std::optional<move_plan> replacement;
    bool replaced = false;
    std::optional<double> budget_ns; // nullopt: nothing limits the move
    double elapsed_ns = 0;
    double engine_ns = 0; // the get_best_move call alone
};

// Chooses the brain's move for the side to move (the brain's colour) in
// state.game, which must hold a game; `started` is when the command that
// asks for the move arrived. Records what the engine cost in state.costs.
// Does not play the move.
move_report choose_move(brain_state& state, std::chrono::steady_clock::time_point started);

// One line for --verbose: the move, its time against the budget, the level
// it was chosen at, and the foul guard's replacement if there was one.
std::string describe_move(const brain_state& state, const move_report& report);

// "whole board, scope 100" or "22x22 window at 9,4, scope 100".
std::string describe_area(const engine_area& area, int32_t size);

} // namespace lanthor::pbrain
