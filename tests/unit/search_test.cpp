// The candidate test, the search below a move and the shape that the shared
// alpha-beta bounds give the whole move choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/constants.h"
#include "lanthor_test/board_rows.h"
#include "search/board_position.h"
#include "search/move_selection.h"
#include "search/tree_search.h"

namespace {

using lanthor_test::board_from_rows;
using lanthor_test::empty_board;
using lanthor_test::test_board;

constexpr int32_t bound = lanthor::score_bound;

// One move choice as get_best_move makes it, with its tie list.
struct root_choice {
    lanthor::root_scores root;
    std::vector<int32_t> ties;
};

root_choice choose(test_board& b, int32_t x, int32_t y, int32_t scope, int32_t player) {
    const lanthor::move_memory memory(b.data(), b.data(), b.size, player);
    const lanthor::root_scores root =
        lanthor::score_root_moves(b.data(), b.size, x, y, scope, player, memory);
    return {root, {memory.tie_list(), memory.tie_list() + root.ties}};
}

int32_t count_candidates(const test_board& b) {
    int32_t n = 0;
    for (int32_t i = 0; i < b.size * b.size; ++i) {
        if (b.cells[static_cast<std::size_t>(i)] == 0 &&
            lanthor::is_candidate(b.data(), b.size, i)) {
            ++n;
        }
    }
    return n;
}

struct lone_stone_case {
    int32_t x;
    int32_t y;
    int32_t candidates; // empty cells of the 5 x 5 block that lie on the board
};

class LoneStone : public testing::TestWithParam<lone_stone_case> {};

TEST_P(LoneStone, CandidatesAreTheEmptyCellsOfItsBlock) {
    const lone_stone_case& c = GetParam();
    test_board b = empty_board(9);
    b.at(c.x, c.y) = 2;
    EXPECT_EQ(count_candidates(b), c.candidates);
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            const bool near =
                (x != c.x || y != c.y) && std::abs(x - c.x) <= 2 && std::abs(y - c.y) <= 2;
            EXPECT_EQ(lanthor::is_candidate(b.data(), 9, b.index(x, y)), near ? 1 : 0)
                << "(" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, LoneStone,
                         testing::Values(lone_stone_case{4, 4, 24}, lone_stone_case{0, 4, 14},
                                         lone_stone_case{4, 8, 14}, lone_stone_case{1, 4, 19},
                                         lone_stone_case{0, 0, 8}, lone_stone_case{8, 0, 8},
                                         lone_stone_case{1, 1, 15}));

TEST(Candidate, LooksNeitherAtTheCellItselfNorBeyondTwoSteps) {
    test_board b = empty_board(9);
    b.at(4, 4) = 1;
    EXPECT_EQ(lanthor::is_candidate(b.data(), 9, b.index(4, 4)), 0);
    EXPECT_EQ(lanthor::is_candidate(b.data(), 9, b.index(6, 6)), 1);
    EXPECT_EQ(lanthor::is_candidate(b.data(), 9, b.index(2, 6)), 1);
    EXPECT_EQ(lanthor::is_candidate(b.data(), 9, b.index(7, 7)), 0);
    EXPECT_EQ(lanthor::is_candidate(b.data(), 9, b.index(7, 4)), 0);
    EXPECT_EQ(lanthor::is_candidate(b.data(), 9, b.index(4, 1)), 0);
    // A stone two columns away on the next row does not wrap around: (8, 3)
    // is next to (0, 4) in memory but six columns away on the board.
    test_board wrap = empty_board(9);
    wrap.at(8, 3) = 1;
    EXPECT_EQ(lanthor::is_candidate(wrap.data(), 9, wrap.index(0, 4)), 0);
    EXPECT_EQ(lanthor::is_candidate(wrap.data(), 9, wrap.index(1, 4)), 0);
    // Any non-zero value is a stone to the candidate test.
    test_board stray = empty_board(5);
    stray.at(2, 2) = 7;
    EXPECT_EQ(count_candidates(stray), 24);
}

TEST(Candidate, EmptyOrSizeZeroBoardHasNone) {
    const test_board b = empty_board(7);
    EXPECT_EQ(count_candidates(b), 0);
    const int32_t cell = 0;
    EXPECT_EQ(lanthor::is_candidate(&cell, 0, 0), 0);
}

// The example position: first player at (4, 4), (3, 3), (4, 5), second
// player at (5, 4), (5, 5), (3, 5); window centre (4, 4).
test_board example_9x9() {
    return board_from_rows({".........", ".........", ".........", "...X.....", "....XO...",
                            "...OXO...", ".........", ".........", "........."},
                           1);
}

TEST(RootShape, ExampleHas41CandidatesAnd85Evaluations) {
    for (int32_t player : {1, 2}) {
        for (int32_t scope : {3, 9}) {
            SCOPED_TRACE(testing::Message() << "player " << player << " scope " << scope);
            test_board b = example_9x9();
            const std::vector<int32_t> before = b.cells;
            const lanthor::root_scores s = choose(b, 4, 4, scope, player).root;
            EXPECT_EQ(s.candidates, 41);
            EXPECT_EQ(s.evaluations, 85);
            EXPECT_EQ(s.ties, 1);
            EXPECT_EQ(b.cells, before);
        }
    }
    test_board b = example_9x9();
    int32_t first = -1;
    for (int32_t i = 0; i < 81 && first < 0; ++i) {
        if (b.cells[static_cast<std::size_t>(i)] == 0 && lanthor::is_candidate(b.data(), 9, i)) {
            first = i;
        }
    }
    EXPECT_EQ(first, 10);
}

TEST(Search, FullBoardNodeReturnsItsSentinelAndKeepsTheBounds) {
    test_board b = board_from_rows({"XOX", "OXO", "OXO"}, 1);
    for (int32_t depth : {1, 2, 3}) {
        int32_t alpha = -5;
        int32_t beta = 5;
        EXPECT_EQ(lanthor::search(b.data(), 3, 1, 1, 9, depth, alpha, beta, true, 1), -bound);
        EXPECT_EQ(lanthor::search(b.data(), 3, 1, 1, 9, depth, alpha, beta, false, 1), bound);
        EXPECT_EQ(alpha, -5);
        EXPECT_EQ(beta, 5);
    }
    // A leaf is scored whatever the board holds.
    int32_t alpha = -bound;
    int32_t beta = bound;
    EXPECT_NE(lanthor::search(b.data(), 3, 1, 1, 9, 4, alpha, beta, true, 1), -bound);
}

TEST(Search, RestoresTheBoardButNotTheBounds) {
    test_board b = example_9x9();
    b.at(1, 1) = 1; // the first root candidate, already placed
    const std::vector<int32_t> before = b.cells;
    int32_t alpha = -bound;
    int32_t beta = bound;
    const int32_t score = lanthor::search(b.data(), 9, 4, 4, 9, 1, alpha, beta, false, 1);
    EXPECT_EQ(b.cells, before);
    // The wide depth-3 node leaves beta at its minimum, which is this
    // line's score; the depth-2 node then raises alpha to meet it.
    EXPECT_EQ(beta, score);
    EXPECT_GE(alpha, beta);
    EXPECT_GT(alpha, -bound);
    EXPECT_LT(beta, bound);
}

TEST(RootShape, LastEmptyCellScoresTheMinimisingSentinel) {
    // The move that fills the board leaves the opponent no reply.
    test_board b = board_from_rows({"XOX", "O.O", "OXO"}, 1);
    const auto [s, ties] = choose(b, 1, 1, 9, 1);
    EXPECT_EQ(s.best, bound);
    EXPECT_EQ(ties, std::vector<int32_t>{4});
    EXPECT_EQ(s.evaluations, 0);
}

TEST(RootShape, TwoEmptyCellsBothScoreTheMaximisingSentinel) {
    // After the move and the one reply the player has no answer left.
    for (int32_t player : {1, 2}) {
        test_board b = board_from_rows({"X.X", "OXO", "O.O"}, player);
        const auto [s, ties] = choose(b, 1, 1, 9, player);
        EXPECT_EQ(s.best, -bound);
        EXPECT_EQ(s.candidates, 2);
        EXPECT_EQ(ties, (std::vector<int32_t>{1, 7})); // the first enters at the starting best
        EXPECT_EQ(s.evaluations, 0);
    }
}

TEST(RootShape, EmptyBoardHasNoCandidate) {
    test_board b = empty_board(15);
    const lanthor::root_scores s = choose(b, 7, 7, 9, 1).root;
    EXPECT_EQ(s.candidates, 0);
    EXPECT_EQ(s.ties, 0);
    EXPECT_EQ(s.best, -bound);
    EXPECT_EQ(s.evaluations, 0);
}

} // namespace
