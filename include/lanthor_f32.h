/*
 * lanthor_f32: the computer's move and the referee for five-in-a-row.
 *
 * The host owns the board: a flat array of size * size signed 32-bit cells,
 * cell (x, y) at index x + y * size, holding 0 (empty), 1 (first player) or
 * 2 (second player). The library keeps no game state between calls; the only
 * thing that lives on is the per-thread random source that breaks ties.
 *
 * Rules: the first player (1) wins with exactly five in a row; six or more in
 * a row, two threes made by one stone and two fours made by one stone are
 * fouls. The second player (2) wins with five or more and has no fouls.
 *
 * Threads: calls may run on several threads at once as long as each works on
 * its own board. During get_best_move no other thread may touch that board.
 *
 * Random ties: get_best_move picks among equally good cells with one draw
 * from a random source seeded once per process by the operating system; each
 * thread draws a stream of its own. On Linux and other POSIX systems a child
 * made by fork() (and so a Python multiprocessing worker under the fork start
 * method) takes a new seed as it starts, through a pthread_atfork handler:
 * it draws neither its parent's continuation nor a sibling's. Only a child
 * made without running the fork handlers (a raw clone system call) would
 * share its parent's stream. Windows and WebAssembly have no fork: every
 * process starts anew and seeds itself on its first draw.
 *
 * Calling convention: plain C (cdecl on 32-bit x86), undecorated names.
 *
 * Extensions: get_best_move and check_game_end here, and the seven analysis
 * operations of lanthor_f32_ops.h, are the library's original nine entry
 * points, with their original names, arguments and answers. Functions named
 * lanthor_* are extensions of this library, not among the nine.
 */
#ifndef LANTHOR_F32_H
#define LANTHOR_F32_H

#include <stdint.h>

#define LANTHOR_VERSION_MAJOR 1
#define LANTHOR_VERSION_MINOR 0
#define LANTHOR_VERSION_PATCH 0
/* major * 10000 + minor * 100 + patch, for compile-time comparisons */
#define LANTHOR_VERSION_NUMBER                                                                     \
    (LANTHOR_VERSION_MAJOR * 10000 + LANTHOR_VERSION_MINOR * 100 + LANTHOR_VERSION_PATCH)

/*
 * What hosts need to know of the engine. The library checks each of these
 * against its own constants when it is built, so they cannot drift apart.
 */
#define LANTHOR_EMPTY_CELL 0    /* cell values of the board */
#define LANTHOR_FIRST_PLAYER 1  /* the restricted side, who moves first */
#define LANTHOR_SECOND_PLAYER 2 /* the other side; the opponent of player p is 3 - p */
/* The largest edge: size * size must fit in a signed 32-bit cell count. */
#define LANTHOR_MAX_SIZE 46340
/* A scope of this or less evaluates only the 3 x 3 block around (x, y). */
#define LANTHOR_NARROW_SCOPE 5
/* A scope that evaluates the whole board (any scope above LANTHOR_NARROW_SCOPE does). */
#define LANTHOR_WHOLE_SCOPE 100
/* The search's shared bounds start at -LANTHOR_SCORE_BOUND and LANTHOR_SCORE_BOUND, and a
 * node with no move to try scores a bound itself. Every root score (lanthor_root_scores)
 * lies within them; a leaf, and so a node searched from depth 3, may score beyond. */
#define LANTHOR_SCORE_BOUND 2000000
/* A root candidate is an empty cell within this many columns and rows of a non-empty one. */
#define LANTHOR_CANDIDATE_REACH 2

