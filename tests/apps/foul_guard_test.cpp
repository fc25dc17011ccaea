// The foul guard both host programs use: the engine's root scores rebuilt
// through the exported operations, the first player's move when the
// engine's answer is a foul, and the protocol session that showed the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/foul_guard.h"
#include "lanthor_f32.h"
#include "lanthor_test/board_rows.h"
#include "pbrain/brain.h"

namespace {

using namespace lanthor::apps;
using lanthor_test::board_from_rows;
using lanthor_test::test_board;

uint32_t first_of_ties(uint32_t) {
    return 0;
}

uint32_t last_of_ties(uint32_t count) {
    return count - 1;
}

std::set<int32_t> best_cells(const std::vector<root_score>& scores) {
    std::set<int32_t> best;
    int32_t top = 0;
    for (const root_score& s : scores) {
        if (best.empty() || s.score > top) {
            best = {s.cell};
            top = s.score;
        } else if (s.score == top) {
            best.insert(s.cell);
        }
    }
    return best;
}

// Whatever tie the library draws, its answer is one of the best cells of
// the rebuilt root; a wrong bound, order or depth would show as an answer
// outside them.
TEST(foul_guard_scores, every_engine_answer_is_a_best_cell_of_the_rebuilt_root) {
    for (uint32_t n = 0; n < 60; ++n) {
        std::mt19937 rng(n);
        const int32_t size = 5 + static_cast<int32_t>(rng() % 9);
        test_board board = board_from_rows(size, {});
        const int32_t stones = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(size * 2));
        for (int32_t k = 0; k < stones; ++k) {
            board.cells[rng() % board.cells.size()] = 1 + static_cast<int32_t>(rng() % 2);
        }
        const int32_t player = 1 + static_cast<int32_t>(n % 2);
        const int32_t scope = n % 3 == 0 ? 3 : 100;
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        const std::vector<int32_t> before = board.cells;
        const auto best = best_cells(score_root_moves(board.data(), size, x, y, scope, player));
        ASSERT_EQ(board.cells, before) << "board " << n << " not restored";
        for (int k = 0; k < 6; ++k) {
            const int32_t answer = get_best_move(board.data(), size, x, y, scope, player);
            EXPECT_TRUE(best.count(answer) == 1)
                << "board " << n << ": the engine answered " << answer << "\n"
                << lanthor_test::to_text(board);
        }
    }
}

