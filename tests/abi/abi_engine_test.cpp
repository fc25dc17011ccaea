// The exported functions give what the engine's C++ functions give, on random
// boards. The library's copy of the engine and the one linked here are built
// from the same sources; a difference means the boundary converts an
// argument or a result wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/line_scan.h"
#include "analysis/point_eval.h"
#include "lanthor_f32.h"
#include "lanthor_f32_ops.h"
#include "lanthor_test/board_rows.h"
#include "referee/game_end.h"
#include "search/board_position.h"
#include "search/move_selection.h"
#include "search/tree_search.h"

namespace {

// Draws one density from 0 to 100 for the whole board, then fills cells against it. Density 0
// leaves the board empty and 100 fills it, since rng() % 100 is at most 99, so both extremes can
// turn up among the random boards. A second draw picks player 1 or 2 for a filled cell, with equal
// chance.
std::vector<int32_t> random_cells(std::mt19937& rng, int32_t size) {
    const uint32_t density = static_cast<uint32_t>(rng() % 101);
    std::vector<int32_t> cells(static_cast<std::size_t>(size * size), 0);
    for (int32_t& cell : cells) {
        if (rng() % 100 < density) {
            cell = 1 + static_cast<int32_t>(rng() % 2);
        }
    }
    return cells;
}

// Takes small random boards and calls each exported function beside its engine counterpart at
// every cell, for both players and four line directions. The exported form gets addresses of its
// scalar arguments where the engine gets values, so swapped or misread arguments show as a
// mismatch. The fixed seed gives the same boards on every run, which makes a failure repeatable.
TEST(ExportsMatchEngine, AnalysisAndReferee) {
    std::mt19937 rng(4242);
    for (int n = 0; n < 60; ++n) {
        // Sizes run from 1 to 11, so some boards are too small to hold five in a row.
        const int32_t size = 1 + static_cast<int32_t>(rng() % 11);
        const std::vector<int32_t> cells = random_cells(rng, size);
        const int32_t* board = cells.data();
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                for (int32_t player : {1, 2}) {
                    for (int d = 0; d < 4; ++d) {
                        const int32_t dx = lanthor_test::line_dx[static_cast<std::size_t>(d)];
                        const int32_t dy = lanthor_test::line_dy[static_cast<std::size_t>(d)];
                        const lanthor::line_info want =
                            lanthor::get_line_info(board, size, x, y, dx, dy, player);
                        // The export writes through four pointers while the engine returns a
                        // struct. Starting from -7 makes a result that is never written stand out,
                        // because the old value stays in place and is compared with the engine's.
                        int32_t out[4] = {-7, -7, -7, -7};
                        __lanthor_ai_MOD_get_line_info(board, &size, &x, &y, &dx, &dy, &player,
                                                       &out[0], &out[1], &out[2], &out[3]);
                        ASSERT_EQ(out[0], want.count);
                        ASSERT_EQ(out[1], want.open_ends);
                        ASSERT_EQ(out[2], want.threes);
                        ASSERT_EQ(out[3], want.fours);
                        ASSERT_EQ(
                            __lanthor_ai_MOD_get_line_five(board, &size, &x, &y, &dx, &dy, &player),
                            lanthor::get_line_five(board, size, x, y, dx, dy, player));
                        // Both senses along the line are tried, since the step is a separate
                        // argument from dx and dy.
                        for (int32_t step : {1, -1}) {
                            ASSERT_EQ(__lanthor_ai_MOD_check_line(board, &size, &dx, &dy, &player,
                                                                  &x, &y, &step),
                                      lanthor::check_line(board, size, dx, dy, player, x, y, step));
                        }
                    }
                    ASSERT_EQ(__lanthor_ai_MOD_evaluate_point(board, &size, &x, &y, &player),
                              lanthor::evaluate_point(board, size, x, y, player));
                    for (int32_t scope : {5, 9}) {
                        ASSERT_EQ(
                            __lanthor_ai_MOD_evaluate_board(board, &size, &x, &y, &scope, &player),
                            lanthor::evaluate_board(board, size, x, y, scope, player));
                    }
                    // The exported form has a scope argument between y and player that the
                    // engine's function lacks; 0 is passed here. The engine's result is cast so
                    // that both sides compare as plain integers.
                    ASSERT_EQ(
                        check_game_end(board, size, x, y, 0, player),
                        static_cast<int32_t>(lanthor::check_game_end(board, size, x, y, player)));
                }
                // Cells are numbered row by row: on a board of size 9, x = 5 and y = 6 give 5 + 6
                // * 9 = 59.
                const int32_t i = x + y * size;
                ASSERT_EQ(__lanthor_ai_MOD_is_candidate(board, &size, &i),
                          lanthor::is_candidate(board, size, i));
            }
        }
    }
}