#if defined(_WIN32)
#if defined(LANTHOR_BUILDING_LIBRARY)
#define LANTHOR_API __declspec(dllexport)
#elif defined(LANTHOR_STATIC)
#define LANTHOR_API
#else
#define LANTHOR_API __declspec(dllimport)
#endif
#define LANTHOR_CALL __cdecl
#else
#if defined(LANTHOR_BUILDING_LIBRARY)
#define LANTHOR_API __attribute__((visibility("default")))
#else
#define LANTHOR_API
#endif
#define LANTHOR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of check_game_end. Positive: the move decided the game. */
enum game_status {
    LANTHOR_GAME_ON = 0,            /* the game goes on */
    LANTHOR_FIRST_PLAYER_WINS = 1,  /* the first player made exactly five in a row */
    LANTHOR_SECOND_PLAYER_WINS = 2, /* the second player made five or more in a row */
    LANTHOR_FOUL_OVERLINE = 3,      /* the first player made six or more in a row */
    LANTHOR_FOUL_DOUBLE_THREE = 4,  /* the first player made two or more threes at once */
    LANTHOR_FOUL_DOUBLE_FOUR = 5,   /* the first player made two or more fours at once */
    LANTHOR_BOARD_FULL = -1         /* the board has no empty cell */
};

/*
 * get_best_move: the cell the computer plays for `player` (1 or 2).
 *
 * board   lent for the call: the host must not read or change it until the
 *         call returns, and every cell then holds its old value (the search
 *         may try its stones on the host's board or on a copy of its own).
 * size    edge length of the board (the board has size * size cells).
 * x, y    centre of the evaluation window; usually the last move.
 * scope   5 or less evaluates only the 3 x 3 block around (x, y); 6 or more
 *         evaluates the whole board.
 *
 * Returns the index x + y * size of the chosen empty cell; on an empty board
 * the centre cell (size / 2) * (size + 1); -1 when there is no move (a full
 * board, a size below 1 or one whose square does not fit in 32 bits, or no
 * memory for the list of tied cells).
 *
 * Memory: one heap block per call, freed before it returns: for boards up to
 * 1024 cells a side and players 1 and 2, about 110 bytes a cell (1.1 MB for
 * 100 x 100), the search's working copy of the board and its scores; where
 * that is refused, and for other sizes and players, 4 bytes a cell. Stack
 * use is small and does not grow with the board.
 */
LANTHOR_API int32_t LANTHOR_CALL get_best_move(int32_t* board, int32_t size, int32_t x, int32_t y,
                                               int32_t scope, int32_t player);

/*
 * check_game_end: the verdict after `player` placed a stone at (x, y).
 *
 * board   read only. The cell (x, y) itself is not read: the lines through
 *         it are judged as if it held `player`'s stone.
 * scope   ignored; present so that both entry points share one argument list.
 *
 * Returns a game_status: the win or foul made by the move if there is one;
 * otherwise LANTHOR_BOARD_FULL when no cell holds 0, else LANTHOR_GAME_ON.
 * A size below 1, or one whose square does not fit in 32 bits, gives -1.
 */
LANTHOR_API int32_t LANTHOR_CALL check_game_end(const int32_t* board, int32_t size, int32_t x,
                                                int32_t y, int32_t scope, int32_t player);

/*
 * lanthor_root_scores (an extension, not one of the original nine): how the
 * move choice of get_best_move rates every cell it tries.
 *
 * board   read only, and unchanged after the call.
 * size, x, y, scope, player
 *         as for get_best_move.
 * scores  written: size * size cells. For every root candidate of
 *         get_best_move with the same arguments, the score its root loop
 *         gives that cell: the search of the three plies below it with the
 *         alpha and beta that all of the call's searches share, so a score
 *         says how the engine ranked the cell, not the cell's exact worth.
 *         LANTHOR_SCORE_MIN in every other cell.
 *
 * The cells with the highest score are exactly those get_best_move picks
 * among at random. This call draws no random number.
 *
 * Returns the number of candidates (0 on an empty or full board), or -1 for a
 * size get_best_move refuses or when no working memory could be had; scores
 * is then left as it was. Memory, threads and stack: as for get_best_move.
 */
#define LANTHOR_SCORE_MIN INT32_MIN /* a cell the move choice does not try */
LANTHOR_API int32_t LANTHOR_CALL lanthor_root_scores(const int32_t* board, int32_t size, int32_t x,
                                                     int32_t y, int32_t scope, int32_t player,
                                                     int32_t* scores);

#ifdef __cplusplus
}
#endif

#endif /* LANTHOR_F32_H */
