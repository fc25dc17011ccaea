/* Uses only the installed headers and library: an empty board gets the
 * centre, and the referee sees five in a row. Exit status 0 on success. */
#include <lanthor_f32.h>
#include <lanthor_f32_ops.h>

#include <stdio.h>

enum { SIZE = 15, CELLS = SIZE * SIZE };

int main(void) {
    int32_t board[CELLS] = {0};
    int failures = 0;

    int32_t move = get_best_move(board, SIZE, SIZE / 2, SIZE / 2, 9, 1);
    if (move != 112) {
        fprintf(stderr, "get_best_move on an empty board: %d, expected 112\n", (int)move);
        ++failures;
    }

    /* Four stones of the second player along row 7; the fifth at (7, 7). */
    for (int32_t x = 3; x < 7; ++x) {
        board[x + 7 * SIZE] = 2;
    }
    int32_t status = check_game_end(board, SIZE, 7, 7, 0, 2);
    if (status != LANTHOR_SECOND_PLAYER_WINS) {
        fprintf(stderr, "check_game_end after five: %d, expected %d\n", (int)status,
                LANTHOR_SECOND_PLAYER_WINS);
        ++failures;
    }
    status = check_game_end(board, SIZE, 8, 8, 0, 1);
    if (status != LANTHOR_GAME_ON) {
        fprintf(stderr, "check_game_end on a quiet move: %d, expected %d\n", (int)status,
                LANTHOR_GAME_ON);
        ++failures;
    }

    /* One of the by-address operations, to show the second header links too. */
    int32_t size = SIZE, index = 0;
    if (__lanthor_ai_MOD_is_candidate(board, &size, &index) != 0) {
        fprintf(stderr, "is_candidate far from every stone: expected 0\n");
        ++failures;
    }

    if (failures == 0) {
        printf("lanthor_f32 %d.%d.%d: consumer checks passed\n", LANTHOR_VERSION_MAJOR,
               LANTHOR_VERSION_MINOR, LANTHOR_VERSION_PATCH);
    }
    return failures == 0 ? 0 : 1;
}
