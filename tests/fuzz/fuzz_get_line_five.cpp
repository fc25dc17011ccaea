// __lanthor_ai_MOD_get_line_five against a plain count of free cells.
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
constexpr int64_t room_needed = 4; // cells beside the tried one

bool on_board(int64_t size, int64_t cx, int64_t cy) {
    return cx >= 0 && cy >= 0 && cx < size && cy < size;
}

// Cells on both sides of (x, y) up to the edge or an opponent's stone.
int64_t free_cells(const std::vector<int32_t>& board, int64_t size, int64_t x, int64_t y,
                   int64_t dx, int64_t dy, int32_t player) {
    const int32_t opponent = static_cast<int32_t>(3U - static_cast<uint32_t>(player));
    int64_t n = 0;
    for (int64_t sign : {1, -1}) {
        int64_t cx = x + sign * dx;
        int64_t cy = y + sign * dy;
        while (on_board(size, cx, cy) &&
               board[static_cast<std::size_t>(cx + cy * size)] != opponent) {
            ++n;
            cx += sign * dx;
            cy += sign * dy;
        }
    }
    return n;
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

    const int32_t room =
        __lanthor_ai_MOD_get_line_five(board.data(), &size, &x, &y, &dx, &dy, &player);

    LANTHOR_FUZZ_CHECK(board == before);
    LANTHOR_FUZZ_CHECK(room == 0 || room == 1);
    const bool expected = free_cells(board, size, x, y, dx, dy, player) >= room_needed;
    LANTHOR_FUZZ_CHECK(room == (expected ? 1 : 0));
    return 0;
}
