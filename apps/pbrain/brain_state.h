// Everything the brain knows between two lines of input.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/foul_guard.h"
#include "common/game_record.h"
#include "time_guard.h"

namespace lanthor::pbrain {

// Board sizes START accepts. Five is the smallest board a five fits on;
// above 100 a full-scope move grows past a second even early in the game.
inline constexpr int32_t min_board_size = 5;
inline constexpr int32_t max_board_size = 100;

using apps::full_scope;

// The bit of INFO rule that announces renju restrictions.
inline constexpr int32_t rule_renju_bit = 4;

struct brain_options {
    int32_t scope = full_scope;
    // As the first player, avoid fouls (the default) or answer exactly what
    // the engine answers (--pure).
    apps::foul_policy fouls = apps::foul_policy::avoid;
    // Diagnostics go here when set (stderr with --verbose); never stdout.
    std::ostream* log = nullptr;
    // Breaks ties among the engine's best cells, and the foul guard's.
    apps::tie_pick pick = apps::random_tie_pick;
};

// Settings from INFO that hold for the whole match.
struct match_settings {
    int64_t timeout_turn_ms = 0;  // 0: no limit per move
    int64_t timeout_match_ms = 0; // 0: unlimited
    int64_t max_memory = 0;       // bytes, 0: unlimited
    int32_t game_type = 0;
    std::optional<int32_t> rule; // absent until INFO rule arrives
};

// One "x,y,f" line of a BOARD block.
struct board_stone {
    int32_t x;
    int32_t y;
    int32_t field;
};

struct board_block {
    bool open = false;
    std::vector<board_stone> stones;
    std::string error; // the first fault found in the block, if any
};

struct brain_state {
    brain_options options;
    std::optional<apps::game_record> game; // absent before the first START
    // The library's value (1 or 2) for the brain's stones. It is fixed by
    // the first stone of a game and forgotten when the board is empty
    // again; 0 while unknown.
    int32_t own = 0;
    match_settings settings;
    std::optional<int64_t> time_left_ms; // per game
    bool rule_notice_given = false;      // per game
    bool policy_notice_given = false;    // per game
    // MESSAGE lines waiting for the next move reply.
    std::vector<std::string> pending_messages;
    board_block block;
    bool ended = false;
    // When the line being answered arrived: a move's time runs from here.
    std::chrono::steady_clock::time_point line_started;
    // What the engine has cost in this process, for the time guard. It
    // outlives games: the machine and the engine stay the same.
    cost_table costs;
};

} // namespace lanthor::pbrain
