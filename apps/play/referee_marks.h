// What the referee sees on a board, for the terminal game to show: the
// lines that won, and the cells where the first player may not play.
#pragma once

#include <cstdint>
#include <vector>

#include "common/game_record.h"

namespace lanthor::play {

// One foul cell: an empty cell where a first-player stone would make an
// overline, a double three or a double four.
struct foul_point {
    int32_t cell;
    int32_t foul; // LANTHOR_FOUL_OVERLINE, _DOUBLE_THREE or _DOUBLE_FOUR
};

// Every empty cell that check_game_end calls a foul for the first player,
// in index order. A cell that makes exactly five is a win, never a foul.
std::vector<foul_point> first_player_fouls(const apps::game_record& game);

// The lines of the last move that won the game: the run of its stones
// through the last move in each direction where that run wins (exactly five
// for the first player, five or more for the second), each from one end to
// the other. Empty when the last move did not win.
std::vector<std::vector<int32_t>> winning_lines(const apps::game_record& game);

} // namespace lanthor::play
