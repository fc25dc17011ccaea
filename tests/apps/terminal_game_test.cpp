// The terminal game: typed moves, the drawing, whole games played through
// string streams, and the SGF files it saves and loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "lanthor_cli/text.h"
#include "lanthor_f32.h"
#include "play/referee_marks.h"
#include "play/sgf.h"
#include "play/terminal_game.h"
#include "sgf_table.h"

namespace {

using lanthor::apps::game_record;
using lanthor::play::parse_move;
using lanthor::play::play_options;

// One row of the parser's table. A cell is numbered x + y * size, so on a 15 x 15 board h8, which
// is x 7 and y 7, is 7 + 7 * 15 = 112.
struct typed_move {
    std::string text;
    int32_t cell; // -1: refused
    std::string error_part;
};

// Some rows hold escape sequences, so the text goes through printable before a failure report
// writes it to the terminal.
void PrintTo(const typed_move& move, std::ostream* os) {
    *os << "'" << lanthor::cli::printable(move.text) << "'";
}

class typed_moves : public testing::TestWithParam<typed_move> {};

TEST_P(typed_moves, parse_on_a_15_board_with_h8_taken) {
    game_record game(15);
    // Puts a stone on h8, so that both spellings of that cell, h8 and 7,7, can be refused as
    // taken.
    game.play(7 + 7 * 15);
    const auto move = parse_move(game, GetParam().text);
    if (GetParam().cell < 0) {
        EXPECT_FALSE(move.cell);
        EXPECT_NE(move.error.find(GetParam().error_part), std::string::npos) << move.error;
        // Whatever was typed, the reply holds no control character: a typed
        // escape sequence must not reach the terminal.
        EXPECT_EQ(lanthor::cli::printable(move.error), move.error);
    } else {
        EXPECT_EQ(move.cell, GetParam().cell);
    }
}

// Letters count columns from a and rows start at 1, while the number form starts at 0: o15 is 14 +
// 14 * 15 = 224, and 14,0 is 14. The letter p and row 16 are the first ones off the board. Replies
// repeat the text in lower case with a question mark for each control or non-ASCII byte, so the
// two bytes \xc3\xa9 give two. That last literal is split because the digit 8 would otherwise be
// read as part of the hex escape.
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
    // Every cell is two characters wide, and the brackets take the place of the spaces on either
    // side of the last stone, so the columns stay aligned.
    EXPECT_EQ(lanthor::play::render_board(game), "    a b c d e\n"
                                                 "  1 X . . . . 1\n"
                                                 "  2 . . O . . 2\n"
                                                 "  3 . . . . . 3\n"
                                                 "  4 . . . . . 4\n"
                                                 "  5 . . . .[X]5\n"
                                                 "    a b c d e\n");
    // With X's e5 gone the last move is O's c2, cell 2 + 5 = 7, and the brackets must move there.
    game.take_back();
    EXPECT_NE(lanthor::play::render_board(game).find("  2 . .[O]. . 2\n"), std::string::npos);
}

struct game_run {
    int code;
    std::string out;
};

