// The terminal game: a person against the engine, or the engine against
// itself, on a board drawn in text (see board_text.h for the drawing and the
// names of the cells: "h8" and "7,7" are the same cell, counted from the
// upper-left corner as in the Gomocup protocol).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_text.h"
#include "common/foul_guard.h"
#include "common/game_record.h"
#include "lanthor_f32.h"

namespace lanthor::play {

// Column letters a to z give the largest board.
inline constexpr int32_t min_board_size = 5;
inline constexpr int32_t max_board_size = 26;
inline constexpr int32_t default_board_size = 15;
using apps::full_scope;

// How a run of the program ended, as its exit code.
inline constexpr int exit_finished = 0;   // the game on the board was decided
inline constexpr int exit_unfinished = 1; // it was left with no verdict
inline constexpr int exit_bad_arguments = 2;

struct play_options {
    int32_t size = default_board_size;
    int32_t scope = full_scope;
    bool auto_play = false;               // the engine plays both sides
    int32_t human = LANTHOR_FIRST_PLAYER; // the person's colour otherwise
    std::optional<int32_t> max_moves;     // stop after this many moves
    bool quiet = false;                   // the moves, the final board and the verdict only
    apps::foul_policy fouls = apps::foul_policy::avoid;
    std::vector<int32_t> opening; // moves to replay first (cells), from --load
    std::string opening_name;     // where they came from, for the greeting
    // Breaks ties among the engine's best cells, and the foul guard's.
    apps::tie_pick pick = apps::random_tie_pick;
    bool show_fouls = false; // mark the first player's foul cells on its turns
    bool colour = false;     // paint the marks with ANSI colours
};

// True when the marks may be painted: `out_is_terminal`, NO_COLOR unset or
// empty, and TERM not "dumb".
bool colour_wanted(bool out_is_terminal);

// A typed move, "h8" or "7,7": the cell, or why it cannot be played.
struct move_input {
    std::optional<int32_t> cell;
    std::string error;
};
move_input parse_move(const apps::game_record& game, std::string_view text);

// Plays games, reading the person's lines from `in` (one move or command per
// line) and writing everything to `out`, until the person leaves or the
// input ends (or, with --auto, the game ends). Returns exit_finished when
// the last game was decided, exit_unfinished otherwise.
int run_game(std::istream& in, std::ostream& out, const play_options& options);

} // namespace lanthor::play
