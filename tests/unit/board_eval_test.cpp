// Scoring a whole position: the single-precision own-stone step, the scope
// window, empty threat cells and foul stones.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "analysis/board_eval.h"
#include "analysis/integer_step.h"
#include "lanthor_test/board_rows.h"
#include "oracle.h"

namespace {

using lanthor_test::board_from_rows;
using lanthor_test::empty_board;
using lanthor_test::test_board;

constexpr int32_t two_23 = 8388608;
constexpr int32_t two_24 = 16777216;
constexpr int32_t int32_max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32_min = std::numeric_limits<int32_t>::min();

struct step_case {
    int32_t total;
    int32_t value;
    int32_t expected;
};

std::ostream& operator<<(std::ostream& os, const step_case& c) {
    return os << c.total << " + 1.5 * " << c.value;
}

class OwnStoneStep : public testing::TestWithParam<step_case> {};

TEST_P(OwnStoneStep, RoundsToSinglePrecisionThenTruncates) {
    const step_case& c = GetParam();
    EXPECT_EQ(lanthor::add_one_and_a_half(c.total, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, OwnStoneStep,
    testing::Values(
        // truncation toward zero, not down
        step_case{0, 5, 7}, step_case{-10, 5, -2}, step_case{0, -5, -7}, step_case{0, 245, 367},
        step_case{0, -10000, -15000}, step_case{0, 1, 1}, step_case{0, -1, -1},
        // exact below 2^23
        step_case{two_23 - 3, 1, two_23 - 2}, step_case{-two_23 + 3, -1, -two_23 + 2},
        // above 2^23 the half is a tie and goes to the even neighbour
        step_case{two_23, 1, two_23 + 2}, step_case{two_23 + 1, 1, two_23 + 2},
        step_case{two_23 + 2, 1, two_23 + 4}, step_case{two_23, 3, two_23 + 4},
        step_case{-two_23, -1, -two_23 - 2},
        // from 2^24 on the total itself is rounded on the way in
        step_case{two_24 + 1, 0, two_24}, step_case{two_24 + 3, 0, two_24 + 4},
        step_case{two_24 + 1, 1, two_24 + 2}, step_case{-two_24 - 1, 0, -two_24},
        // a rounded sum of magnitude 2^31 or more gives the int32 minimum
        step_case{int32_max, 0, int32_min}, step_case{int32_max - 63, 0, int32_min},
        step_case{int32_max - 64, 0, 2147483520}, step_case{int32_max - 64, -100, 2147483392},
        step_case{int32_min, 0, int32_min}, step_case{int32_min, -1, int32_min},
        step_case{0, int32_max, int32_min}, step_case{0, int32_min, int32_min},
        step_case{0, 1431655765, int32_min}, step_case{0, 1431655680, 2147483520}));

TEST(OwnStoneStep, MatchesIntegerRoundingOnRandomPairs) {
    // The model keeps everything in halves and rounds to 24 significant bits
    // in integers, so it shares no floating-point code with the engine.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int32_t> any(int32_min, int32_max);
    std::uniform_int_distribution<int32_t> shift(0, 31);
    int64_t compared = 0;
    for (int i = 0; i < 400000; ++i) {
        // Mix the whole range with totals and values of every magnitude.
        const int32_t total = (i % 3 == 0) ? any(rng) : any(rng) >> shift(rng);
        const int32_t value = (i % 5 == 0) ? any(rng) : any(rng) >> shift(rng);
        ASSERT_EQ(lanthor::add_one_and_a_half(total, value),
                  oracle::add_one_and_a_half(total, value))
            << total << " + 1.5 * " << value;
        ++compared;
    }
    // Every total near the powers of two where the rounding changes.
    for (int32_t base : {two_23, two_24, 1 << 25, 1 << 30}) {
        for (int32_t sign : {1, -1}) {
            for (int32_t d = -40; d <= 40; ++d) {
                for (int32_t value = -12; value <= 12; ++value) {
                    const int32_t total = sign * base + d;
                    ASSERT_EQ(lanthor::add_one_and_a_half(total, value),
                              oracle::add_one_and_a_half(total, value))
                        << total << " + 1.5 * " << value;
                    ++compared;
                }
            }
        }
    }
    RecordProperty("pairs_compared", std::to_string(compared));
}

// The integer form of the step (taken by the WebAssembly module) claims the
// sums that are exact in single precision, up to twice the sum of 2^24 in
// magnitude, and must give the float form's result on every one of them.
TEST(OwnStoneStep, IntegerFormMatchesWhereItClaimsTheSum) {
    struct edge {
        int32_t total;
        int32_t value;
        bool claimed;
    };
    for (const edge& e :
         {edge{two_23, 0, true}, edge{-two_23, 0, true}, edge{two_23 - 2, 1, true}, // 2^23 - 0.5
          edge{two_23 - 1, 1, false}, // 2^23 + 0.5 rounds
          edge{-two_23 + 2, -1, true}, edge{-two_23 + 1, -1, false},
          edge{0, (1 << 22) - 1, true}, // 1.5 * (2^22 - 1) < 2^23
          edge{two_24, 0, false}, edge{int32_max, 0, false}, edge{int32_min, 0, false}}) {
        EXPECT_EQ(lanthor::step_sum_is_exact(e.total, e.value), e.claimed)
            << e.total << " + 1.5 * " << e.value;
    }
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int32_t> any(int32_min, int32_max);
    std::uniform_int_distribution<int32_t> shift(0, 31);
    std::uniform_int_distribution<int32_t> small(-(1 << 22) + 1, (1 << 22) - 1);
    for (int i = 0; i < 400000; ++i) {
        const int32_t total = any(rng) >> shift(rng);
        const int32_t value = small(rng) >> (shift(rng) % 23);
        if (lanthor::step_sum_is_exact(total, value)) {
            ASSERT_EQ(lanthor::exact_step(total, value), oracle::add_one_and_a_half(total, value))
                << total << " + 1.5 * " << value;
        }
    }
}

TEST(BoardScore, EmptyBoardIsZero) {
    for (int32_t size = 1; size <= 19; ++size) {
        const test_board b = empty_board(size);
        for (int32_t player : {1, 2}) {
            for (int32_t scope : {3, 5, 6, 9}) {
                EXPECT_EQ(
                    lanthor::evaluate_board(b.data(), size, size / 2, size / 2, scope, player), 0)
                    << size << " scope " << scope;
            }
        }
    }
}

TEST(BoardScore, LoneCentreStoneWeighsOneAndAHalf) {
    test_board b = empty_board(15);
    b.at(7, 7) = 1;
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 0, 0, 9, 1), 367);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 0, 0, 6, 1), 367);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 6, 8, 5, 1), 367);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 8, 6, 3, 1), 367);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 0, 0, 5, 1), 0);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 9, 7, 5, 1), 0);
    // Seen from the other side the same stone counts once, against.
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 0, 0, 9, 2), -245);
}

