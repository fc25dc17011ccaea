#include "referee/game_end.h"

#include "analysis/line_scan.h"
#include "board/board.h"

namespace lanthor {
namespace {

bool has_empty_cell(const int32_t* board, int32_t size) {
    const int32_t cells = cell_count(size);
    for (int32_t i = 0; i < cells; ++i) {
        if (board[i] == empty_cell) {
            return true;
        }
    }
    return false;
}

} // namespace

game_status judge_move(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t player) {
    bool five = false;
    bool overline = false;
    int32_t threes = 0;
    int32_t fours = 0;
    for (std::size_t d = 0; d < direction_dx.size(); ++d) {
        const line_info line =
            get_line_info(board, size, x, y, direction_dx[d], direction_dy[d], player);
        five = five || line.count == five_length;
        overline = overline || line.count > five_length;
        threes = wrap_add(threes, line.threes);
        fours = wrap_add(fours, line.fours);
    }

    if (player == first_player) {
        // Exactly five wins even when another line of the same stone fouls.
        if (five) {
            return game_status::first_player_wins;
        }
        if (overline) {
            return game_status::foul_overline;
        }
        if (threes > 1) {
            return game_status::foul_double_three;
        }
        if (fours > 1) {
            return game_status::foul_double_four;
        }
        return game_status::game_on;
    }
    return (five || overline) ? game_status::second_player_wins : game_status::game_on;
}

game_status check_game_end(const int32_t* board, int32_t size, int32_t x, int32_t y,
                           int32_t player) {
    if (!playable_size(size)) {
        return game_status::board_full;
    }
    // The move's own verdict comes first: filling the last cell with a five
    // is a win whether or not the host stored the stone before asking.
    const game_status verdict = judge_move(board, size, x, y, player);
    if (verdict != game_status::game_on) {
        return verdict;
    }
    return has_empty_cell(board, size) ? game_status::game_on : game_status::board_full;
}

} // namespace lanthor
