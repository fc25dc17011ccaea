/*
 * lanthor_f32 analysis operations: the seven building blocks of the engine,
 * exported under module-qualified names for analysis tools and tests.
 *
 * Every argument is passed by address: the board by its first cell and each
 * integer as the address of a 32-bit cell. Unlike the two entry points in
 * lanthor_f32.h these check nothing: the caller passes a board of
 * size * size cells and players 1 or 2. Only on-board cells are read.
 *
 * Directions are steps (dx, dy): (1, 0) along a row, (0, 1) along a column,
 * (1, 1) and (1, -1) along the diagonals, or their negations. A step of
 * (0, 0) never leaves its cell: a scan from a cell holding the player's stone
 * would not end. search's *depth should be 1 to 4: each level below 4 places
 * one more stone, so a lower depth searches that many more levels.
 */
#ifndef LANTHOR_F32_OPS_H
#define LANTHOR_F32_OPS_H

#include "lanthor_f32.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * search: the score for `*player` of the position three plies below a move
 * already on the board, with the opponent to move when *maximizing is 0.
 * board is changed in place during the call and restored before it returns.
 * *alpha and *beta are read and written: they are the bounds shared by every
 * node of one move selection and are never restored. A node at *depth 4 or
 * deeper is a leaf scored by evaluate_board; a node with no candidate returns
 * -2000000 (maximizing) or 2000000 (minimizing).
 */
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_search(int32_t* board, const int32_t* size,
                                                         const int32_t* x, const int32_t* y,
                                                         const int32_t* scope, const int32_t* depth,
                                                         int32_t* alpha, int32_t* beta,
                                                         const int32_t* maximizing,
                                                         const int32_t* player);

/*
 * evaluate_board: the whole position scored for `*player`: own stones count
 * for it (weighted by 1.5 in single precision), the opponent's stones count
 * against it, and empty cells where the opponent scores more than 499 count
 * twice against it. With *scope 5 or less only the 3 x 3 block around
 * (*x, *y) is scored. Reads the board only.
 */
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_evaluate_board(const int32_t* board,
                                                                 const int32_t* size,
                                                                 const int32_t* x, const int32_t* y,
                                                                 const int32_t* scope,
                                                                 const int32_t* player);

/*
 * evaluate_point: the score of cell (*x, *y) for `*player`, as if the player
 * had a stone there: 10000 for a five (for the second player also for six or
 * more), -10000 for a foul point of the first player, otherwise the pattern
 * score of the four lines plus the centre bonus 5 * (h*h - (x-h)^2 - (y-h)^2)
 * with h = size / 2. The cell itself is not read.
 */
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_evaluate_point(const int32_t* board,
                                                                 const int32_t* size,
                                                                 const int32_t* x, const int32_t* y,
                                                                 const int32_t* player);

/*
 * get_line_five: 1 if the line through (*x, *y) along (*dx, *dy) has room
 * for five stones of `*player` (four cells beside it, on the board and free
 * of the opponent's stones), else 0. The cell itself is not read.
 */
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_get_line_five(
    const int32_t* board, const int32_t* size, const int32_t* x, const int32_t* y,
    const int32_t* dx, const int32_t* dy, const int32_t* player);

/*
 * check_line: the length of the run of `*player`'s stones that starts one
 * step of (*dx * *step, *dy * *step) beyond (*sx, *sy): positive when the run
 * ends at an empty cell, negative when it ends at the edge or at another
 * value, 0 for no run. The cell (*sx, *sy) itself is not read.
 */
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_check_line(
    const int32_t* board, const int32_t* size, const int32_t* dx, const int32_t* dy,
    const int32_t* player, const int32_t* sx, const int32_t* sy, const int32_t* step);

/*
 * get_line_info: describes the run of `*player`'s stones through (*x, *y)
 * along (*dx, *dy), taking the cell itself to hold the player's stone. Writes
 * its length (*count), how many of its ends are empty cells (*open_ends, 0 to
 * 2), and how many threes (*threes) and fours (*fours) it forms.
 */
LANTHOR_API void LANTHOR_CALL __lanthor_ai_MOD_get_line_info(
    const int32_t* board, const int32_t* size, const int32_t* x, const int32_t* y,
    const int32_t* dx, const int32_t* dy, const int32_t* player, int32_t* count, int32_t* open_ends,
    int32_t* threes, int32_t* fours);

/*
 * is_candidate: 1 if some cell within two columns and two rows of cell index
 * *i (the cell itself excluded) holds a non-zero value, else 0. A size of 0
 * gives 0: a board without cells has no neighbours.
 */
LANTHOR_API int32_t LANTHOR_CALL __lanthor_ai_MOD_is_candidate(const int32_t* board,
                                                               const int32_t* size,
                                                               const int32_t* i);

#ifdef __cplusplus
}
#endif

#endif /* LANTHOR_F32_OPS_H */
