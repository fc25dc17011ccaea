// The engine against the slow model of oracle.cpp on random boards: sizes 1
// to 12, every fill density, stray cell values, both players, scopes on both
// sides of the window limit and window centres on and just off the board.
// Every board is drawn from a fixed seed, so a failure names its board.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/line_scan.h"
#include "analysis/point_eval.h"
#include "board/constants.h"
#include "lanthor_test/board_rows.h"
#include "oracle.h"
#include "referee/game_end.h"
#include "search/board_position.h"
#include "search/move_selection.h"
#include "search/tree_search.h"

namespace {

// Numbered boards go through the engine and the oracle model, and any difference in result ends
// the test. The first four tests compare plain reads of a board; the referee and the search tests
// also check that the engine hands the cells back as it got them. Where the model needs cells it
// may write to, it runs on a copy, so the engine still starts from the drawn board. Each test
// draws from its own stream number, and the last one has no model to follow: it checks what must
// hold of a move whichever one is picked.
struct random_position {
    int32_t size;
    std::vector<int32_t> cells;
};

// Board number `n` of a stream: its own generator, so each board can be
// rebuilt alone from the number in a failure message.
random_position make_board(uint32_t stream, int n, int32_t max_size, double max_density) {
    // Stream 2, board 5 seeds with 2 * 100003 + 5 = 200011. Two streams share no seed as long as a
    // test draws fewer than 100003 boards.
    std::mt19937 rng(stream * 100003u + static_cast<uint32_t>(n));
    // Size, density, stray share and cells come from one generator in this order, so a draw added
    // or moved here changes the boards of all the tests. With max_size 12 the remainder is 0 to 11
    // and the size 1 to 12; max_size must be at least 1.
    const int32_t size = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(max_size));
    // The standard does not fix how this distribution turns random bits into a double, so the same
    // board number can give another board under another standard library.
    const double density = std::uniform_real_distribution<double>(0.0, max_density)(rng);
    const double stray = (rng() % 4 == 0) ? 0.05 : 0.0;
    return {size, oracle::random_board(rng, size, density, stray)};
}

// The text is made when the trace is set up, before the engine runs, so a failure shows the board
// as drawn even if the call has changed the cells.
std::string describe(const random_position& p, int n) {
    lanthor_test::test_board b{p.size, p.cells};
    return "board " + std::to_string(n) + ":\n" + lanthor_test::to_text(b);
}

// An ASSERT that fails in the test body returns from it, so this line is reached only after all
// the boards have matched. The count is also attached to the running test in the gtest result
// file.
void report(const char* what, int64_t boards) {
    std::printf("[ compared ] %s on %lld random boards\n", what, static_cast<long long>(boards));
    testing::Test::RecordProperty(what, std::to_string(boards));
}

constexpr int analysis_boards = 3000;

TEST(AgainstModel, LineScan) {
    for (int n = 0; n < analysis_boards; ++n) {
        const random_position p = make_board(1, n, 12, 1.0);
        SCOPED_TRACE(describe(p, n));
        const oracle::board_view view{p.cells.data(), p.size};
        // Coordinates run one step past each side, so a board of size 12 is asked about 14 * 14 =
        // 196 points. The two sides must agree on points off the board as well.
        for (int32_t y = -1; y <= p.size; ++y) {
            for (int32_t x = -1; x <= p.size; ++x) {
                for (int d = 0; d < 4; ++d) {
                    const int32_t dx = lanthor_test::line_dx[static_cast<std::size_t>(d)];
                    const int32_t dy = lanthor_test::line_dy[static_cast<std::size_t>(d)];
                    for (int32_t player : {1, 2}) {
                        const lanthor::line_info got =
                            lanthor::get_line_info(p.cells.data(), p.size, x, y, dx, dy, player);
                        const oracle::line_info want =
                            oracle::get_line_info(view, x, y, dx, dy, player);
                        // The fields are compared one by one, so that a failure tells which of
                        // them differs.
                        ASSERT_EQ(got.count, want.count) << x << "," << y << " d" << d;
                        ASSERT_EQ(got.open_ends, want.open_ends) << x << "," << y << " d" << d;
                        ASSERT_EQ(got.threes, want.threes) << x << "," << y << " d" << d;
                        ASSERT_EQ(got.fours, want.fours) << x << "," << y << " d" << d;
                        ASSERT_EQ(
                            lanthor::get_line_five(p.cells.data(), p.size, x, y, dx, dy, player),
                            oracle::get_line_five(view, x, y, dx, dy, player))
                            << x << "," << y << " d" << d;
                        // This call looks one way along the line, so both signs of the step are
                        // tried for each direction.
                        for (int32_t step : {1, -1}) {
                            ASSERT_EQ(lanthor::check_line(p.cells.data(), p.size, dx, dy, player, x,
                                                          y, step),
                                      oracle::check_line(view, dx, dy, player, x, y, step))
                                << x << "," << y << " d" << d << " step " << step;
                        }
                    }
                }
            }
        }
    }
    report("line_scan", analysis_boards);
}