TEST(BoardScore, NarrowScopeInACornerSeesOnlyTheCornerBlock) {
    // Own stone at (1, 1): 1.5 * 5 * (49 - 36 - 36) = -172.5, truncated. The
    // opponent's stone at (5, 5) lies outside the window; the full board
    // subtracts its 5 * (49 - 4 - 4) = 205 too.
    test_board b = empty_board(15);
    b.at(1, 1) = 1;
    b.at(5, 5) = 2;
    for (int32_t scope : {5, 0, -7, int32_t{-2147483647 - 1}}) {
        EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 0, 0, scope, 1), -172) << scope;
    }
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 0, 0, 6, 1), -377);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 0, 0, 2147483647, 1), -377);
    // A window centred off the board still takes the cells within one step.
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, -1, -1, 5, 1), 0);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 2, 0, 5, 1), -172);
}

TEST(BoardScore, EmptyCellWhereTheOpponentMakesFiveCostsTwentyThousand) {
    // Opponent four O O O O ending at (6, 7); the window around (8, 7) holds
    // the completing cell (7, 7) and empty cells worth less than 500.
    for (int32_t player : {1, 2}) {
        test_board b = empty_board(15);
        for (int32_t x = 3; x <= 6; ++x) {
            b.at(x, 7) = 3 - player;
        }
        EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 8, 7, 5, player), -20000)
            << "player " << player;
    }
}

TEST(BoardScore, ForbiddenCellOfTheFirstPlayerCostsNothing) {
    // ..XX[.].. in a row and a column: a double three at (7, 7).
    test_board b = empty_board(15);
    b.at(5, 7) = 1;
    b.at(6, 7) = 1;
    b.at(7, 5) = 1;
    b.at(7, 6) = 1;
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 8, 8, 5, 2), 0);
    // The same shape of the second player's stones threatens 500 + 500 + 245.
    for (int32_t& cell : b.cells) {
        cell = cell == 1 ? 2 : cell;
    }
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 8, 8, 5, 1), -2490);
}

TEST(BoardScore, OpponentFoulStoneAddsTenThousand) {
    // Six stones of the first player in a row: each scores -10000, and so do
    // the cells extending the row, which are therefore no threat.
    test_board b = board_from_rows(15, {"", "", "", "", "", "", "", "....XXXXXX"}, 1);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 7, 7, 9, 2), 60000);
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 4, 6, 5, 2), 20000);
    // The first player's own foul stones weigh -15000 each.
    EXPECT_EQ(lanthor::evaluate_board(b.data(), 15, 7, 7, 9, 1), -90000);
}

TEST(BoardScore, StrayCellValuesCountForNobody) {
    test_board b = board_from_rows({".....", ".373.", ".3X3.", ".333.", "....."}, 1);
    // Only the own stone counts; the stray values block its lines.
    const int32_t alone = lanthor::evaluate_board(b.data(), 5, 2, 2, 9, 1);
    EXPECT_EQ(alone, oracle::evaluate_board({b.data(), 5}, 2, 2, 9, 1));
    EXPECT_EQ(alone, 30); // 1.5 * 5 * 4
}

} // namespace
