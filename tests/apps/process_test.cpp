// The two programs as real processes: what comes out of their standard
// streams, and their exit codes, for piped input.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "sgf_table.h"

namespace {

using lanthor_test::run_program;
using lanthor_test::run_result;
using lanthor_test::split_lines;
using namespace std::chrono_literals;

// Puts the program's path in front of the given arguments, since a process expects its own name as
// argv[0], and hands run_program the whole of standard input as one string. There is no dialogue:
// a test cannot wait for an answer before it sends the next line.
run_result brain(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{PBRAIN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, input, 60s);
}

run_result play(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{PLAY_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, input, 60s);
}

// A plain substring test, used where the rest of the text may vary, such as an engine's timing or
// a chosen move.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(pbrain_process, about_answer_is_the_very_first_line) {
    const run_result run = brain({}, "ABOUT\nEND\n");
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_FALSE(run.out.empty());
    // rfind with position 0 can match only at the very start, so this is a prefix test: any banner
    // or log text before the answer would fail it. The version number itself is left open.
    EXPECT_EQ(run.out.rfind("name=\"pbrain-lanthor\", version=\"", 0), 0u) << run.out;
    // A single line in all, so END is obeyed without an answer of its own.
    EXPECT_EQ(split_lines(run.out).size(), 1u);
    EXPECT_EQ(run.err, "");
}

TEST(pbrain_process, crlf_session_with_the_nine_by_nine_position) {
    // The third number on a BOARD line says whose stone it is: 1 for the brain, 2 for the
    // opponent. With three stones each the brain is to move as the first player, the side that has
    // fouls, so the notice is due. ABOUT follows END to show that nothing after END is answered.
    const run_result run = brain({}, "START 9\r\nBOARD\r\n4,4,1\r\n3,3,1\r\n4,5,1\r\n5,4,2\r\n"
                                     "5,5,2\r\n3,5,2\r\nDONE\r\nEND\r\nABOUT\r\n");
    EXPECT_EQ(run.exit_code, 0);
    const auto lines = split_lines(run.out);
    // Must be an ASSERT: the checks below index three lines, and a shorter output would be read
    // past its end.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "OK");
    EXPECT_TRUE(contains(lines[1], "MESSAGE pbrain-lanthor avoids fouls")) << lines[1];
    EXPECT_EQ(lines[2], "5,6");
    EXPECT_EQ(run.err, "");
}

TEST(pbrain_process, verbose_writes_diagnostics_to_stderr_only) {
    const run_result run = brain({"--verbose"}, "START 9\nBEGIN\n");
    EXPECT_EQ(run.exit_code, 0);
    // The newlines on both sides make 4,4 a whole line of its own, after the OK of START. It is
    // the centre of a 9 x 9 board, counted from 0.
    EXPECT_TRUE(contains(run.out, "\n4,4\n")) << run.out;
    EXPECT_TRUE(contains(run.err, "4,4 for player 1 in ")) << run.err;
    // The default scope, the whole board; no scores on the empty board.
    EXPECT_TRUE(contains(run.err, ": whole board, scope ")) << run.err;
    EXPECT_TRUE(contains(run.err, ", 0 candidates\n")) << run.err;
}

TEST(pbrain_process, end_of_input_without_end_and_binary_junk) {
    // BEGIN gets no newline here, so the bytes added next become part of the same command line.
    std::string junk = "START 7\nBEGIN";
    // The length 4 is needed: built from the bare literal, the string would end at its first byte,
    // the NUL. The NUL, \x01 and \xff stick to BEGIN and the newline ends that line, so the answer
    // shows three question marks, one for each byte.
    junk += std::string("\0\x01\xff\n", 4);
    // 9000 characters exceed the limit of 4096 and get one ERROR line. The lone carriage return
    // ends that line, so TURN is still read as a command of its own, and it is answered although
    // neither a newline nor END follows.
    junk += std::string(9000, 'x') + "\rTURN 0,0";
    const run_result run = brain({}, junk);
    EXPECT_EQ(run.exit_code, 0);
    const auto lines = split_lines(run.out);
    // The brain plays second (TURN on an empty board): no fouls notice.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "OK");
    EXPECT_EQ(lines[1], "UNKNOWN BEGIN???");
    EXPECT_EQ(lines[2], "ERROR line longer than 4096 bytes ignored");
    // Which cell the brain picks is left open; a comma is enough to tell a move from an error.
    EXPECT_TRUE(contains(lines[3], ",")) << lines[3];
}

// One table for both programs: what every command line must get.
struct command_case {
    std::string program; // "brain" or "play"
    std::vector<std::string> args;
    int exit_code;
    std::string in_stderr; // empty: no complaint expected
};

// GoogleTest finds this by argument-dependent lookup and shows a failing row as the command line
// typed. The quotes make the bounds of each argument visible.
void PrintTo(const command_case& c, std::ostream* os) {
    *os << c.program;
    for (const std::string& arg : c.args) {
        *os << " '" << arg << "'";
    }
}