TEST(AgainstModel, PointEvaluation) {
    for (int n = 0; n < analysis_boards; ++n) {
        const random_position p = make_board(2, n, 12, 1.0);
        SCOPED_TRACE(describe(p, n));
        const oracle::board_view view{p.cells.data(), p.size};
        for (int32_t y = -1; y <= p.size; ++y) {
            for (int32_t x = -1; x <= p.size; ++x) {
                for (int32_t player : {1, 2}) {
                    ASSERT_EQ(lanthor::evaluate_point(p.cells.data(), p.size, x, y, player),
                              oracle::evaluate_point(view, x, y, player))
                        << "(" << x << ", " << y << ") player " << player;
                }
            }
        }
    }
    report("evaluate_point", analysis_boards);
}

TEST(AgainstModel, BoardEvaluation) {
    const int32_t scopes[] = {-4, 0, 3, 5, 6, 9, 1000};
    for (int n = 0; n < analysis_boards; ++n) {
        const random_position p = make_board(3, n, 12, 1.0);
        SCOPED_TRACE(describe(p, n));
        const oracle::board_view view{p.cells.data(), p.size};
        // Windows come from a second generator seeded by the board number alone, so changing the
        // draws here leaves the boards as they were.
        std::mt19937 rng(static_cast<uint32_t>(n));
        for (int k = 0; k < 8; ++k) {
            // For size 12 the remainder is 0 to 15 and the centre -2 to 13: up to two cells off
            // the board on either side.
            int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 4)) - 2;
            int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 4)) - 2;
            if (k == 7) {
                // A centre 2^31 away from a line, give or take one: only 32-bit
                // wrapping decides which cells the window holds.
                x = static_cast<int32_t>(static_cast<uint32_t>(x) + 0x80000000u);
                y = (n % 2 == 0) ? static_cast<int32_t>(static_cast<uint32_t>(y) + 0x80000000u) : y;
            }
            // The far centre keeps scope 5, which reads a window around the centre; with a scope
            // that takes in the whole board the wrapped centre would not be put to the test.
            const int32_t scope = (k == 7) ? 5 : scopes[rng() % 7];
            for (int32_t player : {1, 2}) {
                ASSERT_EQ(lanthor::evaluate_board(p.cells.data(), p.size, x, y, scope, player),
                          oracle::evaluate_board(view, x, y, scope, player))
                    << "(" << x << ", " << y << ") scope " << scope << " player " << player;
            }
        }
    }
    report("evaluate_board", analysis_boards);
}

TEST(AgainstModel, CandidateTest) {
    for (int n = 0; n < analysis_boards; ++n) {
        const random_position p = make_board(4, n, 12, 0.3);
        SCOPED_TRACE(describe(p, n));
        const oracle::board_view view{p.cells.data(), p.size};
        // Occupied cells and stray values are asked about too, so the two must give the same
        // answer there and not just on empty cells.
        for (int32_t i = 0; i < p.size * p.size; ++i) {
            ASSERT_EQ(lanthor::is_candidate(p.cells.data(), p.size, i),
                      oracle::is_candidate(view, i))
                << "cell " << i;
        }
    }
    report("is_candidate", analysis_boards);
}

