// The engine's move as the host programs play it, with the first player's
// fouls kept out.
//
// The first player loses at once by an overline, a double three or a double
// four. The engine does not rule those cells out: it scores every cell by
// the position four stones ahead, and now and then a foul comes out on top
// while plenty of other cells are free. So the host programs ask the engine
// for its root scores (lanthor_root_scores) rather than for one cell, and
// draw the cell themselves:
//   1. the engine's own choice, a uniform draw among its best-scored cells,
//      which are exactly get_best_move's tie list;
//   2. for the first player under foul_policy::avoid, when that cell is a
//      foul: a uniform draw among the best-scored candidates that are not
//      fouls (by check_game_end on the game's whole board);
//   3. when every candidate is a foul: the empty cell without a foul that
//      the engine's point evaluation scores highest;
//   4. when every empty cell is a foul: the engine's choice after all.
// Each legal cell of the best legal score is played with the same chance,
// as when get_best_move's answer was checked and replaced. Scoring once and
// leaving the fouls out of the choice only keeps every legal cell's score
// exactly the engine's: taking a foul cell out of the root loop, or asking
// again with a stone on it, would change the bounds or the position every
// other cell is judged in.
#pragma once

#include <cstdint>
#include <optional>

#include "game_record.h"
#include "lanthor_f32.h"

namespace lanthor::apps {

enum class foul_policy {
    avoid, // the first player plays no foul while some empty cell is not one
    pure,  // the engine's choice, unchanged
};

// "an overline", "a double three" or "a double four" for a foul status of
// the referee; "a foul" for anything else.
const char* foul_name(int32_t status);

// The referee's verdict on a first-player stone at the empty cell: the foul
// it makes (LANTHOR_FOUL_OVERLINE, _DOUBLE_THREE, _DOUBLE_FOUR) or 0. A
// move that makes exactly five wins and is never a foul.
int32_t first_player_foul(const int32_t* board, int32_t size, int32_t cell);

// Picks one of `count` tied cells (count >= 1): an index below count.
using tie_pick = uint32_t (*)(uint32_t count);

// A uniform pick from a generator seeded once per process by the operating
// system.
uint32_t random_tie_pick(uint32_t count);

// The last resort when every candidate cell is a foul: among the empty cells
// that are not fouls, the one the engine's point evaluation scores highest
// for the first player; nullopt when every empty cell is a foul.
std::optional<int32_t> best_point_without_foul(const int32_t* board, int32_t size, tie_pick pick);

// A square of the game's board that the engine gets as a board of its own;
// an edge equal to the board's size is the whole board.
struct board_window {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t edge = 0;
};

// One move asked of the engine.
struct move_request {
    int32_t* board = nullptr; // the game's board: lent, as it was when the call returns
    int32_t size = 0;
    board_window window; // what the engine is given of it
    point focus{};       // the engine's centre of evaluation, in the window
    int32_t scope = LANTHOR_WHOLE_SCOPE;
    int32_t player = first_player;
};

// Where the cell played comes from (the steps at the top of this file).
enum class move_source {
    engine,     // 1: the engine's own choice
    best_legal, // 2: its best-scored cells without a foul
    best_point, // 3: the point evaluation
};

// A score and how many cells share it.
struct score_tie {
    int32_t score = LANTHOR_SCORE_MIN;
    int32_t cells = 0; // 0: no scores (an empty board, or none could be had)
};

// A move with the policy applied. Cells are cells of the game's board.
struct guarded_move {
    int32_t cell = -1;        // the move to play; -1 when there is none
    int32_t engine_cell = -1; // the engine's own choice
    int32_t engine_foul = 0;  // the foul that choice would be (checked only when guarded)
    move_source source = move_source::engine;
    score_tie engine_best; // the engine's best score and its tie list's length
    score_tie played;      // the same for the cells the move was drawn from
    bool replaced() const { return cell != engine_cell; }
};

// The engine's move for `request.player` from one lanthor_root_scores call,
// and for the first player under foul_policy::avoid the steps above. When
// the engine gives no scores (an empty or full window, or no memory for
// them) its move is get_best_move's answer. Fouls are always judged on the
// whole board: a window's edge can cut an overline down to a five.
guarded_move guarded_best_move(const move_request& request, foul_policy policy,
                               tie_pick pick = random_tie_pick);

// The same on the whole board, centred on (x, y).
guarded_move guarded_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                               int32_t player, foul_policy policy, tie_pick pick = random_tie_pick);

} // namespace lanthor::apps
