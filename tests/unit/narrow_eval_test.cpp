// Leaves scored directly on a narrow window against the board evaluation:
// drawn boards with windows at the centre, an edge, a corner and off the
// board, changes on and off the window cells' lines and a run that carries
// a change further than four cells; then many random boards, some thick
// with one side's runs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/narrow_eval.h"
#include "board/coded_board.h"
#include "evaluation_bench.h"
#include "lanthor_test/board_rows.h"
#include "oracle.h"

namespace {

using lanthor_test::test_board;

// The board `after` scored for `player` over the window of (x, y, scope)
// from a snapshot of `before`, by the direct path.
int32_t narrow_score(const std::vector<int32_t>& before, const std::vector<int32_t>& after,
                     int32_t size, int32_t x, int32_t y, int32_t scope, int32_t player) {
    lanthor_test::evaluation_bench bench(before, size, x, y, scope, player);
    std::vector<lanthor::cell_change> changes;
    for (int32_t i = 0; i < size * size; ++i) {
        if (before[static_cast<std::size_t>(i)] != after[static_cast<std::size_t>(i)]) {
            const int32_t cell = bench.layout.at(i % size, i / size);
            changes.push_back({cell, bench.coded[static_cast<std::size_t>(cell)]});
        }
    }
    std::vector<uint8_t> coded(bench.coded.size());
    lanthor::encode_board(after.data(), bench.layout, coded.data());
    lanthor::narrow_window window{};
    lanthor::describe_narrow_window(bench.frame, window);
    EXPECT_TRUE(window.block);
    return lanthor::evaluate_narrow(coded.data(), bench.frame, window, bench.snap, changes.data(),
                                    static_cast<int32_t>(changes.size()));
}

struct drawn_case {
    const char* what;
    std::vector<std::string_view> before;
    std::vector<std::string_view> after;
    int32_t x;
    int32_t y;
    bool moves; // the change alters the window's score
};

class NarrowLeafOnDrawnBoards : public testing::TestWithParam<drawn_case> {};

// X is the first player, O the second; each board is scored for both, and
// `moves` says whether the change alters the first player's score.
TEST_P(NarrowLeafOnDrawnBoards, MatchesTheBoardEvaluation) {
    const drawn_case& c = GetParam();
    const test_board before = lanthor_test::board_from_rows(11, c.before, 1);
    const test_board after = lanthor_test::board_from_rows(11, c.after, 1);
    for (const int32_t player : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "player " << player << "\n" << to_text(after));
        const int32_t expected = lanthor::evaluate_board(after.data(), 11, c.x, c.y, 3, player);
        EXPECT_EQ(narrow_score(before.cells, after.cells, 11, c.x, c.y, 3, player), expected);
        const int32_t unchanged = lanthor::evaluate_board(before.data(), 11, c.x, c.y, 3, player);
        if (player == 1) {
            EXPECT_EQ(expected != unchanged, c.moves);
        }
    }
}

