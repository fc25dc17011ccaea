// The foul guard both host programs use: the engine's move drawn from its
// root scores, the first player's move when the engine's choice is a foul,
// and the protocol session that showed the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/foul_guard.h"
#include "lanthor_f32.h"
#include "lanthor_test/board_rows.h"
#include "pbrain/brain.h"

namespace {

using namespace lanthor::apps;
using lanthor_test::board_from_rows;
using lanthor_test::test_board;

constexpr int32_t whole = LANTHOR_WHOLE_SCOPE;

uint32_t first_of_ties(uint32_t) {
    return 0;
}

uint32_t last_of_ties(uint32_t count) {
    return count - 1;
}

// A pick that answers from a script and notes every count it is asked
// about, so that a test can walk every draw the guard can make.
std::vector<uint32_t> script;
std::vector<uint32_t> asked;
uint32_t scripted(uint32_t count) {
    const std::size_t at = asked.size();
    asked.push_back(count);
    return at < script.size() ? script[at] : 0;
}

// Every cell the guard can answer, over every sequence of draws.
template <typename Move>
std::set<int32_t> every_answer(Move move) {
    std::set<int32_t> cells;
    std::vector<std::vector<uint32_t>> open{{}};
    while (!open.empty()) {
        script = open.back();
        open.pop_back();
        asked.clear();
        cells.insert(move());
        if (asked.size() > script.size()) {
            for (uint32_t k = 0; k < asked[script.size()]; ++k) {
                open.push_back(script);
                open.back().push_back(k);
            }
        }
    }
    return cells;
}

// The engine's root scores, read straight: its best-scored cells, and the
// best-scored cells that are no foul for the first player.
struct root_oracle {
    std::vector<int32_t> best;       // index order
    std::set<int32_t> best_legal;    // empty when every candidate is a foul
    int32_t top = LANTHOR_SCORE_MIN; // the best score
};

root_oracle read_scores(const test_board& board, int32_t x, int32_t y, int32_t scope,
                        int32_t player) {
    std::vector<int32_t> scores(board.cells.size());
    lanthor_root_scores(board.data(), board.size, x, y, scope, player, scores.data());
    root_oracle oracle;
    int32_t top_legal = LANTHOR_SCORE_MIN;
    for (int32_t i = 0; i < static_cast<int32_t>(scores.size()); ++i) {
        const int32_t score = scores[static_cast<std::size_t>(i)];
        if (score == LANTHOR_SCORE_MIN) {
            continue;
        }
        if (score > oracle.top) {
            oracle.top = score;
            oracle.best.clear();
        }
        if (score == oracle.top) {
            oracle.best.push_back(i);
        }
        if (first_player_foul(board.data(), board.size, i) != 0) {
            continue;
        }
        if (score > top_legal) {
            top_legal = score;
            oracle.best_legal.clear();
        }
        if (score == top_legal) {
            oracle.best_legal.insert(i);
        }
    }
    return oracle;
}

// Random boards crowded with X stones, so that fouls are common.
test_board random_board(uint32_t n, std::mt19937& rng) {
    const int32_t size = 5 + static_cast<int32_t>(rng() % 9);
    test_board board = board_from_rows(size, {});
    const auto stones = static_cast<int32_t>(rng() % static_cast<uint32_t>(size * size / 2));
    for (int32_t k = 0; k < stones; ++k) {
        board.cells[rng() % board.cells.size()] = rng() % 3 == 0 ? second_player : first_player;
    }
    if (n % 7 == 0) {
        board.cells.assign(board.cells.size(), empty_cell); // the empty board too
    }
    return board;
}

// On random boards, against the scores read straight: the engine's choice
// is one draw among its best-scored cells, k picking the k-th in index order
// (get_best_move's own tie list, which its answers must fall in); the
// guarded first player answers exactly the best-scored cells without a foul.
TEST(foul_guard_scores, every_answer_is_a_best_cell_of_the_engines_root_scores) {
    int32_t boards_with_a_foul_on_top = 0;
    for (uint32_t n = 0; n < 80; ++n) {
        std::mt19937 rng(n);
        test_board board = random_board(n, rng);
        const int32_t size = board.size;
        const int32_t player = n % 2 == 0 ? first_player : second_player;
        const int32_t scope = n % 3 == 0 ? 3 : whole;
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        const std::vector<int32_t> before = board.cells;
        const root_oracle oracle = read_scores(board, x, y, scope, player);
        const auto move = [&](foul_policy policy) {
            return guarded_best_move(board.data(), size, x, y, scope, player, policy, scripted);
        };
        if (oracle.best.empty()) { // the empty board: the engine's centre, no draw
            asked.clear();
            EXPECT_EQ(move(foul_policy::avoid).cell,
                      get_best_move(board.data(), size, x, y, scope, player));
            EXPECT_TRUE(asked.empty());
            continue;
        }
        for (uint32_t k = 0; k < oracle.best.size(); ++k) {
            script = {k};
            asked.clear();
            const guarded_move pure = move(foul_policy::pure);
            ASSERT_EQ(asked, std::vector<uint32_t>{static_cast<uint32_t>(oracle.best.size())});
            EXPECT_EQ(pure.cell, oracle.best[k]) << "board " << n;
            EXPECT_EQ(pure.engine_best.score, oracle.top);
        }
        for (int k = 0; k < 4; ++k) {
            const int32_t answer = get_best_move(board.data(), size, x, y, scope, player);
            EXPECT_TRUE(std::count(oracle.best.begin(), oracle.best.end(), answer) == 1)
                << "board " << n << ": the engine answered " << answer << "\n"
                << lanthor_test::to_text(board);
        }
        if (player == first_player && !oracle.best_legal.empty()) {
            boards_with_a_foul_on_top += oracle.best_legal.count(oracle.best.front()) == 0 ? 1 : 0;
            EXPECT_EQ(every_answer([&] { return move(foul_policy::avoid).cell; }),
                      oracle.best_legal)
                << "board " << n << "\n"
                << lanthor_test::to_text(board);
        }
        ASSERT_EQ(board.cells, before) << "board " << n << " not restored";
    }
    EXPECT_GT(boards_with_a_foul_on_top, 0) << "no board tried the replacement";
}

TEST(foul_guard_scores, the_nine_by_nine_example_has_the_engines_single_answers) {
    test_board board = board_from_rows(9, {});
    for (const auto& [x, y, v] : std::vector<std::array<int32_t, 3>>{
             {4, 4, 1}, {3, 3, 1}, {4, 5, 1}, {5, 4, 2}, {5, 5, 2}, {3, 5, 2}}) {
        board.at(x, y) = v;
    }
    const auto best = [&](int32_t scope, int32_t player) {
        const guarded_move move =
            guarded_best_move(board.data(), 9, 4, 4, scope, player, foul_policy::avoid);
        EXPECT_EQ(move.engine_best.cells, 1);
        return move.cell;
    };
    std::vector<int32_t> scores(81);
    EXPECT_EQ(lanthor_root_scores(board.data(), 9, 4, 4, 9, 1, scores.data()), 41);
    EXPECT_EQ(best(9, 1), 59);
    EXPECT_EQ(best(3, 1), 31);
    EXPECT_EQ(best(3, 2), 32);
}

// The first player (X) to move while the second player (O) has four in a row
// whose only completing cell F is a foul for X.
struct foul_block {
    std::string name;
    std::vector<std::string_view> rows; // a 15 x 15 board, F marked [.]
    int32_t foul;                       // what F would be
    bool engine_plays_it;               // get_best_move answers F
    int32_t result;                     // what the guarded move makes: game on, or a five
};

void PrintTo(const foul_block& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::string_view> double_four_rows{"O.............O",
                                                     "",
                                                     "",
                                                     "",
                                                     "....X..X",
                                                     ".....X.X",
                                                     "......XX",
                                                     "..XOOOO[.]",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "O"};

class only_block_is_a_foul : public testing::TestWithParam<foul_block> {};

TEST_P(only_block_is_a_foul, is_never_played_while_another_cell_is_free) {
    const foul_block& c = GetParam();
    test_board board = board_from_rows(15, std::span<const std::string_view>(c.rows));
    const int32_t f = board.mark_index();
    ASSERT_EQ(first_player_foul(board.data(), 15, f), c.foul);
    ASSERT_EQ(check_game_end(board.data(), 15, board.mark_x, board.mark_y, 0, second_player),
              LANTHOR_SECOND_PLAYER_WINS)
        << "F must complete the second player's five";
    const std::vector<int32_t> before = board.cells;
    for (int k = 0; k < 4; ++k) {
        const guarded_move move = guarded_best_move(board.data(), 15, board.mark_x, board.mark_y,
                                                    whole, first_player, foul_policy::avoid);
        ASSERT_EQ(board.cells, before);
        EXPECT_EQ(move.engine_cell == f, c.engine_plays_it) << move.engine_cell;
        EXPECT_NE(move.cell, f);
        ASSERT_TRUE(board.cells[static_cast<std::size_t>(move.cell)] == 0);
        EXPECT_EQ(check_game_end(board.data(), 15, move.cell % 15, move.cell / 15, 0, first_player),
                  c.result);
        if (c.engine_plays_it) {
            EXPECT_EQ(move.engine_foul, c.foul);
            EXPECT_TRUE(move.replaced());
            // --pure plays what the engine plays.
            const guarded_move pure =
                guarded_best_move(board.data(), 15, board.mark_x, board.mark_y, whole, first_player,
                                  foul_policy::pure);
            EXPECT_EQ(pure.cell, f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    foul_guard, only_block_is_a_foul,
    testing::Values(
        // Two open threes through F: a column and a diagonal.
        foul_block{"double_three",
                   {"..............O", "", "", "", "", ".......X", ".......X", "..XOOOO[.]",
                    "........X", ".........X"},
                   LANTHOR_FOUL_DOUBLE_THREE,
                   true,
                   LANTHOR_GAME_ON},
        // Two fours through F: a column and a diagonal.
        foul_block{"double_four", double_four_rows, LANTHOR_FOUL_DOUBLE_FOUR, true,
                   LANTHOR_GAME_ON},
        // Six in a column through F. The engine's own evaluation already
        // keeps away from this one.
        foul_block{"overline",
                   {"", "", ".......O", ".......X", ".......X", ".......X", "..XOOOO[.]",
                    ".......X", ".......X", ".......O"},
                   LANTHOR_FOUL_OVERLINE,
                   false,
                   LANTHOR_GAME_ON},
        // X has a five of its own to make: that wins before O's does.
        foul_block{"double_three_beside_a_five",
                   {"..............O", "", "..........XXXX.", "", "", ".......X", ".......X",
                    "..XOOOO[.]", "........X", ".........X", "", "", "", "", "OOOO"},
                   LANTHOR_FOUL_DOUBLE_THREE,
                   false,
                   LANTHOR_FIRST_PLAYER_WINS}),
    [](const testing::TestParamInfo<foul_block>& param) { return param.param.name; });

// A 6 x 6 board whose two empty cells would both make six in a row for X.
const std::vector<std::string_view> every_empty_cell_a_foul{"XXX.XX", "OOXOOX", "XOOXOO",
                                                            "OXOOXO", "OOXOOO", "XXX.XX"};

TEST(foul_guard, plays_the_engines_answer_when_every_empty_cell_is_a_foul) {
    test_board board =
        board_from_rows(6, std::span<const std::string_view>(every_empty_cell_a_foul));
    const guarded_move move =
        guarded_best_move(board.data(), 6, 3, 5, whole, first_player, foul_policy::avoid);
    EXPECT_TRUE(move.engine_cell == 3 || move.engine_cell == 3 + 5 * 6) << move.engine_cell;
    EXPECT_EQ(move.engine_foul, LANTHOR_FOUL_OVERLINE);
    EXPECT_EQ(move.source, move_source::engine);
    EXPECT_FALSE(move.replaced());
}

TEST(foul_guard, the_last_resort_scores_every_empty_cell_that_is_not_a_foul) {
    test_board board =
        board_from_rows(6, std::span<const std::string_view>(every_empty_cell_a_foul));
    board.at(5, 2) = 0; // an O taken away: the one free cell without a foul
    EXPECT_EQ(best_point_without_foul(board.data(), 6, first_of_ties), 5 + 2 * 6);
    // Given to the engine as a window of a larger board, the same two foul
    // cells are all its candidates, while the rest of the board is free.
    board = board_from_rows(10, std::span<const std::string_view>(every_empty_cell_a_foul));
    const move_request request{board.data(), 10, {0, 0, 6}, {3, 5}, whole, first_player};
    const guarded_move move = guarded_best_move(request, foul_policy::avoid, first_of_ties);
    EXPECT_TRUE(move.engine_cell == 3 || move.engine_cell == 3 + 5 * 10) << move.engine_cell;
    EXPECT_EQ(move.source, move_source::best_point);
    EXPECT_EQ(move.cell, best_point_without_foul(board.data(), 10, first_of_ties));
    EXPECT_TRUE(move.cell % 10 >= 6 || move.cell / 10 >= 6) << move.cell;
}

TEST(foul_guard, ties_without_a_foul_go_to_the_pick_in_index_order) {
    // At the narrow scope the double four is the engine's only best cell,
    // and two cells without a foul share the next score.
    test_board board = board_from_rows(15, std::span<const std::string_view>(double_four_rows));
    for (const auto& [pick, cell] :
         {std::pair{&first_of_ties, 3 + 3 * 15}, std::pair{&last_of_ties, 7 + 3 * 15}}) {
        const guarded_move move =
            guarded_best_move(board.data(), 15, board.mark_x, board.mark_y, LANTHOR_NARROW_SCOPE, 1,
                              foul_policy::avoid, pick);
        EXPECT_EQ(move.engine_cell, board.mark_index());
        EXPECT_EQ(move.engine_best.cells, 1);
        EXPECT_EQ(move.source, move_source::best_legal);
        EXPECT_EQ(move.played.cells, 2);
        EXPECT_LT(move.played.score, move.engine_best.score);
        EXPECT_EQ(move.cell, cell);
    }
}

// A window's edge can cut an overline down to a five: on the 9 x 9 window
// from 1,3 the X row below is XXX[.]X, a win, on the whole board a foul.
TEST(foul_guard, fouls_are_judged_on_the_whole_board_not_the_window) {
    test_board board = board_from_rows(
        15, {"", "", "", "", "....O", "......O", ".....O", "XXXX[.]X", "...O", "..O..O"});
    const move_request request{board.data(), 15, {1, 3, 9}, {3, 4}, whole, first_player};
    const std::vector<int32_t> before = board.cells;
    const guarded_move move = guarded_best_move(request, foul_policy::avoid);
    EXPECT_EQ(board.cells, before);
    EXPECT_EQ(move.engine_cell, board.mark_index());
    EXPECT_EQ(move.engine_foul, LANTHOR_FOUL_OVERLINE);
    EXPECT_EQ(move.source, move_source::best_legal);
    ASSERT_GE(move.cell, 0);
    const int32_t x = move.cell % 15;
    const int32_t y = move.cell / 15;
    EXPECT_TRUE(x >= 1 && x < 10 && y >= 3 && y < 12) << x << "," << y;
    EXPECT_EQ(board.cells[static_cast<std::size_t>(move.cell)], empty_cell);
    EXPECT_EQ(first_player_foul(board.data(), 15, move.cell), 0);
    // --pure plays the cut overline.
    EXPECT_EQ(guarded_best_move(request, foul_policy::pure).cell, board.mark_index());
}

TEST(foul_guard, the_second_player_and_the_pure_policy_are_left_alone) {
    // O to move on the double-three board plus one X stone: the guard has
    // nothing to do with O's answer, whatever cell it is.
    test_board board =
        board_from_rows(15, {"..............O", "", "", "", "", ".......X", ".......X",
                             "..XOOOO[.]", "........X", ".........X", "", "", "", "", "X"});
    const guarded_move move =
        guarded_best_move(board.data(), 15, 7, 7, whole, second_player, foul_policy::avoid);
    EXPECT_EQ(move.cell, move.engine_cell);
    EXPECT_EQ(move.engine_foul, 0);
}

std::string case_text(const std::string& name) {
    std::ifstream in(std::string(LANTHOR_CASES_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The session a manager sent on 20 x 20: the engine answers 7,6, a double
// four, its one best cell; its best cell without a foul is 7,4, scored well
// above the rest. --verbose says so, with both scores.
TEST(foul_guard_case, brain_foul_20_answers_the_engines_best_legal_cell) {
    const std::string input = case_text("brain-foul-20.txt");
    ASSERT_FALSE(input.empty());
    for (const auto& [policy, answer, log] :
         {std::tuple{foul_policy::avoid, "7,4",
                     ", 177 candidates, best score 12582 (one cell); the engine's 7,6 is a "
                     "double four, played the engine's best cell without a foul, score 7318 "
                     "(one cell)\n"},
          std::tuple{foul_policy::pure, "7,6",
                     ", 177 candidates, best score 12582 (one cell)\n"}}) {
        std::ostringstream verbose;
        lanthor::pbrain::brain_options options;
        options.fouls = policy;
        options.log = &verbose;
        lanthor::pbrain::session brain(options);
        const auto replies = brain.feed(input);
        ASSERT_EQ(replies.size(), 3u); // OK, the policy notice, the move
        EXPECT_EQ(replies.back(), answer);
        EXPECT_TRUE(brain.ended());
        const std::string line = verbose.str();
        EXPECT_EQ(line.rfind("pbrain-lanthor: " + std::string(answer) + " for player 1 in ", 0), 0u)
            << line;
        EXPECT_TRUE(line.size() > std::strlen(log) &&
                    line.compare(line.size() - std::strlen(log), std::string::npos, log) == 0)
            << line;
    }
}

} // namespace