TEST(AgainstModel, Referee) {
    for (int n = 0; n < analysis_boards; ++n) {
        random_position p = make_board(5, n, 12, 1.0);
        SCOPED_TRACE(describe(p, n));
        const std::vector<int32_t> before = p.cells;
        // Each cell is tried as the last move for both players, whatever it holds, so the verdict
        // is also compared where no such move could have been made.
        for (int32_t y = 0; y < p.size; ++y) {
            for (int32_t x = 0; x < p.size; ++x) {
                for (int32_t player : {1, 2}) {
                    // The model's verdict, straight from the rules.
                    const oracle::board_view view{p.cells.data(), p.size};
                    bool five = false;
                    bool longer = false;
                    int32_t threes = 0;
                    int32_t fours = 0;
                    for (int d = 0; d < 4; ++d) {
                        const oracle::line_info l = oracle::get_line_info(
                            view, x, y, lanthor_test::line_dx[static_cast<std::size_t>(d)],
                            lanthor_test::line_dy[static_cast<std::size_t>(d)], player);
                        // All four lines are gathered before the verdict is chosen, because a
                        // later line can outrank an earlier one: six on the row and five on the
                        // column must give the first player 1, not 3.
                        five = five || l.count == 5;
                        longer = longer || l.count > 5;
                        threes += l.threes;
                        fours += l.fours;
                    }
                    int32_t want = 0;
                    if (player == 1) {
                        // The order of the tests is the rule: five, then a longer line, then
                        // threes, then fours. Threes and fours are summed over the lines, so one
                        // three on each of two lines gives 4, and two threes together with two
                        // fours also give 4.
                        want = five ? 1 : longer ? 3 : threes > 1 ? 4 : fours > 1 ? 5 : 0;
                    } else {
                        // For the second player a longer line counts the same as five, and threes
                        // and fours play no part.
                        want = (five || longer) ? 2 : 0;
                    }
                    bool any_empty = false;
                    for (int32_t cell : p.cells) {
                        any_empty = any_empty || cell == 0;
                    }
                    // A full board is -1 only if the move has no verdict of its own; five on a
                    // full board stays 1. Only 0 counts as empty, so a stray value fills its cell.
                    if (want == 0 && !any_empty) {
                        want = -1;
                    }
                    ASSERT_EQ(static_cast<int32_t>(
                                  lanthor::check_game_end(p.cells.data(), p.size, x, y, player)),
                              want)
                        << "(" << x << ", " << y << ") player " << player;
                }
            }
        }
        // One comparison after all the calls is enough to catch a cell left changed by any of
        // them.
        ASSERT_EQ(p.cells, before);
    }
    report("check_game_end", analysis_boards);
}

constexpr int search_boards = 1000;

TEST(AgainstModel, SearchNode) {
    for (int n = 0; n < search_boards; ++n) {
        random_position p = make_board(6, n, 9, 0.9);
        SCOPED_TRACE(describe(p, n));
        std::mt19937 rng(static_cast<uint32_t>(n) + 17u);
        const int32_t depth = static_cast<int32_t>(rng() % 6); // 0 to 5, leaves from 4
        const bool maximizing = rng() % 2 == 0;
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t scope = (rng() % 2 == 0) ? 5 : 9;
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size));
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size));
        // Bounds anywhere, crossed or not: they are the caller's cells.
        std::uniform_int_distribution<int32_t> any_bound(-2500000, 2500000);
        // Every third board starts from the full score range; the others draw both bounds
        // independently, so alpha may lie above beta.
        int32_t alpha = (n % 3 == 0) ? -lanthor::score_bound : any_bound(rng);
        int32_t beta = (n % 3 == 0) ? lanthor::score_bound : any_bound(rng);
        // Each side gets its own pair of bounds, since the values left in them after the call are
        // part of what is compared.
        int32_t model_alpha = alpha;
        int32_t model_beta = beta;
        std::vector<int32_t> model_cells = p.cells;
        oracle::search_counts counts;
        const int32_t want = oracle::search(model_cells.data(), p.size, x, y, scope, depth,
                                            model_alpha, model_beta, maximizing, player, counts);
        const std::vector<int32_t> before = p.cells;
        const int32_t got = lanthor::search(p.cells.data(), p.size, x, y, scope, depth, alpha, beta,
                                            maximizing, player);
        ASSERT_EQ(got, want) << "depth " << depth << " maximizing " << maximizing;
        ASSERT_EQ(alpha, model_alpha);
        ASSERT_EQ(beta, model_beta);
        ASSERT_EQ(p.cells, before);
    }
    report("search", search_boards);
}

