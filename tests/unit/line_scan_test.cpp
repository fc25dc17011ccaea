// The line through one cell: runs, open ends, threes and fours, room for five.
//
// Each pattern is laid along all four directions and read for both players:
// the scan must not care which way the line runs or whose stones it reads.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "analysis/line_scan.h"
#include "lanthor_test/board_rows.h"

namespace {

using lanthor_test::line_board;
using lanthor_test::place_line;

// One row is a drawn line and what the scan must report for its bracketed cell. The count takes in
// that cell and the X stones touching it, not those past a gap: ".[X].XX." has a count of 1, yet
// the two stones over the gap still make it a three. Cells beyond a pattern without a | act as
// empty, which is why a bare "[X]" expects two open ends.
struct line_case {
    std::string_view pattern;
    int32_t count;
    int32_t open_ends;
    int32_t threes;
    int32_t fours;
};

// GoogleTest finds this operator through the namespace of line_case and uses it to print the
// parameter. Without it a failing row would be shown as raw bytes instead of its pattern.
std::ostream& operator<<(std::ostream& os, const line_case& c) {
    return os << c.pattern;
}

// The fixture holds no state; it only ties the parameter type to the suite, so a board has to be
// built inside the test body.
class LineInfo : public testing::TestWithParam<line_case> {};

TEST_P(LineInfo, CountsTheRunItsEndsAndItsShapes) {
    const line_case& c = GetParam();
    // X in a pattern means the player being read, so the same expected numbers must hold when the
    // stones are 1 and when they are 2.
    for (int32_t player : {1, 2}) {
        for (int direction = 0; direction < 4; ++direction) {
            // The expectations below do not name the player or direction, so the trace supplies
            // them. It lasts until the end of this pass of the inner loop.
            SCOPED_TRACE(testing::Message() << "player " << player << " direction " << direction);
            line_board line = place_line(c.pattern, direction, player);
            // The judged cell is read as X even where the pattern leaves it empty or gives it to
            // O, as in "..X[O]X..". This copy lets the last check prove that the scan leaves no
            // stone behind, there or elsewhere.
            const std::vector<int32_t> before = line.board.cells;
            const lanthor::line_info info = lanthor::get_line_info(
                line.board.data(), line.board.size, line.x, line.y, line.dx, line.dy, player);
            EXPECT_EQ(info.count, c.count);
            // An open end is an empty cell touching the run and says nothing of the room behind
            // it: "|.X[X]X.|" has two open ends but no three.
            EXPECT_EQ(info.open_ends, c.open_ends);
            EXPECT_EQ(info.threes, c.threes);
            // A four is counted for each way to reach five by filling one gap. In ".X.[X]XX.X."
            // either gap gives 3 + 1 + 1 = 5, so two fours are expected, while an unbroken four
            // with both ends open counts once. No row expects threes and fours together.
            EXPECT_EQ(info.fours, c.fours);
            EXPECT_EQ(line.board.cells, before);
        }
    }
}

// X the player, O the opponent, 3 a value no host should store, | the edge,
// [ ] the cell judged (taken to hold X whatever it holds).
INSTANTIATE_TEST_SUITE_P(Patterns, LineInfo,
                         testing::Values(
                             // solid threes: the outer cells decide
                             line_case{"..X[X]X..", 3, 2, 1, 0}, line_case{"O.X[X]X.O", 3, 2, 0, 0},
                             line_case{"O.X[X]X..", 3, 2, 1, 0}, line_case{"|.X[X]X.|", 3, 2, 0, 0},
                             line_case{"|.X[X]X..", 3, 2, 1, 0}, line_case{"OX[X]X..", 3, 1, 0, 0},
                             line_case{"|[X]XX..", 3, 1, 0, 0}, line_case{"..X[.]X..", 3, 2, 1, 0},
                             line_case{"..X[O]X..", 3, 2, 1, 0},
                             // broken threes: stones beyond the gap must end at an empty cell and
                             // the far side of the run must be open
                             line_case{".[X]X.X.", 2, 2, 1, 0}, line_case{".[X]X.XO", 2, 2, 0, 0},
                             line_case{".X.[X]X.", 2, 2, 1, 0}, line_case{".X.[X]XO", 2, 1, 0, 0},
                             line_case{".[X].XX.", 1, 2, 1, 0}, line_case{".[X].XX|", 1, 2, 0, 0},
                             line_case{"..XX.[X].XX..", 1, 2, 2, 0},
                             // fours, solid and broken
                             line_case{".[X]XXX.", 4, 2, 0, 1}, line_case{"O[X]XXX.", 4, 1, 0, 1},
                             line_case{"O[X]XXXO", 4, 0, 0, 0}, line_case{"|[X]XXX|", 4, 0, 0, 0},
                             line_case{"3[X]XXX.", 4, 1, 0, 1}, line_case{".[X]X.XX|", 2, 2, 0, 1},
                             line_case{"O[X]X.XX.", 2, 1, 0, 1}, line_case{".[X]X.XXO", 2, 2, 0, 1},
                             line_case{".X.[X]XX.", 3, 2, 0, 1},
                             line_case{"XXX.[X].XXX", 1, 2, 0, 2},
                             line_case{".X.[X]XX.X.", 3, 2, 0, 2},
                             // fives and overlines
                             line_case{"O[X]XXXXO", 5, 0, 0, 0}, line_case{"[X]XXXXX", 6, 2, 0, 0},
                             line_case{"XXX[X]XXX", 7, 2, 0, 0},
                             // nothing
                             line_case{"[X]", 1, 2, 0, 0}, line_case{"|[X]|", 1, 0, 0, 0},
                             line_case{"O[X]O", 1, 0, 0, 0}, line_case{"3[X]7", 1, 0, 0, 0},
                             line_case{".[X].X.", 1, 2, 0, 0}));

// The room is a yes or no, 1 or 0, not a number of cells.
struct five_case {
    std::string_view pattern;
    int32_t room;
};

std::ostream& operator<<(std::ostream& os, const five_case& c) {
    return os << c.pattern;
}

class LineFive : public testing::TestWithParam<five_case> {};

// The judged cell and its neighbours up to the nearest O or edge must number at least five.
// "O..[.].O" has 2 + 1 + 1 = 4 and fails; "O..[.]..O" has 2 + 1 + 2 = 5 and passes. What the
// judged cell holds does not matter, so "OX.[O]X.O" passes. A stray 3 counts as room here,
// although it closes the end of a run in the LineInfo rows.
TEST_P(LineFive, NeedsFourCellsFreeOfTheOpponentBesideTheCell) {
    const five_case& c = GetParam();
    for (int32_t player : {1, 2}) {
        for (int direction = 0; direction < 4; ++direction) {
            SCOPED_TRACE(testing::Message() << "player " << player << " direction " << direction);
            line_board line = place_line(c.pattern, direction, player);
            EXPECT_EQ(lanthor::get_line_five(line.board.data(), line.board.size, line.x, line.y,
                                             line.dx, line.dy, player),
                      c.room);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, LineFive,
                         testing::Values(five_case{"O..[.].O", 0}, five_case{"O..[.]..O", 1},
                                         five_case{"O[.]....O", 1}, five_case{"O....[.]O", 1},
                                         five_case{"|..[.].|", 0}, five_case{"|[.]....|", 1},
                                         five_case{"O[.]XXXXO", 1}, five_case{"O3.[.]X.O", 1},
                                         five_case{"OX.[O]X.O", 1}, five_case{"O.X[.]O..", 0},
                                         five_case{"[.]", 1}, five_case{"|[.]|", 0}));

TEST(LineFive, ShortDiagonalNearTheCornerHasNoRoom) {
    // On 19 x 19 the falling diagonal through (1, 16) runs from (0, 15) to
    // (3, 18): four cells, one short of a five.
    const lanthor_test::test_board b = lanthor_test::empty_board(19);
    EXPECT_EQ(lanthor::get_line_five(b.data(), 19, 1, 16, 1, 1, 1), 0);
    // The row, the column and the rising diagonal through the same cell are long enough: 19, 19
    // and 18 cells, the last from (0, 17) to (17, 0). The refusal above therefore comes from the
    // direction, not from being near the corner.
    EXPECT_EQ(lanthor::get_line_five(b.data(), 19, 1, 16, 1, 0, 1), 1);
    EXPECT_EQ(lanthor::get_line_five(b.data(), 19, 1, 16, 0, 1, 1), 1);
    EXPECT_EQ(lanthor::get_line_five(b.data(), 19, 1, 16, 1, -1, 1), 1);
    // One step further in, the same diagonal holds five cells.
    EXPECT_EQ(lanthor::get_line_five(b.data(), 19, 2, 16, 1, 1, 1), 1);
}

TEST(LineScan, OneCellBoardStopsEveryScanAtOnce) {
    // The lone cell is tried empty, as the player's own stone and as the opponent's, and the
    // answers must not change: a count of 1 because the cell is taken as the player's, and nothing
    // else.
    for (int32_t value : {0, 1, 2}) {
        const int32_t board[1] = {value};
        for (int direction = 0; direction < 4; ++direction) {
            const int32_t dx = lanthor_test::line_dx[static_cast<std::size_t>(direction)];
            const int32_t dy = lanthor_test::line_dy[static_cast<std::size_t>(direction)];
            for (int32_t player : {1, 2}) {
                const lanthor::line_info info =
                    lanthor::get_line_info(board, 1, 0, 0, dx, dy, player);
                EXPECT_EQ(info.count, 1);
                EXPECT_EQ(info.open_ends, 0);
                EXPECT_EQ(info.threes, 0);
                EXPECT_EQ(info.fours, 0);
                EXPECT_EQ(lanthor::get_line_five(board, 1, 0, 0, dx, dy, player), 0);
                // check_line takes the direction and player before the cell, unlike the two calls
                // above. These arguments are all plain integers, so swapping them would still
                // compile.
                EXPECT_EQ(lanthor::check_line(board, 1, dx, dy, player, 0, 0, 1), 0);
                EXPECT_EQ(lanthor::check_line(board, 1, dx, dy, player, 0, 0, -1), 0);
            }
        }
    }
}

// The run carries two facts: its size is the number of the player's stones next to the cell, and
// its sign tells what stops them, positive for an empty cell, negative for the edge or any other
// value. Zero has no sign, so "[.]O", "[.]|" and "[.].X" all expect 0.
struct gap_case {
    std::string_view pattern; // the bracketed cell is (sx, sy), never read
    int32_t step;
    int32_t run;
};

std::ostream& operator<<(std::ostream& os, const gap_case& c) {
    return os << c.pattern << " step " << c.step;
}

class CheckLine : public testing::TestWithParam<gap_case> {};

// The step picks the side to walk: in "OXXX[.]XX." a step of -1 meets three stones and then O,
// giving -3, and the two stones on the other side play no part.
TEST_P(CheckLine, SignsTheRunByWhatEndsIt) {
    const gap_case& c = GetParam();
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(testing::Message() << "direction " << direction);
        // The stones are laid for player 1 to match the player passed to check_line below; the two
        // must change together.
        line_board line = place_line(c.pattern, direction, 1);
        EXPECT_EQ(lanthor::check_line(line.board.data(), line.board.size, line.dx, line.dy, 1,
                                      line.x, line.y, c.step),
                  c.run);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CheckLine,
                         testing::Values(gap_case{"[.]XX.", 1, 2}, gap_case{"[.]XXO", 1, -2},
                                         gap_case{"[.]XX|", 1, -2}, gap_case{"[.]XX3", 1, -2},
                                         gap_case{"[X]XX.", 1, 2}, gap_case{"[O]XX.", 1, 2},
                                         gap_case{"[.]O", 1, 0}, gap_case{"[.]|", 1, 0},
                                         gap_case{"[.].X", 1, 0}, gap_case{"XX[.]", -1, 2},
                                         gap_case{"OXXX[.]XX.", -1, -3},
                                         gap_case{"|X[.]XX.", -1, -1}));

} // namespace
