// Choosing the move: the centre of an empty board, -1 without a move, and the
// random pick among tied cells, driven through a chosen draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "board/constants.h"
#include "board/wrapping.h"
#include "lanthor_test/board_rows.h"
#include "oracle.h"
#include "search/move_selection.h"
#include "search/random_source.h"

namespace {

using lanthor_test::board_from_rows;
using lanthor_test::empty_board;
using lanthor_test::test_board;

constexpr float largest_draw = 1.0f - 1.0f / 16777216.0f; // 1 - 2^-24

int draws = 0;
float draw_zero() {
    ++draws;
    return 0.0f;
}
float draw_largest() {
    ++draws;
    return largest_draw;
}
float draw_half() {
    ++draws;
    return 0.5f;
}

struct empty_case {
    int32_t size;
    int32_t move;
};

class EmptyBoard : public testing::TestWithParam<empty_case> {};

TEST_P(EmptyBoard, AnswersTheCentreWithoutDrawing) {
    const empty_case& c = GetParam();
    test_board b = empty_board(c.size);
    draws = 0;
    for (int32_t player : {1, 2}) {
        EXPECT_EQ(lanthor::get_best_move(b.data(), c.size, 0, 0, 9, player, draw_zero), c.move);
    }
    EXPECT_EQ(draws, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyBoard,
                         testing::Values(empty_case{15, 112}, empty_case{2, 3}, empty_case{1, 0},
                                         empty_case{3, 4}, empty_case{19, 180},
                                         empty_case{20, 210}));

// The empty-board test reads the first cells one by one, then blocks of
// cells, then the rest: a lone stone on either side of each seam, and at
// both ends, must be seen, so the answer lies in the stone's 5 x 5 block.
// The host's board may start at any whole cell from a 16-byte boundary (a
// 32-bit allocator aligns by 8), and the blocks must still be read safely.
TEST(MoveChoice, SeesALoneStoneAnywhere) {
    constexpr int32_t size = 40; // 1600 cells: the first 32 or so, blocks of 256, the rest
    for (std::size_t shift = 0; shift < 4; ++shift) {
        for (int32_t stone : {0, 31, 32, 33, 35, 36, 287, 288, 291, 292, 1567, 1568, 1599}) {
            std::vector<int32_t> host(shift + std::size_t{size * size} + 4, 0);
            int32_t* board = host.data() + shift;
            board[stone] = 2;
            const int32_t move = lanthor::get_best_move(board, size, 0, 0, 9, 1, draw_zero);
            EXPECT_NE(move, stone) << shift;
            EXPECT_LE(std::abs(move % size - stone % size), 2) << stone << " " << shift;
            EXPECT_LE(std::abs(move / size - stone / size), 2) << stone << " " << shift;
        }
    }
}

TEST(MoveChoice, UnplayableSizesAnswerMinusOne) {
    // The board is never read for these sizes; one cell stands in for it.
    int32_t cell = 0;
    draws = 0;
    for (int32_t size :
         {0, -1, -15, int32_t{-2147483647 - 1}, lanthor::max_board_size + 1, 65536, 2147483647}) {
        EXPECT_EQ(lanthor::get_best_move(&cell, size, 0, 0, 9, 1, draw_zero), -1) << size;
    }
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(cell, 0);
}

TEST(MoveChoice, FullBoardAnswersMinusOneWithoutDrawing) {
    for (test_board b :
         {board_from_rows({"X"}, 1), board_from_rows({"XO", "OX"}, 2),
          board_from_rows({"XOX", "OXO", "OXO"}, 1), board_from_rows({"37", "X3"}, 1)}) {
        const std::vector<int32_t> before = b.cells;
        draws = 0;
        EXPECT_EQ(lanthor::get_best_move(b.data(), b.size, 0, 0, 9, 1, draw_zero), -1);
        EXPECT_EQ(lanthor::get_best_move(b.data(), b.size, 0, 0, 9, 2, draw_zero), -1);
        EXPECT_EQ(draws, 0);
        EXPECT_EQ(b.cells, before);
    }
}

TEST(MoveChoice, DrawsOnceWhenThereIsACandidate) {
    test_board b = empty_board(7);
    b.at(3, 3) = 1;
    draws = 0;
    const int32_t move = lanthor::get_best_move(b.data(), 7, 3, 3, 9, 2, draw_half);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(b.cells[static_cast<std::size_t>(move)], 0);
}

TEST(MoveChoice, ExtremeDrawsPickTheFirstAndTheLastTiedCell) {
    // Two empty cells: both root moves score -score_bound and tie; the first one
    // enters the list because it equals the starting best.
    test_board b = board_from_rows({"X.X", "OXO", "O.O"}, 1);
    EXPECT_EQ(lanthor::get_best_move(b.data(), 3, 1, 1, 9, 1, draw_zero), 1);
    EXPECT_EQ(lanthor::get_best_move(b.data(), 3, 1, 1, 9, 1, draw_largest), 7);
    EXPECT_EQ(lanthor::get_best_move(b.data(), 3, 1, 1, 9, 1, draw_half), 7);
    // A position whose best score, an ordinary one, is shared by four cells
    // (the model lists them).
    test_board b4 = board_from_rows({".....", ".....", "X.O..", "....O", ".O..."}, 1);
    const oracle::root_result model = oracle::score_root_moves(b4.data(), 5, 2, 2, 9, 1);
    ASSERT_EQ(model.ties.size(), 4u);
    EXPECT_EQ(lanthor::get_best_move(b4.data(), 5, 2, 2, 9, 1, draw_zero), model.ties.front());
    EXPECT_EQ(lanthor::get_best_move(b4.data(), 5, 2, 2, 9, 1, draw_largest), model.ties.back());
    // 4 * 0.5 = 2 exactly: the third.
    EXPECT_EQ(lanthor::get_best_move(b4.data(), 5, 2, 2, 9, 1, draw_half), model.ties[2]);
}

TEST(MoveChoice, ExampleHasOneBestCellWhateverTheDraw) {
    const test_board start =
        board_from_rows({".........", ".........", ".........", "...X.....", "....XO...",
                         "...OXO...", ".........", ".........", "........."},
                        1);
    struct expectation {
        int32_t scope;
        int32_t player;
        int32_t move;
    };
    for (const expectation e :
         {expectation{9, 1, 59}, expectation{3, 1, 31}, expectation{3, 2, 32}}) {
        for (lanthor::unit_draw draw : {draw_zero, draw_largest}) {
            test_board b = start;
            EXPECT_EQ(lanthor::get_best_move(b.data(), 9, 4, 4, e.scope, e.player, draw), e.move)
                << "scope " << e.scope << " player " << e.player;
            EXPECT_EQ(b.cells, start.cells);
        }
    }
}

TEST(TiePick, RoundsTheProductToSinglePrecision) {
    // The largest multiple of 2^-24 below 9/11: 11 * r = 8.99999994 is 9.0 in
    // single precision, so the pick is the 10th, not the 9th.
    const uint32_t m = (9u * 16777216u - 1u) / 11u;
    const float r = static_cast<float>(m) / 16777216.0f;
    EXPECT_EQ(lanthor::pick_tie(11, r), 10);
    EXPECT_EQ(lanthor::pick_tie(11, 0.0f), 1);
    EXPECT_EQ(lanthor::pick_tie(11, largest_draw), 11);
    EXPECT_EQ(lanthor::pick_tie(1, largest_draw), 1);
    EXPECT_EQ(lanthor::pick_tie(2, 0.5f), 2);
    EXPECT_EQ(lanthor::pick_tie(3, 1.0f / 3.0f), 2);
}

TEST(TiePick, MatchesIntegerRoundingOfTheProduct) {
    // Every count up to 400 with many draws, against rounding in integers.
    std::mt19937 rng(77);
    std::uniform_int_distribution<uint32_t> any_m(0, 16777215);
    for (int32_t count = 1; count <= 400; ++count) {
        for (int i = 0; i < 500; ++i) {
            uint32_t m = any_m(rng);
            if (i < 4) {
                m = (i < 2) ? static_cast<uint32_t>(i) : 16777215u - static_cast<uint32_t>(i - 2);
            }
            const float r = static_cast<float>(m) / 16777216.0f;
            ASSERT_EQ(lanthor::pick_tie(count, r), oracle::pick_tie(count, m))
                << "count " << count << " m " << m;
        }
        // The draws just below each k / count, where the rounding shows.
        for (int32_t k = 1; k < count; ++k) {
            const uint64_t edge = (static_cast<uint64_t>(k) << 24) / static_cast<uint64_t>(count);
            for (uint64_t m = edge > 2 ? edge - 2 : 0; m <= edge + 2 && m < 16777216u; ++m) {
                const float r = static_cast<float>(m) / 16777216.0f;
                ASSERT_EQ(lanthor::pick_tie(count, r),
                          oracle::pick_tie(count, static_cast<uint32_t>(m)))
                    << "count " << count << " m " << m;
            }
        }
    }
}

TEST(RandomSource, DrawsMultiplesOfTwoToTheMinus24BelowOne) {
    // 24 random bits: the lowest one is set about half the time, and the
    // values spread over [0, 1). The bounds are many standard deviations wide.
    constexpr int n = 200000;
    double sum = 0.0;
    int odd = 0;
    for (int i = 0; i < n; ++i) {
        const float r = lanthor::draw_unit();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        const double scaled = static_cast<double>(r) * 16777216.0;
        const auto m = static_cast<int64_t>(scaled);
        ASSERT_EQ(static_cast<double>(m), scaled) << r;
        odd += static_cast<int>(m & 1);
        sum += static_cast<double>(r);
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    EXPECT_NEAR(static_cast<double>(odd) / n, 0.5, 0.01);
}

// The tie list is the one allocation of a move choice. When it fails the
// answer is -1 and the board is untouched. The failure is made real by
// capping the address space of a forked child just above what it already
// uses; sanitizers reserve far more address space than that, and so does
// an emulator (qemu's own mappings count against the same cap), so the test
// only runs in plain native builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LANTHOR_TEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LANTHOR_TEST_UNDER_SANITIZER 1
#endif
#endif

#if defined(__linux__) && !defined(LANTHOR_TEST_UNDER_SANITIZER) &&                                \
    !defined(LANTHOR_TEST_UNDER_EMULATOR)
// Caps this process's address space at what it maps now plus `headroom`
// bytes: 0 when done, 2 or 3 when it cannot be.
int cap_address_space(rlim_t headroom) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    if (pages == 0) {
        return 2;
    }
    const rlim_t cap =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit limit{cap, cap};
    return setrlimit(RLIMIT_AS, &limit) == 0 ? 0 : 3;
}

int choose_under_address_space_cap() {
    // A 2000 x 2000 board with one stone needs a 16 MB tie list: refused, the
    // answer is -1 and the board untouched. Empty, it has no candidate, and
    // its centre needs no memory at all.
    constexpr int32_t size = 2000;
    std::vector<int32_t> board(static_cast<std::size_t>(size) * size, 0);
    board[0] = 1;
    if (const int failed = cap_address_space(4U << 20U); failed != 0) {
        return failed;
    }
    const int32_t move = lanthor::get_best_move(board.data(), size, 0, 0, 100, 2, draw_zero);
    board[0] = 0;
    for (const int32_t cell : board) {
        if (cell != 0) {
            return 4;
        }
    }
    if (move != -1) {
        return 1;
    }
    const int32_t centre = lanthor::get_best_move(board.data(), size, 0, 0, 100, 1, draw_zero);
    return centre == 1000 * 2001 ? 0 : 5;
}

TEST(MoveChoiceDeathTest, NoMemoryForTheTieListAnswersMinusOne) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(choose_under_address_space_cap()), testing::ExitedWithCode(0), "");
}