TEST(AgainstModel, RootScores) {
    for (int n = 0; n < search_boards; ++n) {
        // Even boards are at most 15 percent full and odd ones may be filled up, so both nearly
        // empty boards and boards with few or no moves left are scored.
        random_position p = make_board(7, n, 12, (n % 2 == 0) ? 0.15 : 1.0);
        SCOPED_TRACE(describe(p, n));
        std::mt19937 rng(static_cast<uint32_t>(n) + 99u);
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t scope = (rng() % 3 == 0) ? 9 : 5;
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size));
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size));
        std::vector<int32_t> model_cells = p.cells;
        const oracle::root_result want =
            oracle::score_root_moves(model_cells.data(), p.size, x, y, scope, player);
        const std::vector<int32_t> before = p.cells;
        // The tie list is read from this object after the scoring, so it has to outlive the call.
        const lanthor::move_memory memory(p.cells.data(), p.cells.data(), p.size, player);
        const lanthor::root_scores got =
            lanthor::score_root_moves(p.cells.data(), p.size, x, y, scope, player, memory);
        ASSERT_EQ(p.cells, before);
        ASSERT_EQ(got.candidates, static_cast<int32_t>(want.candidates.size()));
        // The amount of work must match too: a search that finds the right best score with a
        // different number of evaluations fails here.
        ASSERT_EQ(got.evaluations, want.evaluations);
        ASSERT_EQ(got.best, want.best);
        ASSERT_EQ(got.ties, static_cast<int32_t>(want.ties.size()));
        // The lengths were asserted equal just above; comparing the vectors then also fixes the
        // order of the tied moves.
        ASSERT_EQ(std::vector<int32_t>(memory.tie_list(), memory.tie_list() + got.ties), want.ties);
    }
    report("score_root_moves", search_boards);
}

// The engine takes its random source as a plain function without arguments, so the value to return
// is passed through this variable and must be set before each call.
uint32_t next_m = 0;
float draw_next() {
    // A float holds each integer up to 2^24 exactly and dividing by a power of two loses nothing,
    // so the engine sees exactly next_m / 2^24. The largest value, 16777215, still gives a result
    // below 1.
    return static_cast<float>(next_m) / 16777216.0f;
}

TEST(AgainstModel, BestMove) {
    for (int n = 0; n < search_boards; ++n) {
        random_position p = make_board(8, n, 12, (n % 2 == 0) ? 0.1 : 1.0);
        SCOPED_TRACE(describe(p, n));
        std::mt19937 rng(static_cast<uint32_t>(n) + 5u);
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t scope = (rng() % 3 == 0) ? 9 : 3;
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size));
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size));
        next_m = rng() % 16777216u;
        // Every fifth board forces an end of the random range, where a pick among ties could step
        // outside the list: board 10 draws 0 and board 5 draws 16777215.
        if (n % 5 == 0) {
            next_m = (n % 10 == 0) ? 0u : 16777215u;
        }
        std::vector<int32_t> model_cells = p.cells;
        // The model takes the integer itself while the engine gets it as a fraction from
        // draw_next; both stand for the same draw, so the moves must be equal.
        const int32_t want =
            oracle::best_move(model_cells.data(), p.size, x, y, scope, player, next_m);
        const std::vector<int32_t> before = p.cells;
        ASSERT_EQ(lanthor::get_best_move(p.cells.data(), p.size, x, y, scope, player, draw_next),
                  want)
            << "m " << next_m;
        ASSERT_EQ(p.cells, before);
    }
    report("get_best_move", search_boards);
}

TEST(Property, BestMoveIsAnEmptyCellOrMinusOneOnlyWhenFull) {
    // With the library's own random source.
    constexpr int boards = 300;
    for (int n = 0; n < boards; ++n) {
        random_position p = make_board(9, n, 10, 1.0);
        SCOPED_TRACE(describe(p, n));
        std::mt19937 rng(static_cast<uint32_t>(n));
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t scope = (rng() % 2 == 0) ? 9 : 4;
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 2)) - 1;
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 2)) - 1;
        const std::vector<int32_t> before = p.cells;
        // Without the last argument the draw is not under the test's control, so no single move
        // can be expected and only its properties are checked.
        const int32_t move = lanthor::get_best_move(p.cells.data(), p.size, x, y, scope, player);
        ASSERT_EQ(p.cells, before);
        bool any_empty = false;
        for (int32_t cell : p.cells) {
            any_empty = any_empty || cell == 0;
        }
        if (any_empty) {
            // The range is asserted first because a failed ASSERT leaves the test, which keeps a
            // bad move from being used as an index below.
            ASSERT_GE(move, 0);
            ASSERT_LT(move, p.size * p.size);
            ASSERT_EQ(p.cells[static_cast<std::size_t>(move)], 0);
        } else {
            ASSERT_EQ(move, -1);
        }
    }
    report("get_best_move_property", boards);
}

} // namespace
