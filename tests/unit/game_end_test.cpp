// The referee: what the stone at (x, y) did to the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "board/constants.h"
#include "lanthor_test/board_rows.h"
#include "referee/game_end.h"

namespace {

using lanthor::game_status;
using lanthor_test::test_board;

// One drawn position and the verdict expected for it. The same drawing can serve both players,
// since X stands for whichever one moves: ".XX[X]XXX" makes six in a row, a foul for player 1 and
// a win for player 2.
struct referee_case {
    std::string_view name;
    int32_t size;
    int32_t player; // X in the drawing; O is the other player
    // Top row first, so the index is y. Brackets mark the move and take up no column: in
    // "..XX[X]..." the move is at x = 4, right under the X of "....X". Rows may be shorter or
    // fewer than the board's edge.
    std::vector<std::string_view> rows;
    // A single status even where several apply, so the table also fixes their order: a five beats
    // an overline, an overline beats a double three, and a double three beats a double four.
    game_status expected;
};

// GoogleTest prints the parameter of a failing case through this operator. The suite is
// instantiated without a name generator, so the tests are only numbered and this text is what
// tells which position failed. It has to stay in the namespace of referee_case to be found by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const referee_case& c) {
    return os << c.name;
}

// Instantiated tests run under the suite name Positions/Referee, so the plain TEST(Referee, ...)
// further down does not clash with this fixture.
class Referee : public testing::TestWithParam<referee_case> {};

TEST_P(Referee, JudgesTheMove) {
    const referee_case& c = GetParam();
    const test_board b = lanthor_test::board_from_rows(c.size, c.rows, c.player);
    // An ASSERT, not an EXPECT: a drawing without a move must stop here, before its negative mark
    // is passed on as a coordinate.
    ASSERT_GE(b.mark_x, 0) << "no bracketed move";
    // The move's cell is judged as if it held X even when drawn as [.] or [O]; comparing with this
    // copy shows that no such stone is left on the board.
    const std::vector<int32_t> before = b.cells;
    EXPECT_EQ(lanthor::check_game_end(b.data(), b.size, b.mark_x, b.mark_y, c.player), c.expected);
    EXPECT_EQ(b.cells, before);
}

constexpr game_status on = game_status::game_on;
constexpr game_status first_wins = game_status::first_player_wins;
constexpr game_status second_wins = game_status::second_player_wins;
constexpr game_status overline = game_status::foul_overline;
// The two threes may share one line: in "..XX.[X].XX.." the move makes a broken three with the
// pair on either side.
constexpr game_status double_three = game_status::foul_double_three;
// One line is enough here too: in "XXX.[X].XXX" filling either gap would make five.
constexpr game_status double_four = game_status::foul_double_four;
// Goes by the stored cells, not the judged move: "O[X]O" in the middle of the 3 x 3 drawing gives
// this, "O[.]O" gives game_on.
constexpr game_status full = game_status::board_full;