// The window is the block of cells around (x, y); the rows below are 11
// wide, the window's cells marked in the comments.
INSTANTIATE_TEST_SUITE_P(
    Windows, NarrowLeafOnDrawnBoards,
    testing::Values(
        // Centre (5, 5): a stone three cells along the row from the block
        // makes XX.X a four.
        drawn_case{"centre_row",
                   {"", "", "", "...O", "....XO", ".....XX.X", "......O"},
                   {"", "", "", "...O", "....XO", ".....XX.XX", "......O"},
                   5,
                   5,
                   true},
        // Centre: a stone off every line of the block's cells.
        drawn_case{"centre_off_lines",
                   {"", "", "", "...O", "....XO", ".....X"},
                   {"", "", "", "...O", "....XO", ".....X", "", "..........X"},
                   5,
                   5,
                   false},
        // Centre: a stone taken off a window cell and one put on another.
        drawn_case{"centre_in_window",
                   {"", "", "", "", "....XO", ".....X", "....O"},
                   {"", "", "", "", "....X.", ".....X", "....O.O"},
                   5,
                   5,
                   true},
        // Left edge (0, 5): the block is two columns wide; a stone makes the
        // diagonal from the wall a four.
        drawn_case{"edge_diagonal",
                   {"", "", "", "", "O", "X", ".X", "..X"},
                   {"", "", "", "", "O", "X", ".X", "..X", "...X"},
                   0,
                   5,
                   true},
        // Corner (10, 10): a two by two block; a stone fills X.XX to a four.
        drawn_case{"corner",
                   {"", "", "", "", "", "", "", "", ".........O", "......X.XX", ".........X"},
                   {"", "", "", "", "", "", "", "", ".........O", "......XXXX", ".........X"},
                   10,
                   10,
                   true},
        // A centre off the board, (-1, 5): only column 0 is read; a stone
        // below makes its three a four.
        drawn_case{"off_board_centre",
                   {"", "", "", "", "X", "X", "X"},
                   {"", "", "", "", "X", "X", "X", "X"},
                   -1,
                   5,
                   true},
        // The window at (1, 5) ends at column 2; for its empty cell the
        // opponent's stones at columns 3, 5 and 6 with one gap make a four
        // there, and the stone seven cells away, five from that cell, makes
        // the run beyond the gap three long: no four any more.
        drawn_case{"far_run",
                   {"", "", "", "", "", "...O.OO", "X"},
                   {"", "", "", "", "", "...O.OOO", "X"},
                   1,
                   5,
                   true},
        // The same far stone with an empty cell too many in between.
        drawn_case{"far_run_broken",
                   {"", "", "", "", "", "...O..O", "X"},
                   {"", "", "", "", "", "...O..OO", "X"},
                   1,
                   5,
                   false}),
    [](const testing::TestParamInfo<drawn_case>& row) { return std::string(row.param.what); });