class command_lines : public testing::TestWithParam<command_case> {};

TEST_P(command_lines, follow_the_conventions) {
    const command_case& c = GetParam();
    // Each program gets its own word for leaving, so that an accepted command line ends at once
    // instead of playing a game.
    const run_result run = c.program == "brain" ? brain(c.args, "END\n") : play(c.args, "quit\n");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // An empty in_stderr asks for complete silence on standard error; searching for an empty
    // string would succeed on any output and check nothing.
    if (c.in_stderr.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_TRUE(contains(run.err, c.in_stderr)) << run.err;
        EXPECT_TRUE(contains(run.err, "try --help")) << run.err;
        // A refused command line leaves standard output untouched, so whoever reads the pipe never
        // takes a complaint for a protocol answer or a board.
        EXPECT_EQ(run.out, "");
    }
}

// The accepted play row expects 1, not 0, because quit leaves its game unfinished. Sizes 4 and 27
// lie just outside the allowed 5 to 26. The long runs of nines do not fit in 32 bits, or even in
// 64, and must be called too large rather than wrap round to some valid number. In the last row
// the escape character has to come back as a question mark.
INSTANTIATE_TEST_SUITE_P(
    apps, command_lines,
    testing::Values(
        command_case{"brain", {"--scope=3"}, 0, ""},
        command_case{"brain", {"--scope", "3", "--pure", "--verbose"}, 0, ""},
        command_case{"brain", {"--bogus"}, 2, "unknown option '--bogus'"},
        command_case{"brain", {"START"}, 2, "unexpected argument 'START'"},
        command_case{"brain", {"--scope"}, 2, "--scope needs a value"},
        command_case{"brain", {"--scope", "wide"}, 2, "--scope wide is not a number"},
        command_case{"brain", {"--scope=99999999999"}, 2, "--scope 99999999999 is too large"},
        command_case{"brain", {"--scope", "-1"}, 2, "--scope -1 is too small"},
        command_case{"brain", {"--pure=yes"}, 2, "--pure takes no value"},
        command_case{"play", {"--size=9", "--quiet"}, 1, ""},
        command_case{"play", {"--size", "27"}, 2, "--size 27 is too large (at most 26)"},
        command_case{"play", {"--size", "4"}, 2, "--size 4 is too small (at least 5)"},
        command_case{"play", {"--size", "99999999999999999999999"}, 2, "is too large"},
        command_case{"play", {"--size"}, 2, "--size needs a value"},
        command_case{"play", {"--human", "third"}, 2, "--human takes first or second"},
        command_case{"play", {"--moves", "0"}, 2, "--moves 0 is too small"},
        command_case{"play", {"--scope", "-1"}, 2, "too small"},
        command_case{"play", {"--fast"}, 2, "unknown option '--fast'"},
        command_case{"play", {"--auto", "--human", "second"}, 2, "--auto and --human exclude"},
        command_case{"play", {"--load", "x.sgf", "--size", "9"}, 2, "--load and --size exclude"},
        command_case{"play", {"--load", "/nonexistent/x.sgf"}, 2, "cannot open"},
        command_case{"play", {"--quiet=1"}, 2, "--quiet takes no value"},
        command_case{"play", {"\x1b[2J"}, 2, "unexpected argument '?[2J'"}));

TEST(apps_process, help_and_version) {
    // Both programs run while this list is built, before the first check. Their input is empty, so
    // help must not depend on reading anything.
    for (const auto& [run, name] : {std::pair{brain({"--help"}, ""), "pbrain-lanthor"},
                                    std::pair{play({"-h"}, ""), "lanthor-play"}}) {
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_TRUE(contains(run.out, std::string("Usage: ") + name)) << run.out;
        EXPECT_TRUE(contains(run.out, "Exit codes: ")) << run.out;
    }
    const run_result brain_version = brain({"--version"}, "");
    EXPECT_EQ(brain_version.exit_code, 0);
    // Only the leading 1. is fixed, so minor releases pass and a new major version needs a change
    // here and in the check for the other program.
    EXPECT_EQ(brain_version.out.rfind("pbrain-lanthor 1.", 0), 0u) << brain_version.out;
    const run_result play_version = play({"--version"}, "");
    EXPECT_EQ(play_version.exit_code, 0);
    EXPECT_EQ(play_version.out.rfind("lanthor-play 1.", 0), 0u) << play_version.out;
}

TEST(pbrain_process, the_shared_foul_case_gets_a_legal_answer) {
    std::ifstream in(std::string(LANTHOR_CASES_DIR) + "/brain-foul-20.txt");
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same input goes through both policies: 7,4 with the guard and 7,6 without it. The
    // difference shows that the guard changed the move and that --pure really turns it off.
    const run_result guarded = brain({}, input);
    EXPECT_EQ(guarded.exit_code, 0);
    EXPECT_EQ(split_lines(guarded.out).back(), "7,4") << guarded.out;
    const run_result pure = brain({"--pure"}, input);
    EXPECT_EQ(split_lines(pure.out).back(), "7,6") << pure.out;
    EXPECT_TRUE(contains(pure.out, "MESSAGE pbrain-lanthor plays the engine's moves unchanged"));
}

