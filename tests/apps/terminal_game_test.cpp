// The terminal game: typed moves, the drawing, whole games played through
// string streams, and the SGF files it saves and loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/game_record.h"
#include "common/text.h"
#include "lanthor_f32.h"
#include "play/sgf.h"
#include "play/terminal_game.h"
#include "sgf_table.h"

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
    *os << "'" << lanthor::apps::printable(move.text) << "'";
}

class typed_moves : public testing::TestWithParam<typed_move> {};

TEST_P(typed_moves, parse_on_a_15_board_with_h8_taken) {
    game_record game(15);
    game.play(7 + 7 * 15);
    const auto move = parse_move(game, GetParam().text);
    if (GetParam().cell < 0) {
        EXPECT_FALSE(move.cell);
        EXPECT_NE(move.error.find(GetParam().error_part), std::string::npos) << move.error;
        // Whatever was typed, the reply holds no control character: a typed
        // escape sequence must not reach the terminal.
        EXPECT_EQ(lanthor::apps::printable(move.error), move.error);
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
                    typed_move{"", -1, "neither"}, typed_move{"\x1b[2J\x07h8", -1, "'?[2j?h8'"},
                    typed_move{"h\xc3\xa9"
                               "8",
                               -1, "'h??8'"}));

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

struct game_run {
    int code;
    std::string out;
};

game_run play_game(const std::string& input, const play_options& options) {
    std::istringstream in(input);
    std::ostringstream out;
    const int code = lanthor::play::run_game(in, out, options);
    return {code, out.str()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Each drawing has the column letters above and below.
std::size_t boards_in(const std::string& out, int32_t size) {
    std::string letters = "   ";
    for (int32_t x = 0; x < size; ++x) {
        letters += ' ';
        letters += static_cast<char>('a' + x);
    }
    return count(out, letters + "\n") / 2;
}

TEST(play_game, engine_against_itself_ends_with_a_verdict_and_a_board_a_move) {
    for (const int32_t size : {5, 7, 9}) {
        play_options options;
        options.size = size;
        options.auto_play = true;
        const game_run run = play_game("", options);
        EXPECT_EQ(run.code, lanthor::play::exit_finished);
        EXPECT_TRUE(contains(run.out, "Game over after ")) << run.out;
        const std::size_t moves = count(run.out, " (engine) ");
        EXPECT_EQ(boards_in(run.out, size), moves + 1); // and the empty board
    }
}

TEST(play_game, quiet_prints_the_moves_and_the_verdict_only) {
    play_options options;
    options.size = 9;
    options.auto_play = true;
    options.quiet = true;
    const game_run run = play_game("", options);
    EXPECT_EQ(run.code, lanthor::play::exit_finished);
    std::istringstream lines(run.out);
    std::string line;
    std::size_t moves = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("Game over after ", 0) == 0) {
            EXPECT_FALSE(std::getline(lines, line)) << "after the verdict: " << line;
            break;
        }
        ++moves;
        EXPECT_EQ(line.rfind(std::to_string(moves) + ". ", 0), 0u) << line;
    }
    EXPECT_GT(moves, 8u);
}

TEST(play_game, move_cap_stops_the_game_unfinished) {
    play_options options;
    options.auto_play = true;
    options.max_moves = 4;
    const game_run run = play_game("", options);
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
    EXPECT_TRUE(contains(run.out, "4. O (engine)"));
    EXPECT_FALSE(contains(run.out, "5. "));
    EXPECT_TRUE(contains(run.out, "Stopped after 4 moves without a result."));
}

TEST(play_game, bad_input_gets_a_reason_and_the_board_comes_once_a_turn) {
    const game_run run = play_game("h8\nh8\nzz\nq1\n\nundo\nundo\nquit\n", {});
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
    EXPECT_TRUE(contains(run.out, "1. X (you) h8 (7,7)"));
    EXPECT_TRUE(contains(run.out, "2. O (engine) "));
    EXPECT_TRUE(contains(run.out, "h8 (7,7) is already taken\n"));
    EXPECT_TRUE(contains(run.out, "'zz' is neither a move"));
    EXPECT_TRUE(contains(run.out, "q1 is off the board: columns a to o, rows 1 to 15"));
    EXPECT_TRUE(contains(run.out, "Took back 2 moves."));
    EXPECT_TRUE(contains(run.out, "Nothing to undo"));
    EXPECT_TRUE(contains(run.out, "Game left unfinished after 0 moves."));
    // The empty board, the board after the engine's reply, the board after
    // the undo; refused lines draw nothing.
    EXPECT_EQ(boards_in(run.out, 15), 3u);
}

TEST(play_game, end_of_input_ends_the_game_unfinished) {
    play_options options;
    options.human = lanthor::apps::second_player;
    const game_run run = play_game("help\nhint\n", options);
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
    EXPECT_TRUE(contains(run.out, "1. X (engine) h8 (7,7)"));
    EXPECT_TRUE(contains(run.out, "Commands:"));
    EXPECT_TRUE(contains(run.out, "Hint: the engine would play "));
    EXPECT_TRUE(contains(run.out, "End of input: game left unfinished after 1 moves."));
}

