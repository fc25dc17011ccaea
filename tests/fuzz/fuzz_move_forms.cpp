// The move choice by difference against the plain one, on the engine's C++
// layers: for any board (foreign cell values included), window centre and
// scope, both forms must try the same root cells, give each the same score,
// make the same number of board evaluations and leave the same tie list.
//
// Input: byte 0 gives the size 1 + byte % 24, then x, y, scope (4 bytes),
// the player (byte parity: 1 or 2, the players the incremental form serves)
// and the board.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "search/incremental_search.h"
#include "search/move_selection.h"

namespace {

constexpr int32_t max_fuzzed_size = 24;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const int32_t size = 1 + in.byte() % max_fuzzed_size;
    const int32_t x = in.coordinate(size);
    const int32_t y = in.coordinate(size);
    const int32_t scope = in.any_int32();
    const int32_t player = 1 + (in.byte() & 1);
    std::vector<int32_t> board = in.board(lanthor_fuzz::cells_for(size));
    const std::vector<int32_t> before = board;

    const std::size_t cells = board.size();
    std::vector<int32_t> plain_ties(cells);
    std::vector<int32_t> plain_scores(cells);
    const lanthor::root_scores plain = lanthor::score_root_moves_plain(
        board.data(), size, x, y, scope, player, plain_ties.data(), plain_scores.data());
    LANTHOR_FUZZ_CHECK(board == before);

    std::vector<uint64_t> scratch((lanthor::incremental_scratch_bytes(size, player) + 7) / 8);
    std::vector<int32_t> ties(cells);
    std::vector<int32_t> scores(cells);
    const lanthor::root_scores fast = lanthor::score_root_moves_incremental(
        board.data(), size, x, y, scope, player, ties.data(), scratch.data(), scores.data());
    LANTHOR_FUZZ_CHECK(board == before);

    LANTHOR_FUZZ_CHECK(fast.best == plain.best);
    LANTHOR_FUZZ_CHECK(fast.candidates == plain.candidates);
    LANTHOR_FUZZ_CHECK(fast.evaluations == plain.evaluations);
    LANTHOR_FUZZ_CHECK(fast.ties == plain.ties);
    LANTHOR_FUZZ_CHECK(scores == plain_scores);
    for (int32_t i = 0; i < fast.ties; ++i) {
        LANTHOR_FUZZ_CHECK(ties[static_cast<std::size_t>(i)] ==
                           plain_ties[static_cast<std::size_t>(i)]);
    }
    return 0;
}