// A 700 x 700 board with a few stones in the middle: the move choice's
// working memory (tens of MB) is refused, the tie list (2 MB) is not, and the
// plain form chooses the same move.
std::vector<int32_t> sparse_700() {
    constexpr int32_t size = 700;
    std::vector<int32_t> board(static_cast<std::size_t>(size) * size, 0);
    board[350 + 350 * size] = 1;
    board[351 + 350 * size] = 2;
    board[351 + 351 * size] = 1;
    return board;
}

int choose_without_working_memory(int32_t expected) {
    std::vector<int32_t> board = sparse_700();
    const std::vector<int32_t> before = board;
    if (const int failed = cap_address_space(8U << 20U); failed != 0) {
        return failed;
    }
    const int32_t move = lanthor::get_best_move(board.data(), 700, 351, 350, 3, 2, draw_zero);
    if (board != before) {
        return 4;
    }
    return move == expected ? 0 : 1;
}

TEST(MoveChoiceDeathTest, NoMemoryForTheSearchFallsBackToThePlainForm) {
    std::vector<int32_t> board = sparse_700();
    const int32_t expected = lanthor::get_best_move(board.data(), 700, 351, 350, 3, 2, draw_zero);
    ASSERT_GE(expected, 0);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(choose_without_working_memory(expected)), testing::ExitedWithCode(0), "");
}
#endif

