// Which snapshot a leaf is scored from, where the choice is not the plain
// one: root moves near the top of the stones, whose reply comes from their
// own block and moves on with the next root move, so that two leaves in a
// row share three stones that no later leaf comes back to (the trailing
// snapshot stays where it is); and root moves further down, whose lines
// below are the same (it moves there). The move choice must answer as the
// plain form does, candidate by candidate, whichever snapshot served; in
// builds with the self-check every leaf is checked against the board
// evaluation as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lanthor_test/board_rows.h"
#include "search/incremental_search.h"
#include "search/move_selection.h"

namespace {

struct policy_case {
    const char* name;
    std::vector<std::string_view> rows;
    int32_t scope;
};

class SnapshotPolicy : public testing::TestWithParam<policy_case> {};

TEST_P(SnapshotPolicy, AnswersAsThePlainForm) {
    const policy_case& c = GetParam();
    for (const int32_t player : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "player " << player);
        lanthor_test::test_board board =
            lanthor_test::board_from_rows(static_cast<int32_t>(c.rows.size()), c.rows, 1);
        const auto cells = board.cells.size();
        const int32_t centre = board.size / 2;
        std::vector<int32_t> fast_ties(cells);
        std::vector<int32_t> fast_scores(cells);
        std::vector<uint64_t> scratch((lanthor::incremental_scratch_bytes(board.size, player) + 7) /
                                      8);
        const lanthor::root_scores fast = lanthor::score_root_moves_incremental(
            board.data(), board.size, centre, centre, c.scope, player, fast_ties.data(),
            scratch.data(), fast_scores.data());
        std::vector<int32_t> plain_ties(cells);
        std::vector<int32_t> plain_scores(cells);
        const lanthor::root_scores plain =
            lanthor::score_root_moves_plain(board.data(), board.size, centre, centre, c.scope,
                                            player, plain_ties.data(), plain_scores.data());
        EXPECT_EQ(fast.candidates, plain.candidates);
        EXPECT_EQ(fast.evaluations, plain.evaluations);
        EXPECT_EQ(fast.best, plain.best);
        EXPECT_EQ(fast.ties, plain.ties);
        EXPECT_EQ(fast_scores, plain_scores);
        EXPECT_EQ(fast_ties, plain_ties);
    }
}

// Stones two rows below the edge: the trailing snapshot stays where it is
// for two leaves whose root moves brought their own replies, and moves for
// the others. A middle game and a corner, where it moves each time two
// leaves in a row share three stones.
const policy_case cases[] = {
    {"below_the_edge",
     {"...............", "...............", "....XOX.O......", "....OXXO.X.....", ".....XOOX......",
      "....OX.XO......", "......O........", "...............", "...............", "...............",
      "...............", "...............", "...............", "...............",
      "..............."},
     9},
    {"middle_game",
     {"...............", "...............", "...............", "...............", "...............",
      "......X.O......", ".....OXXO......", "....XOOXX......", ".....XO.OX.....", "......XO.......",
      ".......O.......", "...............", "...............", "...............",
      "..............."},
     9},
    {"corner",
     {"XO.X......", "OX.O......", ".XO.......", "O.X.......", "..........", "..........",
      "..........", "..........", "..........", ".........."},
     9},
    {"below_the_edge_narrow",
     {"...............", "...............", "....XOX.O......", "....OXXO.X.....", ".....XOOX......",
      "....OX.XO......", "......O........", "...............", "...............", "...............",
      "...............", "...............", "...............", "...............",
      "..............."},
     3},
};

std::string case_name(const testing::TestParamInfo<policy_case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Boards, SnapshotPolicy, testing::ValuesIn(cases), case_name);

} // namespace