TEST(play_process, exit_codes_say_how_the_game_ended) {
    struct ending {
        std::vector<std::string> args;
        std::string input;
        int exit_code;
    };
    // Code 0 is for a game played to its end. The other three rows stop early in different ways,
    // by the move cap, by quit and by the end of input, and all give 1.
    for (const ending& e : std::vector<ending>{{{"--auto", "--size", "7"}, "", 0},
                                               {{"--auto", "--moves", "3"}, "", 1},
                                               {{"--size", "9"}, "e5\nquit\n", 1},
                                               {{"--size", "9"}, "e5\n", 1}}) {
        const run_result run = play(e.args, e.input);
        EXPECT_EQ(run.exit_code, e.exit_code) << e.args[0] << " " << e.input;
        EXPECT_EQ(run.err, "");
    }
}

TEST(play_process, load_replays_a_saved_game_and_refuses_a_broken_one) {
    const std::string dir = testing::TempDir();
    // The process number keeps two test runs that share a temporary directory from overwriting
    // each other's files.
    const std::string good = dir + "lanthor_process_good_" + std::to_string(::getpid()) + ".sgf";
    const std::string past = dir + "lanthor_process_past_" + std::to_string(::getpid()) + ".sgf";
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the child process opens it.
        std::ofstream(good) << "(;FF[4]GM[4]SZ[9];B[ee];W[ff];B[de])";
        // Five in a row for black at move 9, and a move after it.
        std::ofstream(past) << "(;GM[4]SZ[9];B[aa];W[ai];B[ba];W[bi];B[ca];W[ci];B[da];W[di];B[ea]"
                               ";W[ei])";
    }
    // Three moves are loaded, so O is to move. With the person as O the engine does not reply, and
    // quit finds the game as it was loaded.
    const run_result run = play({"--load", good, "--human", "second", "--quiet"}, "quit\n");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(contains(run.out, "Loaded 3 moves from ")) << run.out;
    // Loaded moves are counted in the announcement, not listed as if they had just been played.
    EXPECT_FALSE(contains(run.out, "1. X"));
    const run_result broken = play({"--load", past}, "");
    EXPECT_EQ(broken.exit_code, 2);
    EXPECT_TRUE(contains(broken.err, "the game ended after move 9, but the record goes on"))
        << broken.err;
    // The checks above are all EXPECTs, so a failed one still gets here and the files are removed.
    std::remove(good.c_str());
    std::remove(past.c_str());
}

// Every record of the shared table through the program's own --load: what
// loads is announced with its count of moves, what is refused stops the
// program with the reason and exit code 2 before any board is drawn.
TEST(play_process, load_follows_the_sgf_table) {
    for (const auto& c : lanthor_test::read_sgf_table()) {
        const run_result run =
            play({"--load", lanthor_test::sgf_table_path(c.file), "--quiet"}, "quit\n");
        if (c.loads) {
            const std::string moves =
                std::to_string(c.moves.size()) + (c.moves.size() == 1 ? " move" : " moves");
            // Any code but 2 will do: quit gives 1 in a game still open, while a record may also
            // hold a finished one.
            EXPECT_NE(run.exit_code, 2) << c.file << ": " << run.err;
            EXPECT_TRUE(contains(run.out, "Loaded " + moves + " from ")) << c.file << run.out;
            EXPECT_EQ(run.err, "") << c.file;
        } else {
            EXPECT_EQ(run.exit_code, 2) << c.file;
            EXPECT_EQ(run.out, "") << c.file;
            // The complaint must open with the program's name and the path as it was given; the
            // reason after them is left open.
            EXPECT_EQ(
                run.err.rfind("lanthor-play: " + lanthor_test::sgf_table_path(c.file) + ": ", 0),
                0u)
                << run.err;
        }
    }
}

TEST(play_process, piped_moves_with_bad_lines_get_reasons) {
    // The engine as X opens on the centre, e5, before any line is read, so the typed e5 is taken.
    // On a 9 x 9 board the columns end at i, which puts j1 outside. None of the refused lines, nor
    // the hint, uses up the turn: 0,0 is still accepted as move 2.
    const run_result run = play({"--size", "9", "--human", "second"}, "e5\nj1\nfoo\nhint\n0,0\n");
    EXPECT_EQ(run.exit_code, 1); // the input ended before the game did
    EXPECT_TRUE(contains(run.out, "1. X (engine) e5 (4,4)"));
    EXPECT_TRUE(contains(run.out, "e5 (4,4) is already taken"));
    EXPECT_TRUE(contains(run.out, "j1 is off the board"));
    EXPECT_TRUE(contains(run.out, "'foo' is neither a move"));
    EXPECT_TRUE(contains(run.out, "Hint: "));
    EXPECT_TRUE(contains(run.out, "2. O (you) a1 (0,0)"));
    EXPECT_TRUE(contains(run.out, "End of input"));
}

} // namespace