#if defined(__linux__)
// The move choice keeps its working memory off the stack: it runs on a
// thread with a 64 KiB stack, as a 32-bit Windows host's threads may have
// (or the least the C library allows, 128 KiB on arm64).
struct small_stack_call {
    std::vector<int32_t> board;
    int32_t move = -2;
};

void* choose_on_this_thread(void* arg) {
    auto* call = static_cast<small_stack_call*>(arg);
    call->move = lanthor::get_best_move(call->board.data(), 100, 50, 50, 9, 1, draw_zero);
    return nullptr;
}

TEST(MoveChoice, RunsOnASmallStack) {
    small_stack_call call;
    call.board.assign(100 * 100, 0);
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t x = 44 + (i * 7) % 12;
        const int32_t y = 44 + (i * 5) % 12;
        call.board[static_cast<std::size_t>(x + y * 100)] = 1 + i % 2;
    }
    std::vector<int32_t> copy = call.board;
    const int32_t expected = lanthor::get_best_move(copy.data(), 100, 50, 50, 9, 1, draw_zero);
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    const std::size_t least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, std::max<std::size_t>(64 * 1024, least)), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, choose_on_this_thread, &call), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(call.move, expected);
}
#endif

// Every root candidate's score, as the plain root loop of the model gives
// it, at the candidate's cell; the best-scored cells are what get_best_move
// picks among: the first of them for the smallest draw, the last for the
// largest. Players 0 and 3 and boards with stray values run the plain form.
TEST(RootCandidateScores, AreThoseOfTheRootLoopOnRandomBoards) {
    const int32_t scopes[] = {-3, 3, 5, 6, 9, 100};
    for (int n = 0; n < 600; ++n) {
        std::mt19937 rng(7000u + static_cast<uint32_t>(n));
        const int32_t size = 1 + static_cast<int32_t>(rng() % 18);
        const double density =
            std::uniform_real_distribution<double>(0.0, n % 4 == 0 ? 1.0 : 0.3)(rng);
        std::vector<int32_t> board =
            oracle::random_board(rng, size, density, n % 5 == 0 ? 0.05 : 0.0);
        const int32_t player = n % 25 == 24 ? static_cast<int32_t>(rng() % 2) * 3 : 1 + n % 2;
        const int32_t scope = scopes[rng() % 6];
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(size + 2)) - 1;
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(size + 2)) - 1;
        SCOPED_TRACE(testing::Message() << "board " << n << " size " << size << " scope " << scope
                                        << " player " << player);
        const std::vector<int32_t> before = board;
        std::vector<int32_t> scores(board.size(), 12345);
        const int32_t count =
            lanthor::root_candidate_scores(board.data(), size, x, y, scope, player, scores.data());
        ASSERT_EQ(board, before);

        std::vector<int32_t> model_board = board;
        const oracle::root_result model =
            oracle::score_root_moves(model_board.data(), size, x, y, scope, player);
        ASSERT_EQ(count, static_cast<int32_t>(model.candidates.size()));
        std::vector<int32_t> expected(board.size(), lanthor::int32_min);
        for (std::size_t k = 0; k < model.candidates.size(); ++k) {
            expected[static_cast<std::size_t>(model.candidates[k])] = model.scores[k];
        }
        ASSERT_EQ(scores, expected);
        if (count == 0) {
            continue;
        }
        const int32_t best = *std::max_element(scores.begin(), scores.end());
        std::vector<int32_t> top;
        for (std::size_t i = 0; i < scores.size(); ++i) {
            if (scores[i] == best) {
                top.push_back(static_cast<int32_t>(i));
            }
        }
        ASSERT_EQ(top, model.ties);
        EXPECT_EQ(lanthor::get_best_move(board.data(), size, x, y, scope, player, draw_zero),
                  top.front());
        EXPECT_EQ(lanthor::get_best_move(board.data(), size, x, y, scope, player, draw_largest),
                  top.back());
    }
}

TEST(RootCandidateScores, EmptyAndRefusedBoards) {
    test_board empty = empty_board(9);
    std::vector<int32_t> scores(81, 7);
    EXPECT_EQ(lanthor::root_candidate_scores(empty.data(), 9, 4, 4, 9, 1, scores.data()), 0);
    EXPECT_EQ(scores, std::vector<int32_t>(81, lanthor::int32_min));
    // Sizes get_best_move refuses write nothing.
    for (int32_t size : {0, -1, lanthor::max_board_size + 1, std::numeric_limits<int32_t>::min()}) {
        int32_t cell = 7;
        EXPECT_EQ(lanthor::root_candidate_scores(&cell, size, 0, 0, 9, 1, &cell), -1) << size;
        EXPECT_EQ(cell, 7);
    }
}

} // namespace
