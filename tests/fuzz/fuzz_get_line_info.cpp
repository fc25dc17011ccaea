// __lanthor_ai_MOD_get_line_info: the run and its ends against a plain walk,
// the threes and fours against their possible range.
//
// Input: size byte (size = byte % 65), x, y, direction byte, player, then
// the board.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "lanthor_f32_ops.h"

namespace {

constexpr int32_t max_fuzzed_size = 64;

bool on_board(int64_t size, int64_t cx, int64_t cy) {
    return cx >= 0 && cy >= 0 && cx < size && cy < size;
}

struct plain_run {
    int32_t count = 1; // the cell itself
    int32_t open_ends = 0;
};

plain_run walk(const std::vector<int32_t>& board, int64_t size, int64_t x, int64_t y, int64_t dx,
               int64_t dy, int32_t player) {
    plain_run r;
    for (int64_t sign : {1, -1}) {
        int64_t cx = x + sign * dx;
        int64_t cy = y + sign * dy;
        while (on_board(size, cx, cy) &&
               board[static_cast<std::size_t>(cx + cy * size)] == player) {
            ++r.count;
            cx += sign * dx;
            cy += sign * dy;
        }
        if (on_board(size, cx, cy) && board[static_cast<std::size_t>(cx + cy * size)] == 0) {
            ++r.open_ends;
        }
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const int32_t size = in.small(0, max_fuzzed_size);
    const int32_t x = in.coordinate(size);
    const int32_t y = in.coordinate(size);
    const auto [dx, dy] = in.direction();
    const int32_t player = in.player();
    const std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    int32_t count = -1;
    int32_t open_ends = -1;
    int32_t threes = -1;
    int32_t fours = -1;
    __lanthor_ai_MOD_get_line_info(board.data(), &size, &x, &y, &dx, &dy, &player, &count,
                                   &open_ends, &threes, &fours);

    LANTHOR_FUZZ_CHECK(board == before);
    // Near the int32 limits the engine's coordinates wrap where the plain
    // walk's do not; either way the first step lands off the board.
    const plain_run expected = walk(board, size, x, y, dx, dy, player);
    LANTHOR_FUZZ_CHECK(count == expected.count);
    LANTHOR_FUZZ_CHECK(open_ends == expected.open_ends);
    LANTHOR_FUZZ_CHECK(count >= 1 && count <= 2 * size + 1);
    // A broken three needs count + gap = 3 and the solid three count = 3, so
    // they never meet: at most one broken three per side. A broken four needs
    // count + |gap| = 4 with a gap of at least one, the solid four count = 4:
    // at most one broken four per side, or the solid four alone.
    LANTHOR_FUZZ_CHECK(threes >= 0 && threes <= 2);
    LANTHOR_FUZZ_CHECK(fours >= 0 && fours <= 2);
    if (count > 4) {
        LANTHOR_FUZZ_CHECK(threes == 0 && fours == 0);
    }
    return 0;
}
