/*
 * Prints the moves lanthor_f32.dll picks in a position where every candidate
 * ties, one call after another, on one line. Run twice, the two processes
 * must print different lines: each process seeds its random source from the
 * operating system on its first draw.
 *
 * The position: one first-player stone at the centre of a 15 x 15 board and
 * the evaluation window (scope 3) in the far corner, which no searched line
 * reaches, so every leaf scores 0 and all 24 cells around the stone tie.
 *
 * Exits non-zero when a pick is not one of those cells, when the board comes
 * back changed, or when every pick of the run is the same cell.
 */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef int32_t(__cdecl* entry_fn)(int32_t* board, int32_t size, int32_t x, int32_t y,
                                   int32_t scope, int32_t player);

enum { size = 15, centre = 7, draws = 16 };

int main(int argc, char** argv) {
    if (argc > 1) {
        const int help = strcmp(argv[1], "--help") == 0;
        fprintf(help ? stdout : stderr,
                "usage: lanthor_tie_draws\n"
                "Prints %d moves that lanthor_f32.dll picks among 24 tied cells, on one\n"
                "line. Two runs must print different lines.\n",
                draws);
        return help ? 0 : 2;
    }
    HMODULE dll = LoadLibraryA("lanthor_f32.dll");
    if (dll == NULL) {
        fprintf(stderr, "cannot load lanthor_f32.dll (error %lu)\n", (unsigned long)GetLastError());
        return 2;
    }
    const entry_fn get_best_move = (entry_fn)(void (*)(void))GetProcAddress(dll, "get_best_move");
    if (get_best_move == NULL) {
        fprintf(stderr, "lanthor_f32.dll has no get_best_move\n");
        return 2;
    }

    int32_t board[size * size];
    memset(board, 0, sizeof board);
    board[centre + centre * size] = 1;
    int32_t before[size * size];
    memcpy(before, board, sizeof board);

    int32_t picks[draws];
    int bad = 0;
    for (int k = 0; k < draws; ++k) {
        picks[k] = get_best_move(board, size, size - 1, size - 1, 3, 2);
        const int32_t dx = picks[k] % size - centre;
        const int32_t dy = picks[k] / size - centre;
        if (picks[k] < 0 || picks[k] == centre + centre * size || dx < -2 || dx > 2 || dy < -2 ||
            dy > 2) {
            fprintf(stderr, "pick %ld is not one of the tied cells\n", (long)picks[k]);
            bad = 1;
        }
        if (memcmp(board, before, sizeof board) != 0) {
            fprintf(stderr, "get_best_move changed the board\n");
            return 1;
        }
        printf(k == 0 ? "%ld" : " %ld", (long)picks[k]);
    }
    printf("\n");

    int varied = 0;
    for (int k = 1; k < draws; ++k) {
        varied = varied || picks[k] != picks[0];
    }
    if (!varied) {
        fprintf(stderr, "all %d picks among 24 tied cells were the same cell\n", draws);
        bad = 1;
    }
    return bad;
}
