// The exported functions: the nine original entry points and the lanthor_*
// extensions. Each one only turns its C arguments into values and forwards
// to the engine; nothing else belongs here.
#include "lanthor_f32.h"
#include "lanthor_f32_ops.h"

#include "analysis/board_eval.h"
#include "analysis/line_scan.h"
#include "analysis/point_eval.h"
#include "board/board.h"
#include "referee/game_end.h"
#include "search/board_position.h"
#include "search/move_selection.h"
#include "search/tree_search.h"

// What the public header tells hosts is what the engine does.
static_assert(LANTHOR_EMPTY_CELL == lanthor::empty_cell);
static_assert(LANTHOR_FIRST_PLAYER == lanthor::first_player);
static_assert(LANTHOR_SECOND_PLAYER == lanthor::second_player);
// The square of 46340 is 2147395600, which fits below the int32_t maximum of 2147483647; 46341
// squared is 2147488281 and does not, so a host told a larger limit could overflow the cell count.
static_assert(LANTHOR_MAX_SIZE == lanthor::max_board_size);
static_assert(LANTHOR_NARROW_SCOPE == lanthor::narrow_scope_limit);
// An inequality is enough here, because the engine compares a scope only with the narrow limit: 5
// still selects the 3 x 3 block and 6 is the first value that does not.
static_assert(LANTHOR_WHOLE_SCOPE > lanthor::narrow_scope_limit);
static_assert(LANTHOR_SCORE_BOUND == lanthor::score_bound);
static_assert(LANTHOR_CANDIDATE_REACH == lanthor::candidate_reach);
// This is -2147483648, far below -2000000, so it can't be mistaken for a score within the score
// bound.
static_assert(LANTHOR_SCORE_MIN == lanthor::int32_min);

extern "C" {

// Scalars arrive by value here, while the board is a non-const pointer to the host's own cells,
// with no copy made on the way to the engine.
LANTHOR_API int32_t LANTHOR_CALL get_best_move(int32_t* board, int32_t size, int32_t x, int32_t y,
                                               int32_t scope, int32_t player) {
    return lanthor::get_best_move(board, size, x, y, scope, player);
}

// The scope is accepted so that the parameter list matches get_best_move, but it stays unnamed and
// has no effect on the result.
LANTHOR_API int32_t LANTHOR_CALL check_game_end(const int32_t* board, int32_t size, int32_t x,
                                                int32_t y, int32_t /*scope*/, int32_t player) {
    return static_cast<int32_t>(lanthor::check_game_end(board, size, x, y, player));
}

// The name has the form gfortran gives a module procedure, and as in Fortran the scalars come by
// address. Each pointer is read before the engine runs, so none may be null.
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_search(int32_t* board, const int32_t* size,
                                                         const int32_t* x, const int32_t* y,
                                                         const int32_t* scope, const int32_t* depth,
                                                         int32_t* alpha, int32_t* beta,
                                                         const int32_t* maximizing,
                                                         const int32_t* player) {
    // Any nonzero value of maximizing counts as true, so 1 and -1 act alike. The expressions
    // *alpha and *beta name the caller's own variables, not local copies.
    return lanthor::search(board, *size, *x, *y, *scope, *depth, *alpha, *beta, *maximizing != 0,
                           *player);
}

LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_evaluate_board(const int32_t* board,
                                                                 const int32_t* size,
                                                                 const int32_t* x, const int32_t* y,
                                                                 const int32_t* scope,
                                                                 const int32_t* player) {
    return lanthor::evaluate_board(board, *size, *x, *y, *scope, *player);
}

LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_evaluate_point(const int32_t* board,
                                                                 const int32_t* size,
                                                                 const int32_t* x, const int32_t* y,
                                                                 const int32_t* player) {
    return lanthor::evaluate_point(board, *size, *x, *y, *player);
}

LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_get_line_five(
    const int32_t* board, const int32_t* size, const int32_t* x, const int32_t* y,
    const int32_t* dx, const int32_t* dy, const int32_t* player) {
    return lanthor::get_line_five(board, *size, *x, *y, *dx, *dy, *player);
}

// The direction and player come before sx and sy here, whereas get_line_five takes its position
// first. All the scalars are const int32_t pointers, so a swapped pair would still compile.
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_check_line(
    const int32_t* board, const int32_t* size, const int32_t* dx, const int32_t* dy,
    const int32_t* player, const int32_t* sx, const int32_t* sy, const int32_t* step) {
    return lanthor::check_line(board, *size, *dx, *dy, *player, *sx, *sy, *step);
}

// The engine returns one struct, which is spread over four output pointers. All four are written
// on every call, so a caller that wants only the count must still supply the others.
LANTHOR_API void LANTHOR_CALL __lanthor_ai_MOD_get_line_info(
    const int32_t* board, const int32_t* size, const int32_t* x, const int32_t* y,
    const int32_t* dx, const int32_t* dy, const int32_t* player, int32_t* count, int32_t* open_ends,
    int32_t* threes, int32_t* fours) {
    const lanthor::line_info info = lanthor::get_line_info(board, *size, *x, *y, *dx, *dy, *player);
    *count = info.count;
    *open_ends = info.open_ends;
    *threes = info.threes;
    *fours = info.fours;
}

// The cell is given as the single index i, not as an x, y pair.
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_is_candidate(const int32_t* board,
                                                               const int32_t* size,
                                                               const int32_t* i) {
    return lanthor::is_candidate(board, *size, *i);
}

// Scalars come by value, as in get_best_move, but the board is const. No capacity accompanies
// scores, so the caller must provide room for everything the engine writes there; the return value
// is passed on unchanged.
LANTHOR_API int32_t LANTHOR_CALL lanthor_root_scores(const int32_t* board, int32_t size, int32_t x,
                                                     int32_t y, int32_t scope, int32_t player,
                                                     int32_t* scores) {
    return lanthor::root_candidate_scores(board, size, x, y, scope, player, scores);
}

} // extern "C"
