// The brain's move: the time guard's plan, and the engine's choice on that
// plan's board with, as the first player, the foul guard.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "brain_state.h"
#include "common/foul_guard.h"

namespace lanthor::pbrain {

struct move_report {
    apps::guarded_move move;         // the move and how it was chosen, cells of the board
    move_plan plan;                  // the board part and scope the engine got
    std::optional<double> budget_ns; // nullopt: nothing limits the move
    double elapsed_ns = 0;
    double engine_ns = 0; // the engine call and the foul guard
};

// Chooses the brain's move for the side to move (the brain's colour) in
// state.game, which must hold a game; `started` is when the command that
// asks for the move arrived. Records what the engine cost in state.costs.
// Does not play the move.
move_report choose_move(brain_state& state, std::chrono::steady_clock::time_point started);

// One line for --verbose: the move, its time against the budget, the level
// it was chosen at, the engine's best score and how many cells tied for it,
// and the foul guard's replacement if there was one.
std::string describe_move(const brain_state& state, const move_report& report);

// "whole board, scope 100" or "22x22 window at 9,4, scope 100".
std::string describe_area(const engine_area& area, int32_t size);

} // namespace lanthor::pbrain