// Runs the exported search and the engine's on the same cells with equal starting bounds, then
// checks the exported move against the engine's ties. The board is compared with its saved copy
// after each exported call, because the next call takes the same cells as input and would
// otherwise start from another position.
TEST(ExportsMatchEngine, SearchAndMoveChoice) {
    std::mt19937 rng(777);
    for (int n = 0; n < 60; ++n) {
        const int32_t size = 1 + static_cast<int32_t>(rng() % 9);
        std::vector<int32_t> cells = random_cells(rng, size);
        const std::vector<int32_t> before = cells;
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        const int32_t y = x;
        const int32_t scope = (n % 2 == 0) ? 5 : 9;
        // Depths 0 to 4 include 4, where the node is already a leaf and is scored without trying
        // moves.
        const int32_t depth = static_cast<int32_t>(rng() % 5);
        const int32_t flag = static_cast<int32_t>(rng() % 3); // 2 also means maximising

        int32_t alpha = -LANTHOR_SCORE_BOUND;
        int32_t beta = LANTHOR_SCORE_BOUND;
        const int32_t got = __lanthor_ai_MOD_search(cells.data(), &size, &x, &y, &scope, &depth,
                                                    &alpha, &beta, &flag, &player);
        ASSERT_EQ(cells, before);
        // The first search changed alpha and beta in place, so the engine needs bounds of its own,
        // opened to the same full range. The final bounds are compared as well as the score, since
        // they are results too.
        int32_t want_alpha = -LANTHOR_SCORE_BOUND;
        int32_t want_beta = LANTHOR_SCORE_BOUND;
        const int32_t want = lanthor::search(cells.data(), size, x, y, scope, depth, want_alpha,
                                             want_beta, flag != 0, player);
        ASSERT_EQ(got, want);
        ASSERT_EQ(alpha, want_alpha);
        ASSERT_EQ(beta, want_beta);

        // The exported move draws its own random number: it must be one of
        // the tied cells the engine lists.
        const lanthor::move_memory memory(cells.data(), cells.data(), size, player);
        // This fills the tie list inside `memory`, so it has to run before the list is read, and
        // `memory` must outlive the pointer taken from it.
        const lanthor::root_scores s =
            lanthor::score_root_moves(cells.data(), size, x, y, scope, player, memory);
        const int32_t* ties = memory.tie_list();
        const int32_t move = get_best_move(cells.data(), size, x, y, scope, player);
        ASSERT_EQ(cells, before);
        if (s.ties > 0) {
            ASSERT_NE(std::find(ties, ties + s.ties, move), ties + s.ties);
        } else {
            // With no tied cell there is no list to look in, so the two calls must agree exactly.
            // This holds only while the choice in that case does not depend on a random draw.
            ASSERT_EQ(move, lanthor::get_best_move(cells.data(), size, x, y, scope, player));
        }
    }
}

// lanthor_root_scores gives what the engine's root_candidate_scores gives,
// and its best-scored cells are the move choice's tie list, in index order.
TEST(ExportsMatchEngine, RootScoresAndTheTieList) {
    std::mt19937 rng(2026);
    for (int n = 0; n < 80; ++n) {
        const int32_t size = 1 + static_cast<int32_t>(rng() % 12);
        std::vector<int32_t> cells = random_cells(rng, size);
        const std::vector<int32_t> before = cells;
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        // Here y is drawn apart from x, so an export that swapped the two would be noticed, which
        // a point on the diagonal cannot show.
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        const int32_t scope = (n % 2 == 0) ? 5 : 9;
        SCOPED_TRACE(testing::Message() << "board " << n << " size " << size);

        // The two arrays start from different values, 12345 and 6789. An entry that neither
        // function wrote would therefore differ in the comparison below instead of matching by
        // accident.
        std::vector<int32_t> got(cells.size(), 12345);
        const int32_t count =
            lanthor_root_scores(cells.data(), size, x, y, scope, player, got.data());
        ASSERT_EQ(cells, before);
        std::vector<int32_t> want(cells.size(), 6789);
        ASSERT_EQ(count, lanthor::root_candidate_scores(cells.data(), size, x, y, scope, player,
                                                        want.data()));
        ASSERT_EQ(got, want);

        const lanthor::move_memory memory(cells.data(), cells.data(), size, player);
        const lanthor::root_scores s =
            lanthor::score_root_moves(cells.data(), size, x, y, scope, player, memory);
        const int32_t* ties = memory.tie_list();
        ASSERT_EQ(count, s.candidates);
        std::vector<int32_t> top;
        // With no candidates there is no best score. Both this guard and the one in the loop
        // condition are needed: without the latter, cells holding the value 0 would be collected,
        // although the tie list must be empty.
        const int32_t best = count > 0 ? *std::max_element(got.begin(), got.end()) : 0;
        for (int32_t i = 0; count > 0 && i < size * size; ++i) {
            if (got[static_cast<std::size_t>(i)] == best) {
                top.push_back(i);
            }
        }
        // Comparing vectors checks order as well as content. `top` was gathered by rising index,
        // so the tie list has to be in index order too.
        ASSERT_EQ(top, std::vector<int32_t>(ties, ties + s.ties));
    }
}

} // namespace
