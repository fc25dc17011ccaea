// The self-check of the incremental position: the decoded board it checks
// against searches and scores as the host's board does, a right answer
// passes and a wrong one stops the program with the position and both
// answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "analysis/board_eval.h"
#include "board/coded_board.h"
#include "lanthor_test/board_rows.h"
#include "oracle.h"
#include "search/board_position.h"
#include "search/self_check.h"

namespace {

using lanthor_test::board_from_rows;
using lanthor_test::test_board;

std::vector<int32_t> decoded(const std::vector<int32_t>& board, int32_t size) {
    const lanthor::coded_layout layout = lanthor::make_layout(size);
    std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells));
    lanthor::encode_board(board.data(), layout, coded.data());
    std::vector<int32_t> out(board.size());
    lanthor::decode_board(coded.data(), layout, out.data());
    return out;
}

// Any value but 0, 1 and 2 decodes to 3, and that changes nothing the
// search sees: the candidates, and the evaluation for either player over
// either window.
TEST(SelfCheck, DecodedBoardSearchesAndScoresAsTheHostsBoard) {
    std::mt19937 rng(4242);
    for (int n = 0; n < 300; ++n) {
        const int32_t size = 1 + static_cast<int32_t>(rng() % 16);
        const std::vector<int32_t> board = oracle::random_board(rng, size, 0.5, 0.3);
        const std::vector<int32_t> copy = decoded(board, size);
        SCOPED_TRACE(lanthor_test::to_text(test_board{size, board}));
        for (std::size_t i = 0; i < board.size(); ++i) {
            const int32_t v = board[i];
            ASSERT_EQ(copy[i], v == 0 || v == 1 || v == 2 ? v : 3);
            const auto cell = static_cast<int32_t>(i);
            ASSERT_EQ(lanthor::is_candidate(copy.data(), size, cell),
                      lanthor::is_candidate(board.data(), size, cell));
        }
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        for (int32_t player : {1, 2}) {
            for (int32_t scope : {3, 100}) {
                ASSERT_EQ(lanthor::evaluate_board(copy.data(), size, x, y, scope, player),
                          lanthor::evaluate_board(board.data(), size, x, y, scope, player));
            }
        }
    }
}

// The checks' memory for one board, in vectors.
struct check_bench {
    int32_t size;
    std::vector<int32_t> board;
    std::vector<int32_t> stones;
    std::vector<uint8_t> near;
    std::vector<int32_t> expected;
    std::vector<int32_t> tried;
    lanthor::self_check_memory memory{};

    explicit check_bench(const test_board& b)
        : size(b.size), board(b.cells.size()), stones(b.cells.size()), near(b.cells.size()),
          expected(b.cells.size()), tried(b.cells.size()) {
        memory.board = board.data();
        memory.stones = stones.data();
        memory.near = near.data();
        memory.expected = expected.data();
        memory.tried = tried.data();
        const lanthor::coded_layout layout = lanthor::make_layout(size);
        std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells));
        lanthor::encode_board(b.data(), layout, coded.data());
        lanthor::start_self_check(coded.data(), layout, memory);
    }

    // The root board with one stone of `value` at (x, y).
    lanthor::checked_position with_stone(int32_t x, int32_t y, int32_t value) const {
        return {lanthor::make_layout(size), {x + y * size}, {value}, 1};
    }

    // The node tries these host cells.
    void try_cells(const std::vector<int32_t>& cells) {
        const lanthor::coded_layout layout = lanthor::make_layout(size);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            tried[k] = layout.at(cells[k] % size, cells[k] / size);
        }
    }
};

// .....
// .....
// ..X..    the root board; O is placed at (3, 3)
// ...O.
// .....
test_board small_board() {
    return board_from_rows({".....", ".....", "..X..", ".....", "....."}, 1);
}

TEST(SelfCheck, RightAnswersPass) {
    check_bench bench(small_board());
    const lanthor::checked_position pos = bench.with_stone(3, 3, 2);
    test_board leaf = small_board();
    leaf.at(3, 3) = 2;
    const int32_t score = lanthor::evaluate_board(leaf.data(), 5, 2, 2, 100, 1);
    lanthor::check_leaf_score(bench.memory, pos, {2, 2, 100, 1}, score, nullptr, 0, "root");
    // Every empty cell: both stones' blocks cover the board.
    std::vector<int32_t> all;
    for (int32_t i = 0; i < 25; ++i) {
        if (i != 12 && i != 18) {
            all.push_back(i);
        }
    }
    bench.try_cells(all);
    lanthor::check_node_candidates(bench.memory, pos, static_cast<int32_t>(all.size()));
    // The stone is off the checked board again.
    EXPECT_EQ(bench.board[18], 0);
}

// The threadsafe style runs the test binary again, which an emulator's
// host cannot; there the child is a plain fork.
#if defined(LANTHOR_TEST_UNDER_EMULATOR)
constexpr const char* death_style = "fast";
#else
constexpr const char* death_style = "threadsafe";
#endif

TEST(SelfCheckDeathTest, AWrongLeafScoreStopsWithThePosition) {
    GTEST_FLAG_SET(death_test_style, death_style);
    check_bench bench(small_board());
    const lanthor::checked_position pos = bench.with_stone(3, 3, 2);
    const lanthor::coded_layout layout = lanthor::make_layout(5);
    const lanthor::cell_change change{layout.at(3, 3), lanthor::code_empty};
    EXPECT_DEATH(lanthor::check_leaf_score(bench.memory, pos, {2, 2, 100, 1}, 12345, &change, 1,
                                           "trailing snapshot"),
                 "incremental score 12345 is not its board evaluation -?[0-9]+\n"
                 ".*scored from the trailing snapshot\n"
                 ".*changed cells.*\\(3, 3: \\. -> O\\)\n"
                 ".*\\(3, 3\\) O\n"
                 ".*\"\\.\\.X\\.\\.\",\n"
                 ".*\"\\.\\.\\.O\\.\",");
}

TEST(SelfCheckDeathTest, AMissedCandidateStopsWithTheExpectedOne) {
    GTEST_FLAG_SET(death_test_style, death_style);
    // X....    the candidates are the empty cells of the two 3 x 3 corners;
    // ....     the node below misses (4, 2), index 14
    // .....
    // .....
    // ....O
    check_bench bench(board_from_rows({"X....", ".....", ".....", ".....", "....O"}, 1));
    const lanthor::checked_position pos{lanthor::make_layout(5), {}, {}, 0};
    const std::vector<int32_t> tried = {1, 2, 5, 6, 7, 10, 11, 12, 13, 17, 18, 19, 22, 23};
    bench.try_cells(tried);
    EXPECT_DEATH(
        lanthor::check_node_candidates(bench.memory, pos, static_cast<int32_t>(tried.size())),
        "15 expected, 14 tried; they differ first at number 10:\n"
        ".*expected \\(4, 2\\), index 14\n"
        ".*tried +\\(2, 3\\), index 17\n");
    // With (4, 2) the list is right.
    bench.try_cells({1, 2, 5, 6, 7, 10, 11, 12, 13, 14, 17, 18, 19, 22, 23});
    lanthor::check_node_candidates(bench.memory, pos, 15);
}

} // namespace
