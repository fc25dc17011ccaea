// Scoring one cell for one player: the pattern rules, the first player's
// fouls, and the bonus for closeness to the centre.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "analysis/point_eval.h"
#include "lanthor_test/board_rows.h"

namespace {

using lanthor_test::board_from_rows;
using lanthor_test::test_board;

struct bonus_case {
    int32_t size;
    int32_t x;
    int32_t y;
    int32_t expected;
};

std::ostream& operator<<(std::ostream& os, const bonus_case& c) {
    return os << c.size << "x" << c.size << " (" << c.x << ", " << c.y << ")";
}

class CentreBonus : public testing::TestWithParam<bonus_case> {};

TEST_P(CentreBonus, IsAllALoneStoneScores) {
    const bonus_case& c = GetParam();
    for (int32_t player : {1, 2}) {
        test_board b = lanthor_test::empty_board(c.size);
        b.at(c.x, c.y) = player;
        EXPECT_EQ(lanthor::evaluate_point(b.data(), c.size, c.x, c.y, player), c.expected);
        // The cell is not read: an empty one scores the same.
        b.at(c.x, c.y) = 0;
        EXPECT_EQ(lanthor::evaluate_point(b.data(), c.size, c.x, c.y, player), c.expected);
    }
}

// h = size / 2; on an even board that is the lower-right of the four central
// cells, so the bonus is lopsided.
INSTANTIATE_TEST_SUITE_P(Boards, CentreBonus,
                         testing::Values(bonus_case{15, 7, 7, 245}, bonus_case{15, 0, 0, -245},
                                         bonus_case{15, 7, 0, 0}, bonus_case{20, 10, 10, 500},
                                         bonus_case{20, 0, 0, -500}, bonus_case{20, 19, 19, -310},
                                         bonus_case{20, 9, 9, 490}, bonus_case{1, 0, 0, 0},
                                         bonus_case{2, 0, 0, -5}, bonus_case{2, 1, 1, 5}));

struct point_case {
    std::string_view name;
    int32_t size;
    std::vector<std::string_view> rows; // the bracketed cell is scored
    int32_t first_player;               // the score when X is player 1
    int32_t second_player;              // the score when X is player 2
};

std::ostream& operator<<(std::ostream& os, const point_case& c) {
    return os << c.name;
}

class PointScore : public testing::TestWithParam<point_case> {};

TEST_P(PointScore, FollowsTheRuleTableAndTheFouls) {
    const point_case& c = GetParam();
    for (int32_t player : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "X is player " << player);
        const test_board b = board_from_rows(c.size, c.rows, player);
        ASSERT_GE(b.mark_x, 0);
        EXPECT_EQ(lanthor::evaluate_point(b.data(), b.size, b.mark_x, b.mark_y, player),
                  player == 1 ? c.first_player : c.second_player);
    }
}

// On 9 x 9 the centre (4, 4) carries a bonus of 5 * 16 = 80; every drawing
// below puts the scored cell there unless the board is 13 x 13.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PointScore,
    testing::Values(
        point_case{"Pair", 9, {"", "", "", "", "....[X]X..."}, 130, 130},
        point_case{"PairBlockedOnOneSide", 9, {"", "", "", "", "...O[X]X..."}, 90, 90},
        point_case{"PairWithoutRoom", 9, {"", "", "", "", "..O.[X]X.O"}, 80, 80},
        point_case{"BlockedPairWithoutRoom", 9, {"", "", "", "", "...O[X]X.O"}, 80, 80},
        point_case{"OpenFour", 9, {"", "", "", "", "....[X]XXX."}, 5080, 5080},
        point_case{"FourBlockedOnOneSide", 9, {"", "", "", "", "...O[X]XXX"}, 5080, 5080},
        point_case{"FourBlockedOnBothSides", 9, {"", "", "", "", "...O[X]XXXO"}, 80, 80},
        point_case{"BrokenFourEndedByTheEdge", 9, {"", "", "", "", "....[X]X.XX"}, 580, 580},
        point_case{"SolidThree", 9, {"", "", "", "", "...X[X]X.."}, 580, 580},
        point_case{"ClosedThree", 9, {"", "", "", "", "..OX[X]X.."}, 80, 80},
        // a run of three with both ends open scores its 500 even when its
        // outer cells are blocked and the scan counts no three
        point_case{"ThreeWithBlockedOuterCells", 9, {"", "", "", "", ".O.X[X]X.O"}, 580, 580},
        point_case{"BrokenThreeOfOneStone", 9, {"", "", "", "", "....[X].XX."}, 130, 130},
        point_case{"FourAndThree", 9, {"", "", "....X", "....X", ".OXX[.]X..."}, 5580, 5580},
        point_case{"FiveInARow", 9, {"", "", "", "", "XXXX[.]O"}, 10000, 10000},
        point_case{"FiveOnADiagonal", 9, {"X", ".X", "..X", "...X", "....[.]"}, 10000, 10000},
        point_case{"Overline", 9, {"", "", "", "", ".XXX[.]XX."}, -10000, 10000},
        point_case{
            "OverlineAndFive", 9, {"....X", "....X", "....X", "....X", ".XXX[.]XX."}, 10000, 10000},
        point_case{"DoubleThree", 9, {"", "", "....X", "....X", "..XX[.]...."}, -10000, 1080},
        point_case{
            "DoubleThreeAndFive", 9, {"X", ".X", "..X.X", "...XX", "..XX[.]...."}, 10000, 10000},
        point_case{
            "DoubleFour", 9, {"", "....O", "....X", "....X", ".OXX[X]X.", "....X"}, -10000, 10080},
        // 13 x 13, centre (6, 6) with a bonus of 180
        point_case{
            "TwoFoursInOneLine", 13, {"", "", "", "", "", "", "....X.[X]XX.X.."}, -10000, 680},
        point_case{
            "TwoThreesInOneLine", 13, {"", "", "", "", "", "", "..XX.[X].XX.."}, -10000, 175}));

} // namespace
