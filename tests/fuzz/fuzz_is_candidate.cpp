// __lanthor_ai_MOD_is_candidate against a plain look at the 5 x 5 block.
//
// Input: size byte (size = byte % 65; size 0 is the board without cells,
// where the column i % size used to divide by zero), an index (two bytes:
// below 0xe000 a cell from -3 to size^2 + 2, otherwise four more bytes, any
// value), then the board.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "lanthor_f32_ops.h"

namespace {

constexpr int32_t max_fuzzed_size = 64;
constexpr int64_t reach = 2;

int32_t fuzzed_index(lanthor_fuzz::input& in, int32_t cells) {
    const uint32_t lo = in.byte();
    const uint32_t hi = in.byte();
    const uint32_t v = (hi << 8U) | lo;
    if (v >= 0xe000) {
        return in.any_int32();
    }
    return -3 + static_cast<int32_t>(v % static_cast<uint32_t>(cells + 6));
}

int32_t plain_is_candidate(const std::vector<int32_t>& board, int64_t size, int64_t i) {
    if (size == 0) {
        return 0;
    }
    const int64_t c = i % size;
    const int64_t r = i / size;
    for (int64_t nr = r - reach; nr <= r + reach; ++nr) {
        for (int64_t nc = c - reach; nc <= c + reach; ++nc) {
            if ((nr != r || nc != c) && nc >= 0 && nr >= 0 && nc < size && nr < size &&
                board[static_cast<std::size_t>(nc + nr * size)] != 0) {
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const int32_t size = in.small(0, max_fuzzed_size);
    const int32_t i = fuzzed_index(in, size * size);
    const std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    const int32_t candidate = __lanthor_ai_MOD_is_candidate(board.data(), &size, &i);

    LANTHOR_FUZZ_CHECK(board == before);
    LANTHOR_FUZZ_CHECK(candidate == plain_is_candidate(board, size, i));
    return 0;
}