// Runs a whole game inside the test process. The input is complete from the start, and its end is
// the end of input for the game, so a script without quit still comes to an end.
game_run play_game(const std::string& input, const play_options& options) {
    std::istringstream in(input);
    std::ostringstream out;
    const int code = lanthor::play::run_game(in, out, options);
    return {code, out.str()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The search goes on one character after the last match, not after its end, so overlapping matches
// count too: "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Each drawing has the column letters above and below.
std::size_t boards_in(const std::string& out, int32_t size) {
    // Builds the exact letter line, for size 5 "    a b c d e". The newline added below keeps a
    // wider board's line from matching. Since a drawing has this line twice, the count is halved.
    std::string letters = "   ";
    for (int32_t x = 0; x < size; ++x) {
        letters += ' ';
        letters += static_cast<char>('a' + x);
    }
    return count(out, letters + "\n") / 2;
}

TEST(play_board, drawing_marks_the_five_fouls_hint_and_ranks_without_colour) {
    game_record game(7);
    // X fills cells 7 to 11, the first five of row 2, while O's stones go down column a. The fifth
    // X is the last move, so the five's stars and the last move's brackets meet on e2.
    for (const int32_t cell : {7, 0, 8, 14, 9, 28, 10, 42, 11}) { // X a2 to e2
        game.play(cell);
    }
    lanthor::play::board_marks marks;
    // Each mark has a place of its own in the drawing: 48 is g7, 24 is d4, 40 is f6 with rank 1
    // and 26 is f4 with rank 2. On the five the bracket wins over the star where both want the
    // same space.
    marks.five = {7, 8, 9, 10, 11};
    marks.fouls = {48};
    marks.hint = 24;
    marks.ranked = {40, 26};
    EXPECT_EQ(lanthor::play::render_board(game, marks), "    a b c d e f g\n"
                                                        "  1 O . . . . . . 1\n"
                                                        "  2*X*X*X*X[X]. . 2\n"
                                                        "  3 O . . . . . . 3\n"
                                                        "  4 . . . + . 2 . 4\n"
                                                        "  5 O . . . . . . 5\n"
                                                        "  6 . . . . . 1 . 6\n"
                                                        "  7 O . . . . . ! 7\n"
                                                        "    a b c d e f g\n");
    // The same marks again with colour: the escape codes wrap only the sign in the cell, while
    // stars and brackets stay outside them and unpainted.
    marks.colour = true;
    const std::string painted = lanthor::play::render_board(game, marks);
    EXPECT_TRUE(contains(painted, "*\x1b[1;33mX\x1b[0m[\x1b[1;33mX\x1b[0m]"));
    EXPECT_TRUE(contains(painted, "\x1b[31m!\x1b[0m"));
    EXPECT_TRUE(contains(painted, "\x1b[1;36m+\x1b[0m"));
}

TEST(play_board, winning_lines_and_fouls_as_the_referee_sees_them) {
    game_record game(9);
    // O's six on row 1 (O wins with six); X far away.
    for (const int32_t cell : {80, 0, 78, 1, 76, 2, 62, 4, 60, 5, 58, 3}) {
        game.play(cell);
    }
    ASSERT_EQ(game.verdict(), LANTHOR_SECOND_PLAYER_WINS);
    const auto lines = lanthor::play::winning_lines(game);
    ASSERT_EQ(lines.size(), 1u);
    // The line comes back with all six of its cells in ascending order, not cut down to five.
    EXPECT_EQ(lines[0], (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // Without the stone on cell 3 the row is broken again, and no line may be reported.
    game.take_back();
    EXPECT_TRUE(lanthor::play::winning_lines(game).empty());
    // X at d5 f5 e4 e6 (O far off), X to move: only e5 makes two open
    // threes; no other cell is a foul.
    game_record cross(9);
    // Four stones each, so X is to move. The free centre e5, cell 4 + 36, would join d5 and f5 in
    // the row and e4 and e6 in the column.
    for (const int32_t cell : {3 + 36, 0, 5 + 36, 8, 4 + 27, 72, 4 + 45, 80}) {
        cross.play(cell);
    }
    const auto fouls = lanthor::play::first_player_fouls(cross);
    ASSERT_EQ(fouls.size(), 1u);
    EXPECT_EQ(fouls[0].cell, 4 + 36);
    EXPECT_EQ(fouls[0].foul, LANTHOR_FOUL_DOUBLE_THREE);
}

TEST(play_game, engine_against_itself_ends_with_a_verdict_and_a_board_a_move) {
    for (const int32_t size : {5, 7, 9}) {
        play_options options;
        options.size = size;
        options.auto_play = true;
        const game_run run = play_game("", options);
        EXPECT_EQ(run.code, lanthor::play::exit_finished);
        EXPECT_TRUE(contains(run.out, "Game over after ")) << run.out;
        // The engine plays both sides here, so each move line carries this mark and counting it
        // gives the length of the game.
        const std::size_t moves = count(run.out, " (engine) ");
        EXPECT_EQ(boards_in(run.out, size), moves + 1); // and the empty board
    }
}

TEST(play_game, quiet_prints_the_moves_the_final_board_and_the_verdict_only) {
    play_options options;
    options.size = 9;
    options.auto_play = true;
    options.quiet = true;
    const game_run run = play_game("", options);
    EXPECT_EQ(run.code, lanthor::play::exit_finished);
    EXPECT_EQ(boards_in(run.out, 9), 1u) << run.out;
    // The engine's game may end in some other way than by a five, so the star is asked for only
    // when the verdict names one.
    if (contains(run.out, "five in a row")) {
        EXPECT_TRUE(contains(run.out, "*")) << "the five is marked: " << run.out;
    }
    std::istringstream lines(run.out);
    std::string line;
    std::size_t moves = 0;
    // Stops at the first line that does not begin with the next move number. That line stays in
    // the variable, so moves is the count of unbroken numbered lines.
    while (std::getline(lines, line) && line.rfind(std::to_string(moves + 1) + ". ", 0) == 0) {
        ++moves;
    }
    // X's fifth stone is move 9 at the earliest, so no five can come before it.
    EXPECT_GT(moves, 8u);
    // Then the final board, and the verdict last.
    std::string last;
    // The body runs before the first getline because line already holds the first line after the
    // moves; reading at once would drop it. At the end, last is the final line of the output.
    do {
        last = line;
    } while (std::getline(lines, line));
    EXPECT_EQ(last.rfind("Game over after " + std::to_string(moves) + " moves. ", 0), 0u) << last;
}

TEST(play_game, move_cap_stops_the_game_unfinished) {
    play_options options;
    options.auto_play = true;
    // An even cap lets each side move twice; the fourth move is O's, and a fifth must not be
    // announced.
    options.max_moves = 4;
    const game_run run = play_game("", options);
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
    EXPECT_TRUE(contains(run.out, "4. O (engine)"));
    EXPECT_FALSE(contains(run.out, "5. "));
    EXPECT_TRUE(contains(run.out, "Stopped after 4 moves without a result."));
}

TEST(play_game, bad_input_gets_a_reason_and_the_board_comes_once_a_turn) {
    // The default options give a 15 x 15 board with the person as X. After h8 and the engine's
    // reply three bad lines and an empty one follow. The first undo then takes back both moves,
    // the second finds none, and quit reports 0 moves.
    const game_run run = play_game("h8\nh8\nzz\nq1\n\nundo\nundo\nquit\n", {});
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
    EXPECT_TRUE(contains(run.out, "1. X (you) h8 (7,7)"));
    EXPECT_TRUE(contains(run.out, "2. O (engine) "));
    EXPECT_TRUE(contains(run.out, "h8 (7,7) is already taken\n"));
    EXPECT_TRUE(contains(run.out, "'zz' is neither a move"));
    // q is the 17th letter and the board ends at o, the 15th. The form is that of a move, so the
    // reply names the limits instead of calling it no move at all.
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
    // The person plays O, so the engine's first move, on the centre h8, comes before any line is
    // read. Neither help nor hint adds a move, which is why the closing sentence counts one.
    options.human = LANTHOR_SECOND_PLAYER;
    const game_run run = play_game("help\nhint\n", options);
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
    EXPECT_TRUE(contains(run.out, "1. X (engine) h8 (7,7)"));
    EXPECT_TRUE(contains(run.out, "Commands:"));
    EXPECT_TRUE(contains(run.out, "Hint: the engine would play "));
    EXPECT_TRUE(contains(run.out, "End of input: game left unfinished after 1 move."));
}

// The person, as X on a 7 x 7 board, types every cell in index order; the
// taken ones are refused and the next line is tried. Once the lines run out
// every cell is taken, so the referee must have ended the game by then.
TEST(play_game, a_human_game_reaches_the_referee_and_ends_finished) {
    // Writes all 49 cells in the number form, row by row: 0,0 then 1,0 and so on to 6,6.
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
    // Lines left over after the verdict are still read and get this answer; they change neither
    // the board nor the exit code.
    EXPECT_TRUE(contains(run.out, "The game is over: type undo, new, save or quit."));
}

// X to move with two of its own stones in a column and two on a diagonal
// through h8: h8 would be a double three.
play_options double_three_opening() {
    play_options options;
    const auto cell = [](int32_t x, int32_t y) { return x + y * 15; };
    // X holds h6 and h7 in the column and i9 and j10 on the diagonal, so a stone on h8 makes three
    // in both at once. O's four stones sit in the corners, too far away to close either three.
    // Eight stones leave X to move.
    options.opening = {cell(7, 5), cell(0, 14),  cell(7, 6), cell(14, 0),
                       cell(8, 8), cell(14, 14), cell(9, 9), cell(0, 0)};
    options.opening_name = "the test";
    return options;
}

TEST(play_game, after_a_foul_undo_takes_it_back_and_play_goes_on) {
    // The foul ends the game at move 9, so h9 is refused. After the undo X is to move again, b2
    // becomes the new move 9, and quit leaves that game open.
    const game_run run = play_game("h8\nh9\nundo\nb2\nquit\n", double_three_opening());
    EXPECT_TRUE(contains(run.out, "Loaded 8 moves from the test."));
    EXPECT_TRUE(contains(run.out, "9. X (you) h8 (7,7)"));
    EXPECT_TRUE(contains(run.out, "your h8 (7,7) made a double three, a foul for X."));
    EXPECT_TRUE(contains(run.out, "The game is over: type undo")); // h9 refused
    // One move only: the foul ended the game before the engine could reply. In a running game undo
    // takes back the person's move and the reply.
    EXPECT_TRUE(contains(run.out, "Took back 1 move."));
    EXPECT_TRUE(contains(run.out, "9. X (you) b2 (1,1)"));
    EXPECT_TRUE(contains(run.out, "10. O (engine) "));
    EXPECT_EQ(run.code, lanthor::play::exit_unfinished);
}

TEST(play_game, after_the_end_new_starts_again_and_quit_leaves_finished) {
    // quit after the verdict does not make the game unfinished; the exit code follows the state of
    // the game, not the way out.
    const game_run finished = play_game("h8\nquit\n", double_three_opening());
    EXPECT_EQ(finished.code, lanthor::play::exit_finished);
    // new drops the loaded opening as well: numbering starts at 1 again, and h8 on the empty board
    // is no foul. The exit code is that of the second game, which is still open.
    const game_run again = play_game("h8\nnew\nh8\nquit\n", double_three_opening());
    EXPECT_TRUE(contains(again.out, "New game on a 15x15 board: you play X and move first."));
    EXPECT_TRUE(contains(again.out, "1. X (you) h8 (7,7)"));
    EXPECT_TRUE(contains(again.out, "2. O (engine) "));
    EXPECT_EQ(again.code, lanthor::play::exit_unfinished);
}

TEST(play_game, the_engine_as_x_avoids_the_foul_it_would_choose) {
    // The second player's four on row 8 can only be stopped at h8, a double
    // three for X; the engine would play it.
    play_options options;
    options.human = LANTHOR_SECOND_PLAYER;
    const auto cell = [](int32_t x, int32_t y) { return x + y * 15; };
    // O holds d8 to g8, and X's c8 closes the left end, so h8 is the only stop. X's other four
    // stones are those of the double three. Ten moves are loaded, which makes the engine's move
    // number 11.
    options.opening = {cell(7, 5), cell(3, 7), cell(7, 6), cell(4, 7), cell(8, 8),
                       cell(5, 7), cell(9, 9), cell(6, 7), cell(2, 7), cell(14, 0)};
    options.opening_name = "the test";
    // The guard passes over h8 even though that leaves O's four unstopped, and the output must
    // name the choice it gave up.
    const game_run guarded = play_game("quit\n", options);
    EXPECT_TRUE(contains(guarded.out, "11. X (engine) ")) << guarded.out;
    EXPECT_FALSE(contains(guarded.out, "11. X (engine) h8 ")) << guarded.out;
    EXPECT_TRUE(contains(guarded.out, "not its first choice h8 (7,7), a double three"));
    options.fouls = lanthor::apps::foul_policy::pure;
    // No input is needed: the engine moves first and its foul ends the game at once, so the code
    // is exit_finished even with nothing to read. The newline in the expected text shows that no
    // note about another choice follows the move.
    const game_run pure = play_game("", options);
    EXPECT_TRUE(contains(pure.out, "11. X (engine) h8 (7,7)\n")) << pure.out;
    EXPECT_EQ(pure.code, lanthor::play::exit_finished);
}

// A position to start from, as an SGF main line, and the person's side.
play_options from_record(const std::string& sgf, int32_t human = LANTHOR_FIRST_PLAYER) {
    // 5 and 26 are the smallest and largest board size that the loader accepts, the same limits
    // the program has for --size.
    const auto read = lanthor::play::load_sgf(sgf, 5, 26);
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. The plain check below then leaves before the missing game is
    // used.
    EXPECT_TRUE(read.game) << read.error;
    play_options options;
    options.human = human;
    if (!read.game) {
        return options;
    }
    options.size = read.game->size;
    // Replaying the points through a game_record turns them into cell numbers for this board size,
    // the form in which options.opening takes them.
    game_record game(options.size);
    for (const auto p : read.game->moves) {
        game.play(game.cell_of(p));
    }
    options.opening = game.moves();
    options.opening_name = "the test";
    // The first of tied cells, so that every session plays the same game.
    options.pick = [](uint32_t) { return 0U; };
    return options;
}

// On 9 x 9, X to move: O's four c3 d4 e5 f6 is closed at b2 by X, so only
// g7 blocks it, and O wins there.
const char* o_four = "(;GM[4]SZ[9];B[bb];W[cc];B[ai];W[dd];B[ia];W[ee];B[ii];W[ff])";
// The same with the colours changed: X's four, closed at b2, wins at g7.
const char* x_four = "(;GM[4]SZ[9];B[cc];W[bb];B[dd];W[ai];B[ee];W[ia];B[ff];W[ii])";
// X to move with h8 a double three (see double_three_opening).
const char* x_double_three = "(;GM[4]SZ[15];B[hf];W[ao];B[hg];W[oa];B[ii];W[oo];B[jj];W[aa])";

// X to move: O's four on row 8 can only be stopped at h8, a double three
// for X (see the_engine_as_x_avoids_the_foul_it_would_choose).
const char* x_must_block_at_a_double_three =
    "(;GM[4]SZ[15];B[hf];W[dh];B[hg];W[eh];B[ii];W[fh];B[jj];W[gh];B[ch];W[oa])";

// A scripted session: the options, the lines typed, and parts that the
// output must hold in this order, and parts it must not hold.
struct session {
    // Also the name of the generated test, so it may hold only letters, digits and underscores,
    // and no two sessions may share one.
    std::string name;
    play_options options;
    std::string input;
    // Each part is searched for after the end of the one before it, so the same text may be listed
    // twice to ask for two occurrences.
    std::vector<std::string> in_order;
    std::vector<std::string> absent;
    // The default suits the scripts that quit in mid-game; a session that ends after a verdict has
    // to name its code.
    int code = lanthor::play::exit_unfinished;
};

void PrintTo(const session& c, std::ostream* os) {
    *os << c.name;
}

class play_sessions : public testing::TestWithParam<session> {};

TEST_P(play_sessions, say_and_draw_what_the_player_expects) {
    const game_run run = play_game(GetParam().input, GetParam().options);
    std::size_t at = 0;
    for (const std::string& part : GetParam().in_order) {
        const std::size_t found = run.out.find(part, at);
        // Must stop the test here: with nothing found, the position computed below would be
        // meaningless for the parts that follow.
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: '" << part << "'\n"
                                            << run.out;
        // Moving past the match, not just to its start, keeps one stretch of output from serving
        // two parts.
        at = found + part.size();
    }
    // Unlike the parts in order, these are looked for in the whole output, wherever they might
    // stand.
    for (const std::string& part : GetParam().absent) {
        EXPECT_FALSE(contains(run.out, part)) << "'" << part << "' in\n" << run.out;
    }
    EXPECT_EQ(run.code, GetParam().code);
}

// The first two rows differ in who wins. In o_four X wastes move 9 on a5 and the engine wins on g7
// with move 10, so undo takes two; in x_four the person's g7 is move 9 and ends the game, so undo
// takes one. The rows for new show that size and side may come in either order, that a refused 30
// leaves the game as it was, and that a size left out is kept from the current game.
INSTANTIATE_TEST_SUITE_P(
    play, play_sessions,
    testing::Values(
        session{"the_engines_five_is_marked_and_named_and_undo_takes_two",
                from_record(o_four),
                "a5\nundo\nquit\n",
                {"Loaded 8 moves from the test.", "10. O (engine) g7 (6,6)",
                 "  3 . .*O*. . . . . . 3\n", "  6 . . . . .*O*. . . 6\n",
                 "  7 . . . . . .[O]. . 7\n",
                 "Game over after 10 moves. lanthor wins: five in a row, c3 d4 e5 f6 g7.\n",
                 "Took back 2 moves.", "  6 . . . . .[O]. . . 6\n", "Your move (X): "},
                {"\x1b", "You win"}},
        session{"your_five_is_marked_and_named_and_undo_takes_one",
                from_record(x_four),
                "g7\nundo\nquit\n",
                {"9. X (you) g7 (6,6)", "  5 . . . .*X*. . . . 5\n",
                 "Game over after 9 moves. You win: five in a row, c3 d4 e5 f6 g7.\n",
                 "Took back 1 move.", "Your move (X): "},
                {"10. O (engine)"}},
        session{"a_foul_is_lost_in_the_players_words",
                from_record(x_double_three),
                "h8\nquit\n",
                {"lanthor wins: your h8 (7,7) made a double three, a foul for X.\n"},
                {"*X*"},
                lanthor::play::exit_finished},
        session{"the_engines_five_in_colour",
                [] {
                    // A lambda called on the spot lets the row change one option of a loaded
                    // position while still being a single expression in the table.
                    play_options options = from_record(o_four);
                    options.colour = true;
                    return options;
                }(),
                "a5\nquit\n",
                {"\x1b[1;33mO\x1b[0m*", "[\x1b[1;33mO\x1b[0m]"},
                {},
                lanthor::play::exit_finished},
        session{"fouls_marks_and_lists_the_cells_x_may_not_play",
                from_record(x_double_three),
                "fouls\nquit\n",
                {"  8 . . . . . . . ! . . . . . . . 8\n", "marked !:", "h8 (a double three)"},
                {}},
        session{"show_fouls_marks_them_when_x_is_to_move",
                [] {
                    play_options options = from_record(x_double_three);
                    // Marks the fouls on every ordinary drawing, so the row with the mark on h8
                    // appears although the script never types fouls.
                    options.show_fouls = true;
                    return options;
                }(),
                "quit\n",
                {"  8 . . . . . . . ! . . . . . . . 8\n"},
                {}},
        session{"show_fouls_leaves_them_off_on_os_turns",
                [] {
                    play_options options =
                        from_record(std::string(x_double_three) + ";B[ab]", LANTHOR_SECOND_PLAYER);
                    // The option is on here too, but the drawing at O's turn must hold no mark at
                    // all, because only X can commit a foul.
                    options.show_fouls = true;
                    return options;
                }(),
                "quit\n",
                {"  8 . . . . . . . . . . . . . . . 8\n", "Your move (O): "},
                {"!"}},
        session{"hint_marks_its_cell",
                from_record(o_four),
                "hint\nquit\n",
                {"  7 . . . . . . + . . 7\n", "Hint: the engine would play g7 (6,6), marked +.\n"},
                {}},
        session{"analysis_ranks_the_candidates_with_their_scores",
                from_record(o_four),
                "analysis\nquit\n",
                {"  7 . . . . . . 1 . . 7\n", "Analysis for X: ",
                 " candidates scored by the engine's search; it plays the best one.\n",
                 "   1. g7 (6,6) ", "  10. ", "more candidates.\n"},
                {}},
        session{"analysis_names_the_fouls_among_the_candidates",
                from_record(x_must_block_at_a_double_three),
                "analysis\nquit\n",
                {"Analysis for X: ", ", passing over the fouls.\n", "   1. h8 (7,7) ",
                 "a double three, a foul for X\n"},
                {}},
        session{"analysis_on_an_empty_board_names_the_opening_cell",
                {},
                "analysis\nquit\n",
                {"No candidates: on an empty board the engine opens at the centre, h8.\n"},
                {}},
        session{"new_takes_a_size_and_a_side",
                {},
                "new 9 o\nnew 30\nnew x 7\nquit\n",
                {"New game on a 9x9 board: you play O and move second.\n", "1. X (engine) e5 (4,4)",
                 "Your move (O): ", "new takes a board size from 5 to 26 and x or o, not '30'.\n",
                 "New game on a 7x7 board: you play X and move first.\n"},
                {"2. O (engine)"}},
        session{"new_after_the_end_changes_the_side",
                from_record(o_four),
                "a5\nnew o\nquit\n",
                {"lanthor wins", "New game on a 9x9 board: you play O and move second.\n",
                 "1. X (engine) e5 (4,4)"},
                {}},
        session{"counts_read_as_sentences",
                from_record("(;GM[4]SZ[9];B[ee])", LANTHOR_SECOND_PLAYER),
                "quit\n",
                {"Loaded 1 move from the test.", "Game left unfinished after 1 move.\n"},
                {"1 moves"}}),
    [](const testing::TestParamInfo<session>& param) { return param.param.name; });

class play_files : public testing::Test {
protected:
    // Gives each test a directory of its own, named after the test, so that tests running side by
    // side do not meet. It is emptied first, because an aborted run may have left files behind and
    // saving refuses names that exist.
    play_files()
        : dir(std::filesystem::temp_directory_path() /
              ("lanthor_play_test_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // GoogleTest destroys the fixture after a failed ASSERT as well, so the directory goes away
    // either way.
    ~play_files() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

TEST_F(play_files, save_writes_sgf_that_reads_back_as_the_same_moves) {
    // The ending is in capitals on purpose: it must count as .sgf, and the file must be created
    // under exactly this name.
    const game_run run = play_game("h8\nsave " + path("Game.SGF") + "\nquit\n", {});
    ASSERT_TRUE(contains(run.out, "Saved 2 moves to ")) << run.out;
    std::ifstream in(path("Game.SGF"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("(;FF[4]GM[4]", 0), 0u) << text;
    EXPECT_TRUE(contains(text, "SZ[15]"));
    // SGF writes a point as column letter then row letter, both from a, so h8 with x 7 and y 7
    // becomes hh. The engine's reply follows as W, with its point left open.
    EXPECT_TRUE(contains(text, ";B[hh];W["));
    EXPECT_FALSE(contains(text, "RE[")); // unfinished
    // Reading the text back checks writer and reader against each other: the size, the number of
    // moves and the first point must survive.
    const auto read = lanthor::play::from_sgf(text, 5, 26);
    ASSERT_TRUE(read.game) << read.error;
    EXPECT_EQ(read.game->size, 15);
    ASSERT_EQ(read.game->moves.size(), 2u);
    EXPECT_EQ(read.game->moves[0].x, 7);
    EXPECT_EQ(read.game->moves[0].y, 7);
}

TEST_F(play_files, save_adds_sgf_and_without_a_name_picks_a_new_dated_file) {
    const std::filesystem::path was = std::filesystem::current_path();
    // save without a name writes to the working directory, so the test moves into its own one for
    // the length of the game.
    std::filesystem::current_path(dir);
    const game_run run =
        play_game("save " + path("game2") + "\nsave " + path("game2") + "\nsave\nsave\nquit\n", {});
    // Restored before any check, since a failing ASSERT would otherwise leave the whole test
    // process in a directory that the fixture then removes.
    std::filesystem::current_path(was);
    EXPECT_TRUE(contains(run.out, "Saved 0 moves to " + path("game2.sgf") + ".\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "Could not save to " + path("game2.sgf") +
                                      ": it exists already; choose another name.\n"));
    std::vector<std::string> dated;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lanthor-", 0) == 0) {
            dated.push_back(name);
            EXPECT_TRUE(contains(run.out, "Saved 0 moves to " + name + ".\n")) << run.out;
        }
    }
    // Two bare saves in one session must give two files, the second with a number, and the
    // indexing below relies on there being two.
    ASSERT_EQ(dated.size(), 2u);
    std::sort(dated.begin(), dated.end());
    // lanthor-2026-12-25-2.sgf sorts before lanthor-2026-12-25.sgf.
    EXPECT_EQ(dated[0].size(), std::string("lanthor-YYYY-MM-DD-2.sgf").size()) << dated[0];
    // Removing the six characters of "-2.sgf" and adding ".sgf" again must give the first file's
    // name, so both carry the same date and only the number differs.
    EXPECT_EQ(dated[0].substr(0, dated[0].size() - 6) + ".sgf", dated[1]);
    // The ending was added to the typed name, so no file may exist under the bare one.
    EXPECT_FALSE(std::filesystem::exists(path("game2")));
    // The numbered names keep the guards of a typed one.
    EXPECT_TRUE(contains(lanthor::play::save_numbered_file(path("a\x1b"), "(;)").reason,
                         "control characters"));
}

#ifndef _WIN32
TEST(play_colour, only_on_a_terminal_without_no_color_or_a_dumb_term) {
    // A null value removes the variable, because unset and empty are separate cases in the table
    // below.
    const auto env = [](const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    };
    // Copies the value into a string, since the pointer from getenv may no longer be valid once
    // setenv has changed the variable. An unset variable gives nullopt, so that it can be unset
    // again at the end.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto no_color_was = saved("NO_COLOR");
    const auto term_was = saved("TERM");
    struct colour_case {
        bool terminal;
        const char* no_color;
        const char* term;
        bool wanted;
    };
    // An empty NO_COLOR counts as not given, and a missing TERM does not forbid colour. Each of
    // the three refusals has one cause alone: no terminal, NO_COLOR with a value, or a dumb
    // terminal.
    for (const colour_case& c :
         {colour_case{true, nullptr, "xterm", true}, colour_case{true, "", "xterm-256color", true},
          colour_case{true, nullptr, nullptr, true}, colour_case{false, nullptr, "xterm", false},
          colour_case{true, "1", "xterm", false}, colour_case{true, nullptr, "dumb", false}}) {
        env("NO_COLOR", c.no_color);
        env("TERM", c.term);
        EXPECT_EQ(lanthor::play::colour_wanted(c.terminal), c.wanted)
            << c.terminal << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)")
            << " TERM=" << (c.term ? c.term : "(unset)");
    }
    // The environment belongs to the whole process, so both variables go back to what they were.
    // The loop uses only EXPECTs, so a failed case still gets here.
    env("NO_COLOR", no_color_was ? no_color_was->c_str() : nullptr);
    env("TERM", term_was ? term_was->c_str() : nullptr);
}
#endif

TEST_F(play_files, a_finished_game_records_its_result) {
    game_record game(15);
    // The loop reads a member of a temporary object; binding that member to the range reference
    // keeps the whole temporary alive until the loop ends.
    for (const int32_t cell : double_three_opening().opening) {
        game.play(cell);
    }
    // The ninth stone, X on h8, completes the double three, so the verdict passed on below is a
    // foul and not a running game.
    game.play(7 + 7 * 15);
    const std::string text = lanthor::play::to_sgf(game, game.verdict(), {"you", "lanthor_f32"});
    // SGF calls the first player black and the second white, so X's foul is a win for W; the F
    // stands for a win by forfeit.
    EXPECT_TRUE(contains(text, "RE[W+F]")) << text;
    EXPECT_TRUE(contains(text, "double three"));
}

TEST_F(play_files, save_never_replaces_or_follows_anything) {
    {
        // The inner block closes the stream, so the text is on disk before the first attempt to
        // save over it.
        std::ofstream existing(path("kept.sgf"));
        existing << "precious";
    }
    // The link points at a file that does not exist. A check that follows links would find nothing
    // there, and opening the name for writing could then create the target, so the link itself has
    // to count as existing.
    std::filesystem::create_symlink(path("nowhere.sgf"), path("link.sgf"));
    struct refused {
        std::string name;
        std::string reason;
    };
    // The last row passes every rule about names and fails only when the file is opened, so its
    // reason is the system's own message.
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
    // The target is still missing, so nothing was written through the link.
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
    // Reads through the game's own bounded reader, and the ASSERT below reports a listed file that
    // cannot be read by its reason.
    const auto text = lanthor::play::read_small_file(lanthor_test::sgf_table_path(c.file),
                                                     lanthor::play::max_sgf_bytes, error);
    ASSERT_TRUE(text) << error;
    const auto read = lanthor::play::load_sgf(*text, 5, 26);
    if (!c.loads) {
        EXPECT_FALSE(read.game);
        // The kind of fault is compared, not the wording, so messages can change without touching
        // the manifest.
        EXPECT_EQ(lanthor::play::sgf_fault_name(read.fault), c.fault) << read.error;
        EXPECT_FALSE(read.error.empty());
        // printable leaves the message as it is, which means that no control character from the
        // file got into it.
        EXPECT_EQ(lanthor::cli::printable(read.error), read.error);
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
    // A record without moves has no last stone for the verdict to judge, so its status is given
    // directly as a game still on.
    const int32_t status = game.no_stones() ? LANTHOR_GAME_ON : game.verdict();
    const auto again =
        lanthor::play::load_sgf(lanthor::play::to_sgf(game, status, {"you", "lanthor_f32"}), 5, 26);
    ASSERT_TRUE(again.game) << again.error;
    EXPECT_EQ(again.game->size, c.size);
    // Checked before the loop, which uses the length of the manifest's list to index both.
    ASSERT_EQ(again.game->moves.size(), c.moves.size());
    for (std::size_t k = 0; k < c.moves.size(); ++k) {
        EXPECT_EQ(again.game->moves[k].x, c.moves[k].x);
        EXPECT_EQ(again.game->moves[k].y, c.moves[k].y);
    }
}

// The table is read while the tests are being registered, so each line of the manifest becomes a
// test of its own.
INSTANTIATE_TEST_SUITE_P(play, sgf_table, testing::ValuesIn(lanthor_test::read_sgf_table()),
                         [](const testing::TestParamInfo<lanthor_test::sgf_table_case>& param) {
                             // Test names allow only letters, digits and underscores, so anything
                             // else becomes an underscore: a-b.sgf turns into a_b_sgf. Two files
                             // that differ only in such characters would get the same name, which
                             // GoogleTest does not accept.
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
        // Counts only names ending in .sgf, which leaves out manifest.txt itself.
        files += entry.path().extension() == ".sgf" ? 1U : 0U;
    }
    // Compares numbers, not names. A listed file that is missing already fails
    // loads_as_the_manifest_says, so as long as no file is listed twice, equal counts mean that
    // none was left out.
    EXPECT_EQ(files, lanthor_test::read_sgf_table().size());
}

TEST(play_status, every_code_has_a_sentence) {
    using lanthor::apps::describe_status;
    // The winning sentence is fixed word for word; for the other codes only the telling word has
    // to appear.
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
