/*
 * Works out what the board drawing should point at: the cells where the first player would commit
 * a foul, and the lines that won the game. Fouls come from asking the engine library about each
 * empty cell, while winning lines are found here by walking outwards from the last move. Both only
 * read the game and return cell indices.
 */
#include "referee_marks.h"

#include <array>

#include "lanthor_f32.h"

namespace lanthor::play {

namespace {

using apps::game_record;
using apps::point;

// The four directions of a line; each is walked both ways.
constexpr std::array<point, 4> line_steps{{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
constexpr std::size_t five = 5;

bool is_foul(int32_t status) {
    return status == LANTHOR_FOUL_OVERLINE || status == LANTHOR_FOUL_DOUBLE_THREE ||
           status == LANTHOR_FOUL_DOUBLE_FOUR;
}

// The stones of `player` in one unbroken run through `from` along `step`,
// from the far end behind it to the far end ahead.
std::vector<int32_t> run_through(const game_record& game, point from, point step, int32_t player) {
    // Walks back to the start of the run first, so the second loop collects the cells in order and
    // `from` just once. The board test must come before the cell lookup.
    point start = from;
    while (game.on_board(start.x - step.x, start.y - step.y) &&
           game.at(game.cell_of({start.x - step.x, start.y - step.y})) == player) {
        start = {start.x - step.x, start.y - step.y};
    }
    std::vector<int32_t> run;
    for (point p = start; game.on_board(p.x, p.y) && game.at(game.cell_of(p)) == player;
         p = {p.x + step.x, p.y + step.y}) {
        run.push_back(game.cell_of(p));
    }
    return run;
}

} // namespace

std::vector<foul_point> first_player_fouls(const game_record& game) {
    std::vector<foul_point> fouls;
    for (int32_t cell = 0; cell < game.cell_count(); ++cell) {
        if (!game.is_empty_cell(cell)) {
            continue;
        }
        const point p = game.point_of(cell);
        // The cell is still empty on this board; the first player is passed in as the one who
        // would move there, whoever's turn it is.
        const int32_t status = check_game_end(game.board_data(), game.size(), p.x, p.y,
                                              LANTHOR_WHOLE_SCOPE, LANTHOR_FIRST_PLAYER);
        if (is_foul(status)) {
            fouls.push_back({cell, status});
        }
    }
    return fouls;
}

std::vector<std::vector<int32_t>> winning_lines(const game_record& game) {
    std::vector<std::vector<int32_t>> lines;
    const auto last = game.last_move();
    if (!last) {
        return lines;
    }
    const int32_t player = game.last_mover();
    for (const point step : line_steps) {
        std::vector<int32_t> run = run_through(game, game.point_of(*last), step, player);
        // A run of six wins for the second player but not for the first, who needs exactly five.
        const bool wins = player == LANTHOR_FIRST_PLAYER ? run.size() == five : run.size() >= five;
        if (wins) {
            // One move can complete lines in several directions, so the search goes on after a
            // hit.
            lines.push_back(std::move(run));
        }
    }
    return lines;
}

} // namespace lanthor::play
