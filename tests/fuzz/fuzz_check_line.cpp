// __lanthor_ai_MOD_check_line against a plain walk.
//
// Input: size byte (size = byte % 65), direction byte (one of the eight
// steps), player, sx, sy, step byte (even +1, odd -1), then the board.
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

// The run beyond (sx, sy), walked in 64-bit coordinates.
int32_t plain_check_line(const std::vector<int32_t>& board, int64_t size, int64_t dx, int64_t dy,
                         int32_t player, int64_t sx, int64_t sy, int64_t step) {
    int32_t run = 0;
    int64_t cx = sx + dx * step;
    int64_t cy = sy + dy * step;
    while (on_board(size, cx, cy) && board[static_cast<std::size_t>(cx + cy * size)] == player) {
        ++run;
        cx += dx * step;
        cy += dy * step;
    }
    const bool open =
        on_board(size, cx, cy) && board[static_cast<std::size_t>(cx + cy * size)] == 0;
    return open ? run : -run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const int32_t size = in.small(0, max_fuzzed_size);
    const auto [dx, dy] = in.direction();
    const int32_t player = in.player();
    const int32_t sx = in.coordinate(size);
    const int32_t sy = in.coordinate(size);
    const int32_t step = (in.byte() & 1U) == 0 ? 1 : -1;
    const std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    const int32_t run =
        __lanthor_ai_MOD_check_line(board.data(), &size, &dx, &dy, &player, &sx, &sy, &step);

    LANTHOR_FUZZ_CHECK(board == before);
    LANTHOR_FUZZ_CHECK(run >= -size && run <= size);
    LANTHOR_FUZZ_CHECK(run == plain_check_line(board, size, dx, dy, player, sx, sy, step));
    return 0;
}