TEST(foul_guard_scores, the_nine_by_nine_example_has_the_engines_single_answers) {
    test_board board = board_from_rows(9, {});
    for (const auto& [x, y, v] : std::vector<std::array<int32_t, 3>>{
             {4, 4, 1}, {3, 3, 1}, {4, 5, 1}, {5, 4, 2}, {5, 5, 2}, {3, 5, 2}}) {
        board.at(x, y) = v;
    }
    const auto best = [&](int32_t scope, int32_t player) {
        return best_cells(score_root_moves(board.data(), 9, 4, 4, scope, player));
    };
    EXPECT_EQ(score_root_moves(board.data(), 9, 4, 4, 9, 1).size(), 41u);
    EXPECT_EQ(best(9, 1), std::set<int32_t>{59});
    EXPECT_EQ(best(3, 1), std::set<int32_t>{31});
    EXPECT_EQ(best(3, 2), std::set<int32_t>{32});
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

class only_block_is_a_foul : public testing::TestWithParam<foul_block> {};

TEST_P(only_block_is_a_foul, is_never_played_while_another_cell_is_free) {
    const foul_block& c = GetParam();
    test_board board = board_from_rows(15, std::span<const std::string_view>(c.rows));
    const int32_t f = board.mark_index();
    ASSERT_EQ(first_player_foul(board.data(), 15, f), c.foul);
    ASSERT_EQ(check_game_end(board.data(), 15, board.mark_x, board.mark_y, 0, 2),
              LANTHOR_SECOND_PLAYER_WINS)
        << "F must complete the second player's five";
    const std::vector<int32_t> before = board.cells;
    for (int k = 0; k < 4; ++k) {
        const guarded_move move = guarded_best_move(board.data(), 15, board.mark_x, board.mark_y,
                                                    100, 1, foul_policy::avoid);
        ASSERT_EQ(board.cells, before);
        EXPECT_EQ(move.engine_cell == f, c.engine_plays_it) << move.engine_cell;
        EXPECT_NE(move.cell, f);
        ASSERT_TRUE(board.cells[static_cast<std::size_t>(move.cell)] == 0);
        EXPECT_EQ(check_game_end(board.data(), 15, move.cell % 15, move.cell / 15, 0, 1), c.result);
        if (c.engine_plays_it) {
            EXPECT_EQ(move.engine_foul, c.foul);
            EXPECT_TRUE(move.replaced());
            // --pure plays what the engine plays.
            const guarded_move pure = guarded_best_move(board.data(), 15, board.mark_x,
                                                        board.mark_y, 100, 1, foul_policy::pure);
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
        foul_block{"double_four",
                   {"O.............O", "", "", "", "....X..X", ".....X.X", "......XX", "..XOOOO[.]",
                    "", "", "", "", "", "", "O"},
                   LANTHOR_FOUL_DOUBLE_FOUR,
                   true,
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
    const guarded_move move = guarded_best_move(board.data(), 6, 3, 5, 100, 1, foul_policy::avoid);
    EXPECT_TRUE(move.engine_cell == 3 || move.engine_cell == 3 + 5 * 6) << move.engine_cell;
    EXPECT_EQ(move.engine_foul, LANTHOR_FOUL_OVERLINE);
    EXPECT_FALSE(move.replaced());
    EXPECT_EQ(replacement_for_foul(board.data(), 6, 3, 5, 100, first_of_ties), std::nullopt);
}

TEST(foul_guard, the_last_resort_scores_every_empty_cell_that_is_not_a_foul) {
    test_board board =
        board_from_rows(6, std::span<const std::string_view>(every_empty_cell_a_foul));
    board.at(5, 2) = 0; // an O taken away: the one free cell without a foul
    EXPECT_EQ(best_point_without_foul(board.data(), 6, first_of_ties), 5 + 2 * 6);
    // Every root cell judged a foul: nothing to choose from the scores.
    const auto scores = score_root_moves(board.data(), 6, 3, 5, 100, 1);
    EXPECT_EQ(scores.size(), 3u);
    EXPECT_EQ(best_without_foul(
                  scores, [](int32_t) { return true; }, first_of_ties),
              std::nullopt);
}

TEST(foul_guard, ties_without_a_foul_go_to_the_pick_in_index_order) {
    const std::vector<root_score> scores{{3, 5}, {7, 9}, {8, 9}, {10, 9}, {12, 9}, {13, 2}};
    const auto foul_at_8 = [](int32_t cell) { return cell == 8; };
    EXPECT_EQ(best_without_foul(scores, foul_at_8, first_of_ties), 7);
    EXPECT_EQ(best_without_foul(scores, foul_at_8, last_of_ties), 12);
    const auto all_nines_fouls = [](int32_t cell) { return cell >= 7 && cell <= 12; };
    EXPECT_EQ(best_without_foul(scores, all_nines_fouls, last_of_ties), 3);
    EXPECT_EQ(best_without_foul({}, foul_at_8, first_of_ties), std::nullopt);
}

TEST(foul_guard, the_second_player_and_the_pure_policy_are_left_alone) {
    // O to move on the double-three board plus one X stone: the guard has
    // nothing to do with O's answer, whatever cell it is.
    test_board board =
        board_from_rows(15, {"..............O", "", "", "", "", ".......X", ".......X",
                             "..XOOOO[.]", "........X", ".........X", "", "", "", "", "X"});
    const guarded_move move = guarded_best_move(board.data(), 15, 7, 7, 100, 2, foul_policy::avoid);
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
// four; its best cell without a foul is 7,4, scored well above the rest.
TEST(foul_guard_case, brain_foul_20_answers_the_engines_best_legal_cell) {
    const std::string input = case_text("brain-foul-20.txt");
    ASSERT_FALSE(input.empty());
    for (const auto& [policy, answer] :
         {std::pair{foul_policy::avoid, "7,4"}, std::pair{foul_policy::pure, "7,6"}}) {
        lanthor::pbrain::brain_options options;
        options.fouls = policy;
        lanthor::pbrain::session brain(options);
        const auto replies = brain.feed(input);
        ASSERT_EQ(replies.size(), 3u); // OK, the policy notice, the move
        EXPECT_EQ(replies.back(), answer);
        EXPECT_TRUE(brain.ended());
    }
}

} // namespace