// The move is the bracketed cell; it may already hold the stone or still be
// empty, since the lines through it are judged as if it held X.
INSTANTIATE_TEST_SUITE_P(
    Positions, Referee,
    testing::Values(
        referee_case{"LoneStone", 9, 1, {"", "", "", "", "....[X]"}, on},
        referee_case{"FiveBlockedOnBothEnds", 9, 1, {"", "", "", "", ".OXX[X]XXO"}, first_wins},
        referee_case{"FiveAlongTheEdge", 9, 1, {"XXXX[X]"}, first_wins},
        referee_case{
            "FiveDownAColumn", 9, 2, {"", "..X", "..X", "..[X]", "..X", "..X"}, second_wins},
        referee_case{"FiveOnTheRisingDiagonal",
                     9,
                     1,
                     {"", "", "", "....X", "...X", "..[X]", ".X", "X"},
                     first_wins},
        referee_case{
            "FiveOnTheFallingDiagonal", 9, 2, {"X", ".X", "..X", "...X", "....[X]"}, second_wins},
        referee_case{"FourIsNotFive", 9, 1, {"", "", "", "", ".OX[X]XX."}, on},
        referee_case{"OverlineOfTheFirstPlayer", 9, 1, {"", "", "", "", ".XX[X]XXX"}, overline},
        referee_case{"OverlineOfTheSecondPlayer", 9, 2, {"", "", "", "", ".XX[X]XXX"}, second_wins},
        referee_case{"SevenOfTheSecondPlayer", 9, 2, {"", "", "", "", "XXX[X]XXX"}, second_wins},
        referee_case{"FiveInARowSixInAColumn",
                     9,
                     1,
                     {"....X", "....X", "....X", "XXXX[X].", "....X", "....X"},
                     first_wins},
        referee_case{
            "DoubleOpenThree", 9, 1, {"", "", "....X", "....X", "..XX[X]..."}, double_three},
        referee_case{
            "DoubleOpenThreeOfTheSecondPlayer", 9, 2, {"", "", "....X", "....X", "..XX[X]..."}, on},
        referee_case{
            "DoubleFour", 9, 1, {"", "....O", "....X", "....X", ".OXX[X]X.", "....X"}, double_four},
        referee_case{"DoubleFourOfTheSecondPlayer",
                     9,
                     2,
                     {"", "....O", "....X", "....X", ".OXX[X]X.", "....X"},
                     on},
        referee_case{"ThreeAndFour", 9, 1, {"", "", "....X", "....X", ".OXX[X]X..."}, on},
        referee_case{"ThreeWithBlockedOuterCellsIsNoThree",
                     9,
                     1,
                     {"....O", "....", "....X", "....X", ".O.X[X]X.O"},
                     on},
        referee_case{
            "TwoThreesInOneLine", 13, 1, {"", "", "", "", "", "", "..XX.[X].XX.."}, double_three},
        referee_case{"TwoFoursInOneLine", 11, 1, {"", "", "", "", "", "XXX.[X].XXX"}, double_four},
        referee_case{
            "FiveAndTwoThrees", 9, 1, {"X", ".X", "..X.X", "...XX", "..XX[X]..."}, first_wins},
        referee_case{"OverlineAndTwoThrees",
                     9,
                     1,
                     {"X", ".X", "..X.X", "...XX", "..XX[X]...", ".....X"},
                     overline},
        referee_case{"TwoThreesAndTwoFours",
                     13,
                     1,
                     {"", "", ".....X", ".....X", ".....X", "", "..XX.[X].XX..", "", ".....X",
                      ".....X", ".....X"},
                     double_three},
        referee_case{"MoveNotYetStored", 9, 1, {"", "", "", "", ".OXX[.]XXO"}, first_wins},
        referee_case{"OpponentStoneUnderTheMove", 9, 1, {"", "", "", "", ".OXX[O]XXO"}, first_wins},
        referee_case{
            "EmptyCellThatWouldFoul", 9, 1, {"", "", "....X", "....X", "..XX[.]..."}, double_three},
        // A full board ends the game, but a move that wins or fouls says so.
        referee_case{"FullBoardWithoutVerdict", 3, 1, {"XOX", "O[X]O", "OXO"}, full},
        referee_case{"FullBoardAfterAFirstPlayerFive",
                     5,
                     1,
                     {"XOXOX", "OXOXO", "XX[X]XX", "OXOXO", "OOXOO"},
                     first_wins},
        referee_case{"FullBoardAfterASecondPlayerFive",
                     5,
                     2,
                     {"XOXOX", "OXOXO", "XX[X]XX", "OXOXO", "OOXOO"},
                     second_wins},
        referee_case{"FullBoardAfterAnOverline",
                     6,
                     1,
                     {"OXOXOX", "OXOXOX", "XX[X]XXX", "XOXOXO", "XOXOXO", "OXOXOX"},
                     overline},
        referee_case{"LastEmptyCellNotYetStored",
                     5,
                     1,
                     {"XOXOX", "OXOXO", "XX[.]XX", "OXOXO", "OOXOO"},
                     first_wins},
        referee_case{"LastEmptyCellNotYetStoredNoVerdict", 3, 1, {"XOX", "O[.]O", "OXO"}, on},
        referee_case{"OneCellBoard", 1, 1, {"[X]"}, full},
        referee_case{"OneEmptyCellBoard", 1, 2, {"[.]"}, on}));

TEST(Referee, SizesWithoutCellsAreFull) {
    // Only one cell stands behind the pointer, so the size has to be turned down before the board
    // is read.
    const int32_t cell = 0;
    // The lowest int32_t is written as a subtraction because 2147483648 does not fit an int, and
    // the braced list needs one type for all its elements.
    for (int32_t size : {0, -1, -9, lanthor::max_board_size + 1, int32_t{-2147483647 - 1}}) {
        EXPECT_EQ(lanthor::check_game_end(&cell, size, 0, 0, 1), game_status::board_full) << size;
    }
}

} // namespace