// The person, as X on a 7 x 7 board, types every cell in index order; the
// taken ones are refused and the next line is tried. Once the lines run out
// every cell is taken, so the referee must have ended the game by then.
TEST(play_game, a_human_game_reaches_the_referee_and_ends_finished) {
    std::string input;
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            input += std::to_string(x) + "," + std::to_string(y) + "\n";
        }
    }
    play_options options;
    options.size = 7;
    const game_run run = play_game(input, options);
    EXPECT_EQ(run.code, lanthor::play::exit_finished);
    EXPECT_TRUE(contains(run.out, "Game over after ")) << run.out;
    EXPECT_TRUE(contains(run.out, "The game is over: type undo, new, save FILE or quit."));
}

// X to move with two of its own stones in a column and two on a diagonal
// through h8: h8 would be a double three.
play_options double_three_opening() {
    play_options options;
    const auto cell = [](int32_t x, int32_t y) { return x + y * 15; };
    options.opening = {cell(7, 5), cell(0, 14),  cell(7, 6), cell(14, 0),
                       cell(8, 8), cell(14, 14), cell(9, 9), cell(0, 0)};
    options.opening_name = "the test";
    return options;
}

TEST(play_game, after_a_foul_undo_takes_it_back_and_play_goes_on) {
    const game_run run = play_game("h8\nh9\nundo\nb2\nquit\n", double_three_opening());
    EXPECT_TRUE(contains(run.out, "Loaded 8 moves from the test."));
    EXPECT_TRUE(contains(run.out, "9. X (you) h8 (7,7)"));
    EXPECT_TRUE(contains(run.out, "made a double three, a foul"));
    EXPECT_TRUE(contains(run.out, "The game is over: type undo")); // h9 refused
    EXPECT_TRUE(contains(run.out, "Took back 1 move."));
    EXPECT_TRUE(contains(run.out, "9. X (you) b2 (1,1)"));
    EXPECT_TRUE(contains(run.out, "10. O (engine) "));
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
}

TEST(play_game, after_the_end_new_starts_again_and_quit_leaves_finished) {
    const game_run finished = play_game("h8\nquit\n", double_three_opening());
    EXPECT_EQ(finished.code, lanthor::play::exit_finished);
    const game_run again = play_game("h8\nnew\nh8\nquit\n", double_three_opening());
    EXPECT_TRUE(contains(again.out, "New game on a 15x15 board."));
    EXPECT_TRUE(contains(again.out, "1. X (you) h8 (7,7)"));
    EXPECT_TRUE(contains(again.out, "2. O (engine) "));
    EXPECT_EQ(again.code, lanthor::play::exit_unfinished);
}

TEST(play_game, the_engine_as_x_avoids_the_foul_it_would_choose) {
    // The second player's four on row 8 can only be stopped at h8, a double
    // three for X; the engine would play it.
    play_options options;
    options.human = lanthor::apps::second_player;
    const auto cell = [](int32_t x, int32_t y) { return x + y * 15; };
    options.opening = {cell(7, 5), cell(3, 7), cell(7, 6), cell(4, 7), cell(8, 8),
                       cell(5, 7), cell(9, 9), cell(6, 7), cell(2, 7), cell(14, 0)};
    options.opening_name = "the test";
    const game_run guarded = play_game("quit\n", options);
    EXPECT_TRUE(contains(guarded.out, "11. X (engine) ")) << guarded.out;
    EXPECT_FALSE(contains(guarded.out, "11. X (engine) h8 ")) << guarded.out;
    EXPECT_TRUE(contains(guarded.out, "not its first choice h8 (7,7), a double three"));
    options.fouls = lanthor::apps::foul_policy::pure;
    const game_run pure = play_game("", options);
    EXPECT_TRUE(contains(pure.out, "11. X (engine) h8 (7,7)\n")) << pure.out;
    EXPECT_EQ(pure.code, lanthor::play::exit_finished);
}

