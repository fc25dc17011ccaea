// The referee: what a move did to the game.
#pragma once

#include <cstdint>

namespace lanthor {

// Game status codes, as in the public header.
enum class game_status : int32_t {
    game_on = 0,
    first_player_wins = 1,
    second_player_wins = 2,
    foul_overline = 3,
    foul_double_three = 4,
    foul_double_four = 5,
    board_full = -1,
};

// The verdict of the lines through (x, y) alone, as if `player`'s stone
// stood there: a win, a foul or game_on. The cell itself is not read.
game_status judge_move(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t player);

// The status after `player` placed a stone at (x, y): the win or foul the
// move made; otherwise board_full when no cell is empty, else game_on.
// Unplayable sizes (below 1, or a square beyond 32 bits) give board_full.
game_status check_game_end(const int32_t* board, int32_t size, int32_t x, int32_t y,
                           int32_t player);

} // namespace lanthor
