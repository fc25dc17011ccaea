// __lanthor_ai_MOD_evaluate_point on boards up to 64 x 64.
//
// Input: size byte (size = byte % 65), x, y, player, then the board.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "lanthor_f32_ops.h"

namespace {

constexpr int32_t max_fuzzed_size = 64;
constexpr int32_t score_win = 10000;
constexpr int32_t score_foul = -10000;
constexpr int64_t best_pattern_score = 4 * 5000; // an open four in every direction

// 5 * (h^2 - (x - h)^2 - (y - h)^2) with h = size / 2, in 32-bit
// two's-complement arithmetic (far-off coordinates wrap).
int32_t centre_bonus(int32_t size, int32_t x, int32_t y) {
    const uint32_t h = static_cast<uint32_t>(size / 2);
    const uint32_t dx = static_cast<uint32_t>(x) - h;
    const uint32_t dy = static_cast<uint32_t>(y) - h;
    return static_cast<int32_t>(5U * (h * h - dx * dx - dy * dy));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const int32_t size = in.small(0, max_fuzzed_size);
    const int32_t x = in.coordinate(size);
    const int32_t y = in.coordinate(size);
    const int32_t player = in.player();
    const std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    const int32_t score = __lanthor_ai_MOD_evaluate_point(board.data(), &size, &x, &y, &player);

    LANTHOR_FUZZ_CHECK(board == before);
    if (score == score_win || score == score_foul) {
        return 0;
    }
    // Otherwise the score is the four directions' pattern scores, each at
    // most an open four's, on top of the centre bonus.
    const int64_t pattern = static_cast<int32_t>(static_cast<uint32_t>(score) -
                                                 static_cast<uint32_t>(centre_bonus(size, x, y)));
    LANTHOR_FUZZ_CHECK(pattern >= 0 && pattern <= best_pattern_score);
    return 0;
}
