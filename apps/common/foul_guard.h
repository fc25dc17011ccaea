// The first player's fouls, and the engine's best move without one.
//
// The first player loses at once by an overline, a double three or a double
// four. The engine does not rule those cells out: it scores every cell by
// the position four stones ahead, and now and then a foul comes out on top
// while plenty of other cells are free. The host programs therefore check
// the engine's answer with the referee when they play the first player, and
// when it is a foul while some empty cell is not, they play the engine's own
// best choice among the cells that are not fouls. The library's
// get_best_move itself stays as it is; --pure turns the check off.
//
// The choice comes from the engine's own root scores: the move choice's root
// loop is run again through the exported search and candidate test, cell by
// cell in index order with one pair of bounds shared by every search,
// exactly as get_best_move runs it, foul cells included; the foul cells are
// left out only when the best score is looked for. Leaving them out of the
// loop instead would change the scores of the other cells whenever a foul
// cell is the first candidate, because the first root search is the only
// one that looks at every reply and the bounds it leaves make every later
// search follow a single line: the answer could then be a cell the engine
// scored below another legal one. Asking the engine again with a stone
// blocking the foul cell would change the position all the other cells are
// judged in. Scoring once and dropping the fouls from the choice keeps every
// legal cell's score exactly the engine's, so the answer is always a cell
// the engine scored at least as high as any other cell without a foul.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lanthor::apps {

enum class foul_policy {
    avoid, // the first player plays no foul while some empty cell is not one
    pure,  // the engine's answer, unchanged
};

// "an overline", "a double three" or "a double four" for a foul status of
// the referee; "a foul" for anything else.
const char* foul_name(int32_t status);

// The referee's verdict on a first-player stone at the empty cell: the foul
// it makes (LANTHOR_FOUL_OVERLINE, _DOUBLE_THREE, _DOUBLE_FOUR) or 0. A
// move that makes exactly five wins and is never a foul.
int32_t first_player_foul(const int32_t* board, int32_t size, int32_t cell);

// One root cell of a move choice and the score the engine gives it.
struct root_score {
    int32_t cell;
    int32_t score;
};

// The root loop of get_best_move, through the exported operations: every
// empty candidate cell in index order, the player's stone put there and the
// search run below it with the bounds shared across the whole loop. The
// board is changed during the call and restored before it returns.
std::vector<root_score> score_root_moves(int32_t* board, int32_t size, int32_t x, int32_t y,
                                         int32_t scope, int32_t player);

// Picks one of `count` tied cells (count >= 1): an index below count.
using tie_pick = uint32_t (*)(uint32_t count);

// A uniform pick from a generator seeded once per process by the operating
// system, like the engine's own tie-break.
uint32_t random_tie_pick(uint32_t count);

// True for a cell (of the board the scores were made on) that is a foul.
using foul_test = std::function<bool(int32_t cell)>;

// The best-scored root cell that is not a foul, ties broken by `pick`;
// nullopt when every root cell is a foul.
std::optional<int32_t> best_without_foul(const std::vector<root_score>& scores,
                                         const foul_test& is_foul, tie_pick pick);

// The last resort when every candidate cell is a foul: among the empty cells
// that are not fouls, the one the engine's point evaluation scores highest
// for the first player; nullopt when every empty cell is a foul.
std::optional<int32_t> best_point_without_foul(const int32_t* board, int32_t size, tie_pick pick);

// A whole-board move with the policy applied.
struct guarded_move {
    int32_t cell = -1;        // the move to play; -1 when there is none
    int32_t engine_cell = -1; // what get_best_move answered
    int32_t engine_foul = 0;  // the foul that answer would have been, 0 if none
    bool replaced() const { return cell != engine_cell; }
};

// get_best_move, and for the first player under foul_policy::avoid the
// check and the replacement described above.
guarded_move guarded_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                               int32_t player, foul_policy policy, tie_pick pick = random_tie_pick);

// When the engine's answer `engine_cell` on the whole board is a foul for
// the first player: the cell to play instead (the engine's best without a
// foul on this board and scope, else the best point without one), or
// nullopt when every empty cell is a foul. The board is restored.
std::optional<int32_t> replacement_for_foul(int32_t* board, int32_t size, int32_t x, int32_t y,
                                            int32_t scope, tie_pick pick);

} // namespace lanthor::apps
