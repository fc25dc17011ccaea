// check_game_end through its exported C entry.
//
// Input: byte 0 below 0xe0 gives a playable size 1 + byte % 64, then x, y,
// two scopes (4 bytes each), player and the board. Byte 0 from 0xe0 up gives
// four more bytes of unplayable size; the call gets no board and must
// answer -1 without reading it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "lanthor_f32.h"

namespace {

constexpr int32_t max_fuzzed_size = 64;

// The longest run of `player` through (x, y) in each direction, the cell
// itself counted as the player's: a plain walk in 64-bit coordinates.
std::array<int64_t, 4> runs_through(const std::vector<int32_t>& board, int64_t size, int64_t x,
                                    int64_t y, int32_t player) {
    std::array<int64_t, 4> runs{};
    for (std::size_t d = 0; d < 4; ++d) {
        const auto [dx, dy] = lanthor_fuzz::directions[d];
        int64_t run = 1;
        for (int64_t sign : {1, -1}) {
            for (int64_t k = 1;; ++k) {
                const int64_t cx = x + sign * k * dx;
                const int64_t cy = y + sign * k * dy;
                if (cx < 0 || cy < 0 || cx >= size || cy >= size ||
                    board[static_cast<std::size_t>(cx + cy * size)] != player) {
                    break;
                }
                ++run;
            }
        }
        runs[d] = run;
    }
    return runs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const uint8_t size_byte = in.byte();
    if (size_byte >= 0xe0) {
        lanthor_fuzz::check_unplayable_size(in, max_fuzzed_size, check_game_end);
        return 0;
    }
    const int32_t size = 1 + size_byte % max_fuzzed_size;
    const int32_t x = in.coordinate(size);
    const int32_t y = in.coordinate(size);
    const int32_t scope = in.any_int32();
    const int32_t other_scope = in.any_int32();
    const int32_t player = in.player();
    const std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    const int32_t status = check_game_end(board.data(), size, x, y, scope, player);

    LANTHOR_FUZZ_CHECK(board == before);
    LANTHOR_FUZZ_CHECK(status >= -1 && status <= 5);
    LANTHOR_FUZZ_CHECK(check_game_end(board.data(), size, x, y, other_scope, player) == status);
    if (player == 1) {
        LANTHOR_FUZZ_CHECK(status != LANTHOR_SECOND_PLAYER_WINS);
    } else {
        LANTHOR_FUZZ_CHECK(status == LANTHOR_GAME_ON || status == LANTHOR_SECOND_PLAYER_WINS ||
                           status == LANTHOR_BOARD_FULL);
    }
    if (status == LANTHOR_BOARD_FULL) {
        LANTHOR_FUZZ_CHECK(!lanthor_fuzz::has_empty_cell(board));
    }
    if (status == LANTHOR_GAME_ON) {
        LANTHOR_FUZZ_CHECK(lanthor_fuzz::has_empty_cell(board));
    }

    // Fives and overlines, recounted: they decide the status whatever the
    // threes and fours say.
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return 0;
    }
    bool five = false;
    bool overline = false;
    for (int64_t run : runs_through(board, size, x, y, player)) {
        five = five || run == 5;
        overline = overline || run > 5;
    }
    if (player == 1 && five) {
        LANTHOR_FUZZ_CHECK(status == LANTHOR_FIRST_PLAYER_WINS);
    } else if (player == 1 && overline) {
        LANTHOR_FUZZ_CHECK(status == LANTHOR_FOUL_OVERLINE);
    } else if (player != 1 && (five || overline)) {
        LANTHOR_FUZZ_CHECK(status == LANTHOR_SECOND_PLAYER_WINS);
    }
    return 0;
}