class play_files : public testing::Test {
protected:
    play_files()
        : dir(std::filesystem::temp_directory_path() /
              ("lanthor_play_test_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~play_files() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

TEST_F(play_files, save_writes_sgf_that_reads_back_as_the_same_moves) {
    const game_run run = play_game("h8\nsave " + path("Game.SGF") + "\nquit\n", {});
    ASSERT_TRUE(contains(run.out, "Saved 2 moves to ")) << run.out;
    std::ifstream in(path("Game.SGF"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("(;FF[4]GM[4]", 0), 0u) << text;
    EXPECT_TRUE(contains(text, "SZ[15]"));
    EXPECT_TRUE(contains(text, ";B[hh];W["));
    EXPECT_FALSE(contains(text, "RE[")); // unfinished
    const auto read = lanthor::play::from_sgf(text, 5, 26);
    ASSERT_TRUE(read.game) << read.error;
    EXPECT_EQ(read.game->size, 15);
    ASSERT_EQ(read.game->moves.size(), 2u);
    EXPECT_EQ(read.game->moves[0].x, 7);
    EXPECT_EQ(read.game->moves[0].y, 7);
}

TEST_F(play_files, a_finished_game_records_its_result) {
    game_record game(15);
    for (const int32_t cell : double_three_opening().opening) {
        game.play(cell);
    }
    game.play(7 + 7 * 15);
    const std::string text = lanthor::play::to_sgf(game, game.verdict(), {"you", "lanthor_f32"});
    EXPECT_TRUE(contains(text, "RE[W+F]")) << text;
    EXPECT_TRUE(contains(text, "double three"));
}

TEST_F(play_files, save_never_replaces_or_follows_anything) {
    {
        std::ofstream existing(path("kept.sgf"));
        existing << "precious";
    }
    std::filesystem::create_symlink(path("nowhere.sgf"), path("link.sgf"));
    struct refused {
        std::string name;
        std::string reason;
    };
    for (const refused& r : std::vector<refused>{{path("kept.sgf"), "exists already"},
                                                 {path("link.sgf"), "exists already"},
                                                 {path("game.txt"), "must end in .sgf"},
                                                 {path("a\x1b[0m.sgf"), "control characters"},
                                                 {"", "needs a file name"},
                                                 {path("no/such/dir.sgf"), "No such file"}}) {
        EXPECT_TRUE(contains(lanthor::play::save_new_file(r.name, "(;)"), r.reason)) << r.name;
    }
    std::ifstream in(path("kept.sgf"));
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "precious");
    EXPECT_FALSE(std::filesystem::exists(path("nowhere.sgf")));
    // The echo of a refused name shows no raw control character either.
    const game_run run = play_game("save " + path("b\x1b[0m.sgf") + "\nquit\n", {});
    EXPECT_TRUE(contains(run.out, "b?[0m.sgf: a file name must not hold control characters"));
}

// The shared table of records: each file loads as the manifest says, or is
// refused for the fault it names; what loads, written back by the game and
// read again, gives the same moves.
class sgf_table : public testing::TestWithParam<lanthor_test::sgf_table_case> {};

TEST_P(sgf_table, loads_as_the_manifest_says) {
    const auto& c = GetParam();
    std::string error;
    const auto text = lanthor::play::read_small_file(lanthor_test::sgf_table_path(c.file),
                                                     lanthor::play::max_sgf_bytes, error);
    ASSERT_TRUE(text) << error;
    const auto read = lanthor::play::load_sgf(*text, 5, 26);
    if (!c.loads) {
        EXPECT_FALSE(read.game);
        EXPECT_EQ(lanthor::play::sgf_fault_name(read.fault), c.fault) << read.error;
        EXPECT_FALSE(read.error.empty());
        EXPECT_EQ(lanthor::apps::printable(read.error), read.error);
        return;
    }
    ASSERT_TRUE(read.game) << read.error;
    EXPECT_EQ(read.fault, lanthor::play::sgf_fault::none);
    EXPECT_EQ(read.game->size, c.size);
    std::vector<lanthor_test::sgf_point> moves;
    game_record game(read.game->size);
    for (const auto p : read.game->moves) {
        moves.push_back({p.x, p.y});
        game.play(game.cell_of(p));
    }
    EXPECT_EQ(moves, c.moves);
    const int32_t status = game.no_stones() ? LANTHOR_GAME_ON : game.verdict();
    const auto again =
        lanthor::play::load_sgf(lanthor::play::to_sgf(game, status, {"you", "lanthor_f32"}), 5, 26);
    ASSERT_TRUE(again.game) << again.error;
    EXPECT_EQ(again.game->size, c.size);
    ASSERT_EQ(again.game->moves.size(), c.moves.size());
    for (std::size_t k = 0; k < c.moves.size(); ++k) {
        EXPECT_EQ(again.game->moves[k].x, c.moves[k].x);
        EXPECT_EQ(again.game->moves[k].y, c.moves[k].y);
    }
}

INSTANTIATE_TEST_SUITE_P(play, sgf_table, testing::ValuesIn(lanthor_test::read_sgf_table()),
                         [](const testing::TestParamInfo<lanthor_test::sgf_table_case>& param) {
                             std::string name;
                             for (const char ch : param.param.file) {
                                 const bool word = (ch >= 'a' && ch <= 'z') ||
                                                   (ch >= 'A' && ch <= 'Z') ||
                                                   (ch >= '0' && ch <= '9');
                                 name += word ? ch : '_';
                             }
                             return name;
                         });

TEST(sgf_table, every_file_is_in_the_manifest) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LANTHOR_SGF_DIR)) {
        files += entry.path().extension() == ".sgf" ? 1U : 0U;
    }
    EXPECT_EQ(files, lanthor_test::read_sgf_table().size());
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
