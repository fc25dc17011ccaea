// get_best_move through its exported C entry.
//
// Input: byte 0 below 0xe0 gives a playable size 1 + byte % 19 (kept small
// so one run takes milliseconds), then x, y, scope (4 bytes), player and the
// board. Byte 0 from 0xe0 up gives four more bytes of unplayable size (0, a
// negative one, or one above LANTHOR_MAX_SIZE); the call then gets no board at all and
// must answer -1 without reading it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "lanthor_f32.h"

namespace {

constexpr int32_t max_fuzzed_size = 19;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const uint8_t size_byte = in.byte();
    if (size_byte >= 0xe0) {
        lanthor_fuzz::check_unplayable_size(in, max_fuzzed_size, get_best_move);
        return 0;
    }
    const int32_t size = 1 + size_byte % max_fuzzed_size;
    const int32_t x = in.coordinate(size);
    const int32_t y = in.coordinate(size);
    const int32_t scope = in.any_int32();
    const int32_t player = in.player();
    std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    const int32_t move = get_best_move(board.data(), size, x, y, scope, player);

    LANTHOR_FUZZ_CHECK(board == before);
    if (!lanthor_fuzz::has_empty_cell(before)) {
        LANTHOR_FUZZ_CHECK(move == -1);
        return 0;
    }
    // Any empty cell next to a stone is a candidate, so a board with an empty
    // cell always has a move, and the move is always an empty cell.
    LANTHOR_FUZZ_CHECK(move >= 0 && static_cast<std::size_t>(move) < before.size());
    LANTHOR_FUZZ_CHECK(before[static_cast<std::size_t>(move)] == 0);
    if (before == std::vector<int32_t>(before.size(), 0)) {
        LANTHOR_FUZZ_CHECK(move == (size / 2) * (size + 1));
    }
    return 0;
}
