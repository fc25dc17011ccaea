// The terminal game: typed moves, the drawing, and whole games played
// through string streams.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/game_record.h"
#include "lanthor_f32.h"
#include "play/terminal_game.h"

namespace {

using lanthor::apps::game_record;
using lanthor::play::parse_move;
using lanthor::play::play_options;

struct typed_move {
    std::string text;
    int32_t cell; // -1: refused
    std::string error_part;
};

void PrintTo(const typed_move& move, std::ostream* os) {
    *os << "'" << move.text << "'";
}

class typed_moves : public testing::TestWithParam<typed_move> {};

TEST_P(typed_moves, parse_on_a_15_board_with_h8_taken) {
    game_record game(15);
    game.play(7 + 7 * 15);
    const auto move = parse_move(game, GetParam().text);
    if (GetParam().cell < 0) {
        EXPECT_FALSE(move.cell);
        EXPECT_NE(move.error.find(GetParam().error_part), std::string::npos) << move.error;
    } else {
        EXPECT_EQ(move.cell, GetParam().cell);
    }
}

INSTANTIATE_TEST_SUITE_P(
    play, typed_moves,
    testing::Values(typed_move{"a1", 0, ""}, typed_move{"o15", 224, ""},
                    typed_move{"H9", 7 + 8 * 15, ""}, typed_move{"  b2 ", 16, ""},
                    typed_move{"0,0", 0, ""}, typed_move{"14, 0", 14, ""},
                    typed_move{"h8", -1, "taken"}, typed_move{"7,7", -1, "taken"},
                    typed_move{"p1", -1, "off the board"}, typed_move{"a16", -1, "off the board"},
                    typed_move{"15,0", -1, "off the board"}, typed_move{"a0", -1, "neither a move"},
                    typed_move{"h", -1, "neither a move"}, typed_move{"8h", -1, "neither a move"},
                    typed_move{"h8x", -1, "neither"}, typed_move{"-1,3", -1, "neither"},
                    typed_move{"1,2,3", -1, "neither"}, typed_move{"a99999999999", -1, "neither"},
                    typed_move{"", -1, "neither"}));

TEST(play_board, drawing_marks_the_last_move) {
    game_record game(5);
    game.play(0);      // X a1
    game.play(2 + 5);  // O c2
    game.play(4 + 20); // X e5
    EXPECT_EQ(lanthor::play::render_board(game), "    a b c d e\n"
                                                 "  1 X . . . . 1\n"
                                                 "  2 . . O . . 2\n"
                                                 "  3 . . . . . 3\n"
                                                 "  4 . . . . . 4\n"
                                                 "  5 . . . .[X]5\n"
                                                 "    a b c d e\n");
    game.take_back();
    EXPECT_NE(lanthor::play::render_board(game).find("  2 . .[O]. . 2\n"), std::string::npos);
}

std::string play_game(const std::string& input, const play_options& options) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(lanthor::play::run_game(in, out, options), 0);
    return out.str();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(play_game, engine_against_itself_ends_with_a_verdict) {
    for (const int32_t size : {5, 7, 9}) {
        play_options options;
        options.size = size;
        options.auto_play = true;
        const std::string out = play_game("", options);
        EXPECT_TRUE(contains(out, "Game over after ")) << out;
    }
}

TEST(play_game, move_cap_stops_the_game) {
    play_options options;
    options.auto_play = true;
    options.max_moves = 4;
    const std::string out = play_game("", options);
    EXPECT_TRUE(contains(out, "4. O (engine)"));
    EXPECT_FALSE(contains(out, "5. "));
    EXPECT_TRUE(contains(out, "Stopped after 4 moves without a result."));
}

TEST(play_game, bad_input_gets_a_reason_and_a_new_prompt) {
    const std::string out = play_game("h8\nh8\nzz\nq1\n\nundo\nundo\nquit\n", {});
    EXPECT_TRUE(contains(out, "1. X (you) h8 (7,7)"));
    EXPECT_TRUE(contains(out, "2. O (engine) "));
    EXPECT_TRUE(contains(out, "h8 (7,7) is already taken\n"));
    EXPECT_TRUE(contains(out, "'zz' is neither a move"));
    EXPECT_TRUE(contains(out, "q1 is off the board: columns a to o, rows 1 to 15"));
    EXPECT_TRUE(contains(out, "Took back 2 moves."));
    EXPECT_TRUE(contains(out, "Nothing to undo"));
    EXPECT_TRUE(contains(out, "Game left unfinished after 0 moves."));
}

TEST(play_game, end_of_input_ends_the_game_cleanly) {
    play_options options;
    options.human = lanthor::apps::second_player;
    const std::string out = play_game("help\nhint\n", options);
    EXPECT_TRUE(contains(out, "1. X (engine) h8 (7,7)"));
    EXPECT_TRUE(contains(out, "Commands:"));
    EXPECT_TRUE(contains(out, "Hint: the engine would play "));
    EXPECT_TRUE(contains(out, "End of input: game left unfinished after 1 moves."));
}

// The person, as X on a 7 x 7 board, types every cell in index order; the
// taken ones are refused and the next line is tried. Once the lines run out
// every cell is taken, so the referee must have ended the game by then.
TEST(play_game, a_human_game_reaches_the_referee) {
    std::string input;
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            input += std::to_string(x) + "," + std::to_string(y) + "\n";
        }
    }
    play_options options;
    options.size = 7;
    const std::string out = play_game(input, options);
    EXPECT_TRUE(contains(out, "Game over after ")) << out;
}

TEST(play_status, every_code_has_a_sentence) {
    using lanthor::apps::describe_status;
    EXPECT_EQ(describe_status(LANTHOR_FIRST_PLAYER_WINS),
              "five in a row: the first player (X) wins");
    EXPECT_TRUE(contains(describe_status(LANTHOR_FOUL_OVERLINE), "overline"));
    EXPECT_TRUE(contains(describe_status(LANTHOR_FOUL_DOUBLE_THREE), "double three"));
    EXPECT_TRUE(contains(describe_status(LANTHOR_FOUL_DOUBLE_FOUR), "double four"));
    EXPECT_TRUE(contains(describe_status(LANTHOR_BOARD_FULL), "draw"));
}

// A foul is judged on the stone just stored: X closing a double three
// with its last move loses, and the game record reports it.
TEST(play_status, verdict_names_the_first_players_foul) {
    game_record game(9);
    // X: (2,4) (3,4) (4,2) (4,3), then (4,4) makes two open threes.
    // O answers far away.
    for (const int32_t cell : {2 + 36, 0, 3 + 36, 8, 4 + 18, 72, 4 + 27, 80, 4 + 36}) {
        game.play(cell);
    }
    EXPECT_EQ(game.verdict(), LANTHOR_FOUL_DOUBLE_THREE);
}

} // namespace
