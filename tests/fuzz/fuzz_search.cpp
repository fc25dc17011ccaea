// __lanthor_ai_MOD_search: one search node with arbitrary bounds.
//
// Input: size byte (size = byte % 20, so 0 to 19), x, y, scope (4 bytes),
// depth byte (1 + byte % 5), alpha and beta (4 bytes each), maximizing
// (4 bytes, any non-zero value means true), player, then the board.
//
// Depth stays within 1 to 5: the depth counter only counts up to the leaf
// level 4, so a negative start depth makes the search as deep as it is
// negative, exponential in the candidates; that is the caller's contract,
// not a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "lanthor_f32_ops.h"

namespace {

constexpr int32_t max_fuzzed_size = 19;
constexpr int32_t score_bound = LANTHOR_SCORE_BOUND;
constexpr int32_t leaf_depth = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const int32_t size = in.small(0, max_fuzzed_size);
    const int32_t x = in.coordinate(size);
    const int32_t y = in.coordinate(size);
    const int32_t scope = in.any_int32();
    const int32_t depth = in.small(1, 5);
    const int32_t alpha_in = in.any_int32();
    const int32_t beta_in = in.any_int32();
    const int32_t maximizing = in.any_int32();
    const int32_t player = in.player();
    std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    int32_t alpha = alpha_in;
    int32_t beta = beta_in;
    const int32_t score = __lanthor_ai_MOD_search(board.data(), &size, &x, &y, &scope, &depth,
                                                  &alpha, &beta, &maximizing, &player);

    LANTHOR_FUZZ_CHECK(board == before);
    // The shared bounds only ever narrow.
    LANTHOR_FUZZ_CHECK(alpha >= alpha_in);
    LANTHOR_FUZZ_CHECK(beta <= beta_in);
    if (depth >= leaf_depth) {
        LANTHOR_FUZZ_CHECK(alpha == alpha_in && beta == beta_in);
        LANTHOR_FUZZ_CHECK(
            score == __lanthor_ai_MOD_evaluate_board(board.data(), &size, &x, &y, &scope, &player));
        return 0;
    }
    // A node never returns past its own sentinel; without an empty cell it
    // has no candidate and returns the sentinel, bounds untouched.
    const int32_t sentinel = maximizing != 0 ? -score_bound : score_bound;
    if (maximizing != 0) {
        LANTHOR_FUZZ_CHECK(score >= sentinel);
    } else {
        LANTHOR_FUZZ_CHECK(score <= sentinel);
    }
    if (!lanthor_fuzz::has_empty_cell(before)) {
        LANTHOR_FUZZ_CHECK(score == sentinel && alpha == alpha_in && beta == beta_in);
    }
    return 0;
}