// The window as a block: at most three by three, the whole of a board that
// small, and no block for a larger whole board.
TEST(NarrowWindow, IsTheBlockOfTheWindow) {
    struct block_case {
        int32_t size;
        int32_t x;
        int32_t y;
        int32_t scope;
        bool block;
        int32_t width;
        int32_t height;
    };
    for (const block_case& b :
         {block_case{15, 7, 7, 3, true, 3, 3}, block_case{15, 0, 14, 5, true, 2, 2},
          block_case{15, -1, 7, 3, true, 1, 3}, block_case{15, -2, 7, 3, true, 0, 0},
          block_case{20, INT32_MIN, 3, 3, true, 1, 3}, block_case{3, 0, 0, 9, true, 3, 3},
          block_case{4, 0, 0, 9, false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "size " << b.size << " window (" << b.x << ", " << b.y
                                        << ") scope " << b.scope);
        const std::vector<int32_t> board(static_cast<std::size_t>(b.size * b.size), 0);
        const lanthor_test::evaluation_bench bench(board, b.size, b.x, b.y, b.scope, 1);
        lanthor::narrow_window window{};
        window.block = !b.block;
        lanthor::describe_narrow_window(bench.frame, window);
        EXPECT_EQ(window.block, b.block);
        if (b.block) {
            EXPECT_EQ(window.width, b.width);
            EXPECT_EQ(window.height, b.height);
        }
    }
}

// A random board of 1 to 19 cells a side with a window centre on it or
// just off it, and the side to move. With `runs` the board is mostly one
// side's stones, whose long runs carry a change from far along a line;
// else `density` of its cells hold a stone; a quarter of the boards have
// stray values too.
struct window_board {
    int32_t size;
    int32_t player;
    int32_t x;
    int32_t y;
    std::vector<int32_t> cells;
};

window_board random_window_board(std::mt19937& rng, bool runs, double density) {
    window_board b{};
    b.size = 1 + static_cast<int32_t>(rng() % 19);
    b.player = 1 + static_cast<int32_t>(rng() % 2);
    b.x = static_cast<int32_t>(rng() % static_cast<uint32_t>(b.size + 2)) - 1;
    b.y = static_cast<int32_t>(rng() % static_cast<uint32_t>(b.size + 2)) - 1;
    b.cells = oracle::random_board(rng, b.size, runs ? 0.9 : density, rng() % 4 == 0 ? 0.05 : 0.0);
    if (runs) {
        const int32_t runner = 1 + static_cast<int32_t>(rng() % 2);
        for (int32_t& v : b.cells) {
            v = v == 0 ? 0 : (rng() % 8 == 0 ? 3 - runner : runner);
        }
    }
    return b;
}

// Random boards, windows anywhere on and just off the board, and one to six
// changed cells; half the boards are mostly one side's stones, whose long
// runs carry changes from far along the lines. A whole board of three by
// three or less is a block too, and is scored the same way.
TEST(NarrowLeaf, MatchesTheBoardEvaluationOnRandomBoards) {
    for (int n = 0; n < 3000; ++n) {
        std::mt19937 rng(static_cast<uint32_t>(n) * 7919u + 11u);
        const window_board board = random_window_board(rng, n % 2 == 0, 0.5);
        const auto [size, player, x, y, before] = board;
        const int32_t scope = size <= 3 && rng() % 2 == 0 ? 9 : 3;
        std::vector<int32_t> after = before;
        const int count = 1 + static_cast<int>(rng() % 6);
        for (int k = 0; k < count; ++k) {
            after[rng() % after.size()] = static_cast<int32_t>(rng() % 3);
        }
        const test_board drawn{size, after};
        SCOPED_TRACE(testing::Message() << "window (" << x << ", " << y << ") scope " << scope
                                        << " player " << player << "\n"
                                        << to_text(drawn));
        ASSERT_EQ(narrow_score(before, after, size, x, y, scope, player),
                  lanthor::evaluate_board(after.data(), size, x, y, scope, player));
    }
}

// The leaf test that a single change leaves the window as the snapshot has
// it: wherever it says so, on random boards with windows anywhere on and
// just off the board (half of them mostly one side's runs), the board
// evaluation does not move; and it never says so for a change in the 5 x 5
// block around the window centre.
TEST(NarrowLeaf, UntouchedChangesLeaveTheBoardEvaluation) {
    int32_t untouched = 0;
    for (int n = 0; n < 3000; ++n) {
        std::mt19937 rng(static_cast<uint32_t>(n) * 104729u + 7u);
        const window_board board = random_window_board(rng, n % 2 == 0, 0.4);
        const auto [size, player, x, y, before] = board;
        const lanthor_test::evaluation_bench bench(before, size, x, y, 3, player);
        lanthor::narrow_window window{};
        lanthor::describe_narrow_window(bench.frame, window);
        ASSERT_TRUE(window.block);
        const int32_t i = static_cast<int32_t>(rng() % before.size());
        std::vector<int32_t> after = before;
        after[static_cast<std::size_t>(i)] =
            (before[static_cast<std::size_t>(i)] + 1 + static_cast<int32_t>(rng() % 2)) % 3;
        const int32_t cell = bench.layout.at(i % size, i / size);
        const int32_t dx = i % size - x;
        const int32_t dy = i / size - y;
        const bool beside = dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
        if (!lanthor::narrow_untouched(bench.frame, window, cell)) {
            continue;
        }
        ++untouched;
        const test_board drawn{size, after};
        SCOPED_TRACE(testing::Message() << "window (" << x << ", " << y << ") player " << player
                                        << " changed (" << i % size << ", " << i / size << ")\n"
                                        << to_text(drawn));
        EXPECT_FALSE(beside && window.width > 0);
        ASSERT_EQ(lanthor::evaluate_board(after.data(), size, x, y, 3, player),
                  lanthor::evaluate_board(before.data(), size, x, y, 3, player));
    }
    EXPECT_GT(untouched, 100); // the comparison above is not left empty
}

} // namespace
