// The library as a host sees it: the nine exported functions and the
// lanthor_root_scores extension called through the public headers, and
// looked up by name in the loaded file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__unix__)
#include <dlfcn.h>
#endif

#include "lanthor_f32.h"
#include "lanthor_f32_ops.h"
#include "lanthor_test/board_rows.h"

namespace {

using lanthor_test::board_from_rows;
using lanthor_test::empty_board;
using lanthor_test::test_board;

// The two ends of the int32 range, used below as extreme scopes, flags and sizes.
constexpr int32_t int32_min = std::numeric_limits<int32_t>::min();
constexpr int32_t int32_max = std::numeric_limits<int32_t>::max();

// Six stones around the middle of the board, with X as player 1. Several tests share this
// position, and their expected cells and sums depend on it, so moving a stone means working those
// values out again.
test_board example_9x9() {
    return board_from_rows({".........", ".........", ".........", "...X.....", "....XO...",
                            "...OXO...", ".........", ".........", "........."},
                           1);
}

TEST(EntryPoints, GetBestMove) {
    test_board empty = empty_board(15);
    // An empty board gives its centre, 7 + 7 * 15 = 112, even though the point passed in is the
    // corner (0, 0).
    EXPECT_EQ(get_best_move(empty.data(), 15, 0, 0, 9, 1), 112);
    test_board full = board_from_rows({"XOX", "OXO", "OXO"}, 1);
    EXPECT_EQ(get_best_move(full.data(), 3, 1, 1, 9, 2), -1);
    // One cell is enough storage because sizes 0 and -3 must be answered with -1 before any cell
    // is needed.
    int32_t cell = 0;
    EXPECT_EQ(get_best_move(&cell, 0, 0, 0, 9, 1), -1);
    EXPECT_EQ(get_best_move(&cell, -3, 0, 0, 9, 1), -1);
    // The example position has a single best cell, so the draw cannot matter.
    const test_board start = example_9x9();
    for (int run = 0; run < 3; ++run) {
        test_board b = start;
        // Cell 59 is x = 5, y = 6; 31 and 32 are x = 4 and x = 5 in row 3. The three calls share
        // one board, so each expected answer also relies on the call before it having put the
        // board back.
        EXPECT_EQ(get_best_move(b.data(), 9, 4, 4, 9, 1), 59);
        EXPECT_EQ(get_best_move(b.data(), 9, 4, 4, 3, 1), 31);
        EXPECT_EQ(get_best_move(b.data(), 9, 4, 4, 3, 2), 32);
        EXPECT_EQ(b.cells, start.cells);
    }
}

// Checks one position for each verdict and repeats it over a range of scopes, extremes included,
// expecting the same answer. The marked cell in brackets is the last move, passed as x and y.
TEST(EntryPoints, CheckGameEndIgnoresScope) {
    struct verdict {
        test_board board;
        int32_t player;
        int32_t expected;
    };
    // A run of five wins for player 1 even with an O at both ends. The same six in a row wins for
    // player 2 but is an overline foul for player 1. In the foul positions a row and a column
    // cross at the marked cell: two open threes, or two fours each closed at one end by an O.
    const verdict cases[] = {
        {board_from_rows(9, {"", "", "", "", ".OXX[X]XXO"}, 1), 1, LANTHOR_FIRST_PLAYER_WINS},
        {board_from_rows(9, {"", "", "", "", ".XX[X]XXX"}, 2), 2, LANTHOR_SECOND_PLAYER_WINS},
        {board_from_rows(9, {"", "", "", "", ".XX[X]XXX"}, 1), 1, LANTHOR_FOUL_OVERLINE},
        {board_from_rows(9, {"", "", "....X", "....X", "..XX[X]..."}, 1), 1,
         LANTHOR_FOUL_DOUBLE_THREE},
        {board_from_rows(9, {"", "....O", "....X", "....X", ".OXX[X]X.", "....X"}, 1), 1,
         LANTHOR_FOUL_DOUBLE_FOUR},
        {board_from_rows(9, {"", "", "", "", "....[X]"}, 1), 1, LANTHOR_GAME_ON},
        {board_from_rows({"XOX", "O[X]O", "OXO"}, 1), 1, LANTHOR_BOARD_FULL},
    };
    for (const verdict& v : cases) {
        const std::vector<int32_t> before = v.board.cells;
        for (int32_t scope : {int32_min, -1, 0, 5, 6, 9, int32_max}) {
            EXPECT_EQ(check_game_end(v.board.data(), v.board.size, v.board.mark_x, v.board.mark_y,
                                     scope, v.player),
                      v.expected)
                << lanthor_test::to_text(v.board) << "scope " << scope;
        }
        EXPECT_EQ(v.board.cells, before);
    }
    const int32_t cell = 0;
    // A board of size 0 has no empty cell, so it counts as full.
    EXPECT_EQ(check_game_end(&cell, 0, 0, 0, 9, 1), LANTHOR_BOARD_FULL);
}

TEST(Operations, GetLineInfoWritesItsFourResults) {
    // The run through the marked cell is three stones, open at both ends. Filling the gap on
    // either side joins it to the lone stone beyond and makes five, which gives two fours and no
    // three.
    const lanthor_test::line_board line = lanthor_test::place_line(".X.[X]XX.X.", 0, 1);
    const int32_t size = line.board.size;
    const int32_t player = 1;
    int32_t count = 12345;
    int32_t open_ends = 12345;
    int32_t threes = 12345;
    int32_t fours = 12345;
    __lanthor_ai_MOD_get_line_info(line.board.data(), &size, &line.x, &line.y, &line.dx, &line.dy,
                                   &player, &count, &open_ends, &threes, &fours);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(open_ends, 2);
    EXPECT_EQ(threes, 0);
    EXPECT_EQ(fours, 2);
    // The results are written, not added to.
    const lanthor_test::line_board three = lanthor_test::place_line("..X[X]X..", 1, 2);
    // The same four variables are passed again without a reset. A function that added to them
    // would give 3 + 3 = 6 for the count and leave 2 in `fours` instead of 0.
    const int32_t three_size = three.board.size;
    const int32_t second = 2;
    __lanthor_ai_MOD_get_line_info(three.board.data(), &three_size, &three.x, &three.y, &three.dx,
                                   &three.dy, &second, &count, &open_ends, &threes, &fours);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(open_ends, 2);
    EXPECT_EQ(threes, 1);
    EXPECT_EQ(fours, 0);
}

// Passes scalars by address, as the exported signatures demand, and checks small positions whose
// answers can be worked out by hand.
TEST(Operations, LineAndPointFunctionsByAddress) {
    const lanthor_test::line_board gap = lanthor_test::place_line("[.]XXO", 0, 1);
    const int32_t size = gap.board.size;
    const int32_t player = 1;
    const int32_t forward = 1;
    // Two X stones lie ahead of the marked cell and then an O. The expected -2 carries the count
    // of two with a minus sign.
    EXPECT_EQ(__lanthor_ai_MOD_check_line(gap.board.data(), &size, &gap.dx, &gap.dy, &player,
                                          &gap.x, &gap.y, &forward),
              -2);

    // Only four free cells lie between the two O stones, too few for a line of five, so the answer
    // is 0.
    const lanthor_test::line_board room = lanthor_test::place_line("O..[.].O", 2, 1);
    const int32_t room_size = room.board.size;
    EXPECT_EQ(__lanthor_ai_MOD_get_line_five(room.board.data(), &room_size, &room.x, &room.y,
                                             &room.dx, &room.dy, &player),
              0);
    // From (1, 16) on a board of 19 this diagonal holds just (0, 15), (1, 16), (2, 17) and (3,
    // 18). The edges cut it to four cells, so no five fits even on an empty board.
    const test_board diagonal = empty_board(19);
    const int32_t nineteen = 19;
    const int32_t one = 1;
    const int32_t sixteen = 16;
    EXPECT_EQ(__lanthor_ai_MOD_get_line_five(diagonal.data(), &nineteen, &one, &sixteen, &one, &one,
                                             &player),
              0);

    test_board lone = empty_board(15);
    lone.at(7, 7) = 1;
    const int32_t fifteen = 15;
    const int32_t seven = 7;
    const int32_t zero = 0;
    EXPECT_EQ(__lanthor_ai_MOD_evaluate_point(lone.data(), &fifteen, &seven, &seven, &player), 245);
    EXPECT_EQ(__lanthor_ai_MOD_evaluate_point(lone.data(), &fifteen, &zero, &zero, &player), -245);
    const int32_t wide = 9;
    const int32_t narrow = 5;
    EXPECT_EQ(__lanthor_ai_MOD_evaluate_board(lone.data(), &fifteen, &zero, &zero, &wide, &player),
              367);
    // The stone is seven columns and seven rows from the corner, beyond a scope of 5 but within 9,
    // so the narrow window finds nothing to score.
    EXPECT_EQ(
        __lanthor_ai_MOD_evaluate_board(lone.data(), &fifteen, &zero, &zero, &narrow, &player), 0);

    int32_t count = 0;
    for (int32_t i = 0; i < 225; ++i) {
        count += __lanthor_ai_MOD_is_candidate(lone.data(), &fifteen, &i);
    }
    // The 5 x 5 block around the stone has 25 cells, and the stone's own cell does not count,
    // leaving 24.
    EXPECT_EQ(count, 24);
    const int32_t no_cells = 0;
    EXPECT_EQ(__lanthor_ai_MOD_is_candidate(lone.data(), &no_cells, &zero), 0);
}

// Starts one ply below the root, where the opponent minimises, and looks at what the search leaves
// in the caller's two bounds.
TEST(Operations, SearchUpdatesTheCallersBounds) {
    test_board b = example_9x9();
    b.at(1, 1) = 1; // the first root candidate, already placed
    const std::vector<int32_t> before = b.cells;
    const int32_t size = 9;
    const int32_t four = 4;
    const int32_t scope = 9;
    const int32_t depth = 1;
    const int32_t minimizing = 0;
    const int32_t player = 1;
    int32_t alpha = -LANTHOR_SCORE_BOUND;
    int32_t beta = LANTHOR_SCORE_BOUND;
    const int32_t score = __lanthor_ai_MOD_search(b.data(), &size, &four, &four, &scope, &depth,
                                                  &alpha, &beta, &minimizing, &player);
    EXPECT_EQ(b.cells, before);
    // The minimising node lowers beta to its best score, so the two end equal. Alpha belongs to
    // the maximising nodes below, which raise the same cell and do not restore it; that is why it
    // has moved from its start and ends at or above beta.
    EXPECT_EQ(beta, score);
    EXPECT_GE(alpha, beta);
    EXPECT_GT(alpha, -LANTHOR_SCORE_BOUND);
}

TEST(Operations, AnyNonZeroMaximizingFlagMeansTrue) {
    const test_board start = example_9x9();
    const int32_t size = 9;
    const int32_t four = 4;
    const int32_t scope = 9;
    const int32_t depth = 2;
    const int32_t player = 2;
    // Starts from a fresh copy for each flag and hands the changed bounds back through the
    // references, so a caller can compare the score and both bounds.
    auto run = [&](int32_t flag, int32_t& alpha, int32_t& beta) {
        test_board b = start;
        const int32_t v = __lanthor_ai_MOD_search(b.data(), &size, &four, &four, &scope, &depth,
                                                  &alpha, &beta, &flag, &player);
        EXPECT_EQ(b.cells, start.cells);
        return v;
    };
    int32_t alpha_true = -LANTHOR_SCORE_BOUND;
    int32_t beta_true = LANTHOR_SCORE_BOUND;
    const int32_t as_true = run(1, alpha_true, beta_true);
    for (int32_t flag : {2, 7, -1, int32_min, int32_max}) {
        int32_t alpha = -LANTHOR_SCORE_BOUND;
        int32_t beta = LANTHOR_SCORE_BOUND;
        EXPECT_EQ(run(flag, alpha, beta), as_true) << flag;
        EXPECT_EQ(alpha, alpha_true) << flag;
        EXPECT_EQ(beta, beta_true) << flag;
    }
    int32_t alpha = -LANTHOR_SCORE_BOUND;
    int32_t beta = LANTHOR_SCORE_BOUND;
    // Minimising has to give another score here; otherwise the loop above would also pass for a
    // function that ignored the flag.
    EXPECT_NE(run(0, alpha, beta), as_true);
}

// The arguments are deliberately not const: a compiler may assume a const object keeps its value,
// so a stray write might go unseen. Alpha and beta are left out of the checks because the search
// is meant to change them.
TEST(Operations, ArgumentCellsAreOnlyRead) {
    test_board b = example_9x9();
    int32_t size = 9;
    int32_t x = 4;
    int32_t y = 4;
    int32_t scope = 9;
    int32_t depth = 3;
    int32_t maximizing = 0;
    int32_t player = 1;
    int32_t alpha = -LANTHOR_SCORE_BOUND;
    int32_t beta = LANTHOR_SCORE_BOUND;
    __lanthor_ai_MOD_search(b.data(), &size, &x, &y, &scope, &depth, &alpha, &beta, &maximizing,
                            &player);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(scope, 9);
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(maximizing, 0);
    EXPECT_EQ(player, 1);
}

// What lanthor_root_scores writes, and what get_best_move does with it: on
// each board the best-scored cell is a single one, so get_best_move must
// play it whatever it draws. The sum of the scores catches a wrong or
// misplaced one.
TEST(Extension, RootScoresOnDrawnBoards) {
    struct scored {
        test_board board;
        int32_t x, y, scope, player;
        int32_t count;     // cells weighed
        int32_t best_cell; // -1 when none is weighed
        int64_t sum;
    };
    const test_board corner = board_from_rows(
        {".......", ".......", "..XO...", "...X...", ".......", ".......", "......."}, 1);
    // The counts follow from the 5 x 5 blocks around the stones. In `corner` the three blocks
    // together cover 35 cells, and taking off the three stones leaves 32. The best cell there, 32,
    // is x = 4, y = 4 on the board of 7, extending the X diagonal. The empty and the full board
    // weigh nothing, hence the count 0 and best cell -1.
    const scored cases[] = {
        {example_9x9(), 4, 4, 9, 1, 41, 59, -94208},
        {example_9x9(), 4, 4, 3, 1, 41, 31, -41217},
        {example_9x9(), 4, 4, 3, 2, 41, 32, -46725},
        {board_from_rows({".....", ".....", "..X..", ".....", "....."}, 1), 2, 2, 9, 2, 24, 6,
         -1328},
        {corner, 3, 3, 9, 2, 32, 32, -344756},
        {corner, 3, 3, 5, 1, 32, 32, 449},
        {empty_board(15), 7, 7, 9, 1, 0, -1, 0},
        {board_from_rows({"XOX", "OXO", "OXO"}, 1), 1, 1, 9, 2, 0, -1, 0},
    };
    for (const scored& c : cases) {
        const test_board& b = c.board;
        SCOPED_TRACE(lanthor_test::to_text(b) + "scope " + std::to_string(c.scope) + " player " +
                     std::to_string(c.player));
        // An entry left unwritten keeps 12345. For a cell that should not be weighed this differs
        // from LANTHOR_SCORE_MIN and fails, and for a weighed one it upsets the sum.
        std::vector<int32_t> scores(b.cells.size(), 12345);
        const std::vector<int32_t> before = b.cells;
        EXPECT_EQ(lanthor_root_scores(b.data(), b.size, c.x, c.y, c.scope, c.player, scores.data()),
                  c.count);
        EXPECT_EQ(b.cells, before);
        int64_t sum = 0;
        for (int32_t i = 0; i < b.size * b.size; ++i) {
            const int32_t score = scores[static_cast<std::size_t>(i)];
            // The expected set is worked out from the board, not from the scores. Emptiness is
            // tested separately, because a stone with another stone close by must not be weighed
            // either.
            const bool weighed = b.cells[static_cast<std::size_t>(i)] == LANTHOR_EMPTY_CELL &&
                                 __lanthor_ai_MOD_is_candidate(b.data(), &b.size, &i) == 1;
            EXPECT_EQ(score != LANTHOR_SCORE_MIN, weighed) << "cell " << i;
            if (weighed) {
                EXPECT_LE(std::abs(score), LANTHOR_SCORE_BOUND) << "cell " << i;
                sum += score;
            }
        }
        EXPECT_EQ(sum, c.sum);
        if (c.best_cell < 0) {
            // With nothing weighed there is no single maximum to find, and the move does not come
            // from the scores: an empty board gives its centre and a full one gives -1.
            continue;
        }
        const int32_t best = *std::max_element(scores.begin(), scores.end());
        EXPECT_EQ(std::count(scores.begin(), scores.end(), best), 1);
        EXPECT_EQ(scores[static_cast<std::size_t>(c.best_cell)], best);
        // get_best_move takes a pointer to changeable cells, so the const case is copied first.
        test_board copy = b;
        EXPECT_EQ(get_best_move(copy.data(), b.size, c.x, c.y, c.scope, c.player), c.best_cell);
    }
}

// A 25 x 25 board mostly of the second player's stones, scored for the
// first: its leaves lie far below -LANTHOR_SCORE_BOUND, and so does a search
// from depth 3, but the alternation of the plies keeps every root score
// within the bounds.
TEST(Extension, RootScoresStayWithinTheBoundsWhereLeavesDoNot) {
    test_board b = empty_board(25);
    uint32_t state = 1;
    for (std::size_t i = 0; i < b.cells.size(); ++i) {
        state = state * 1664525U + 1013904223U;
        // The first 22 rows are all 2 and the last three mix 0, 1 and 2. The generator's unsigned
        // arithmetic wraps by definition, so the board is the same on each platform. The value is
        // taken from the upper bits, since the low bits of such a generator repeat quickly.
        b.cells[i] = i < 22 * 25 ? 2 : static_cast<int32_t>((state >> 16U) % 3U);
    }
    const int32_t size = 25;
    const int32_t centre = 12;
    const int32_t scope = 9;
    const int32_t depth = 3;
    const int32_t minimizing = 0;
    const int32_t player = 1;
    int32_t alpha = -LANTHOR_SCORE_BOUND;
    int32_t beta = LANTHOR_SCORE_BOUND;
    // At depth 3 the children are already leaves, so one minimising ply passes a leaf's score
    // straight up. This shows that the position really goes below the bound, without which the
    // check on the root scores would prove little.
    EXPECT_LT(__lanthor_ai_MOD_search(b.data(), &size, &centre, &centre, &scope, &depth, &alpha,
                                      &beta, &minimizing, &player),
              -LANTHOR_SCORE_BOUND);
    std::vector<int32_t> scores(b.cells.size());
    // A count above 0 is required first, since the loop below would pass without testing anything
    // if no cell had been weighed.
    ASSERT_GT(lanthor_root_scores(b.data(), size, centre, centre, scope, player, scores.data()), 0);
    for (int32_t score : scores) {
        // LANTHOR_SCORE_MIN marks a cell that was not weighed; it is not a score, so the bound
        // does not apply to it.
        if (score != LANTHOR_SCORE_MIN) {
            EXPECT_LE(std::abs(score), LANTHOR_SCORE_BOUND);
        }
    }
}

// Sizes get_best_move refuses: -1, and the scores are left as they were.
TEST(Extension, RootScoresRefuseUnplayableSizes) {
    // Both the board and the score array are a single cell, so a size must be refused before
    // either is walked. LANTHOR_MAX_SIZE + 1 is the nearest size above the limit. The answer -1
    // stays distinct from 0, which means a playable board with no candidates.
    const int32_t cell = 0;
    for (int32_t size : {0, -1, -3, LANTHOR_MAX_SIZE + 1, int32_min, int32_max}) {
        int32_t score = 12345;
        EXPECT_EQ(lanthor_root_scores(&cell, size, 0, 0, 9, 1, &score), -1) << size;
        EXPECT_EQ(score, 12345) << size;
    }
}

#if defined(__unix__)
// Opens the built library at run time and looks the names up as plain strings, which fails if one
// is not exported or carries C++ name mangling. RTLD_NOW makes unresolved symbols fail at the load
// instead of at a later call.
TEST(Loading, AllExportedNamesResolveUndecorated) {
    void* library = dlopen(LANTHOR_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"get_best_move", "check_game_end", "__lanthor_ai_MOD_search",
                             "__lanthor_ai_MOD_evaluate_board", "__lanthor_ai_MOD_evaluate_point",
                             "__lanthor_ai_MOD_get_line_five", "__lanthor_ai_MOD_check_line",
                             "__lanthor_ai_MOD_get_line_info", "__lanthor_ai_MOD_is_candidate",
                             "lanthor_root_scores"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    using entry = int32_t (*)(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t);
    void* address = dlsym(library, "get_best_move");
    ASSERT_NE(address, nullptr);
    entry best = nullptr;
    static_assert(sizeof(best) == sizeof(address));
    // dlsym returns an object pointer, and C++ does not promise a direct cast from that to a
    // function pointer. Copying the bytes avoids the cast but needs both pointers to have the same
    // size, which the static_assert confirms.
    std::memcpy(&best, &address, sizeof(best));
    test_board empty = empty_board(15);
    EXPECT_EQ(best(empty.data(), 15, 7, 7, 9, 1), 112);
    // Closing comes after the last call, because `best` points into the library and must not be
    // used once it may be unloaded.
    dlclose(library);
}
#endif

} // namespace
