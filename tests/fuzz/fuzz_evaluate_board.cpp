// __lanthor_ai_MOD_evaluate_board on boards up to 64 x 64.
//
// Input: size byte (size = byte % 65), x, y, scope (4 bytes), player, then
// the board.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "lanthor_f32_ops.h"

namespace {

constexpr int32_t max_fuzzed_size = 64;
constexpr int32_t narrow_scope_limit = 5;
// Up to this size an empty cell's centre bonus stays below the 500 at which
// an empty cell starts to count.
constexpr int32_t quiet_empty_board_limit = 19;

// Window centres this far out are judged in plain arithmetic here. Beyond it
// the engine's 32-bit column and row distances wrap (|0 - INT32_MIN| stays
// negative in two's complement), which is its documented arithmetic but not
// worth mirroring.
constexpr int32_t plain_coordinate_limit = 1 << 30;

// With a narrow scope only the 3 x 3 block around (x, y) is scored.
bool window_misses_board(int32_t size, int32_t x, int32_t y) {
    if (x <= -plain_coordinate_limit || x >= plain_coordinate_limit ||
        y <= -plain_coordinate_limit || y >= plain_coordinate_limit) {
        return false;
    }
    return x + 1 < 0 || x - 1 >= size || y + 1 < 0 || y - 1 >= size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const int32_t size = in.small(0, max_fuzzed_size);
    const int32_t x = in.coordinate(size);
    const int32_t y = in.coordinate(size);
    const int32_t scope = in.any_int32();
    const int32_t player = in.player();
    const std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    const int32_t score =
        __lanthor_ai_MOD_evaluate_board(board.data(), &size, &x, &y, &scope, &player);

    LANTHOR_FUZZ_CHECK(board == before);
    LANTHOR_FUZZ_CHECK(
        score == __lanthor_ai_MOD_evaluate_board(board.data(), &size, &x, &y, &scope, &player));
    if (scope <= narrow_scope_limit && window_misses_board(size, x, y)) {
        LANTHOR_FUZZ_CHECK(score == 0);
    }
    // Only for the real players: for a player 0 every empty cell is its own
    // stone, and for a player 3 the opponent is 0.
    const bool real_player = player == 1 || player == 2;
    if (real_player && size <= quiet_empty_board_limit &&
        board == std::vector<int32_t>(board.size(), 0)) {
        LANTHOR_FUZZ_CHECK(score == 0);
    }
    return 0;
}
