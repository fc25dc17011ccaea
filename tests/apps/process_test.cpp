// The two programs as real processes: what comes out of their standard
// streams, and their exit codes, for piped input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"

namespace {

using lanthor_test::run_program;
using lanthor_test::run_result;
using lanthor_test::split_lines;
using namespace std::chrono_literals;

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

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(pbrain_process, about_answer_is_the_very_first_line) {
    const run_result run = brain({}, "ABOUT\nEND\n");
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.rfind("name=\"pbrain-lanthor\", version=\"", 0), 0u) << run.out;
    EXPECT_EQ(split_lines(run.out).size(), 1u);
    EXPECT_EQ(run.err, "");
}

TEST(pbrain_process, crlf_session_with_the_nine_by_nine_position) {
    const run_result run = brain({}, "START 9\r\nBOARD\r\n4,4,1\r\n3,3,1\r\n4,5,1\r\n5,4,2\r\n"
                                     "5,5,2\r\n3,5,2\r\nDONE\r\nEND\r\nABOUT\r\n");
    EXPECT_EQ(run.exit_code, 0);
    const auto lines = split_lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "OK");
    EXPECT_TRUE(contains(lines[1], "MESSAGE pbrain-lanthor avoids fouls")) << lines[1];
    EXPECT_EQ(lines[2], "5,6");
    EXPECT_EQ(run.err, "");
}

TEST(pbrain_process, verbose_writes_diagnostics_to_stderr_only) {
    const run_result run = brain({"--verbose"}, "START 9\nBEGIN\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.out, "\n4,4\n")) << run.out;
    EXPECT_TRUE(contains(run.err, "4,4 for player 1 in ")) << run.err;
    EXPECT_TRUE(contains(run.err, ": whole board, scope 100, 0 candidates")) << run.err;
}

TEST(pbrain_process, end_of_input_without_end_and_binary_junk) {
    std::string junk = "START 7\nBEGIN";
    junk += std::string("\0\x01\xff\n", 4);
    junk += std::string(9000, 'x') + "\rTURN 0,0";
    const run_result run = brain({}, junk);
    EXPECT_EQ(run.exit_code, 0);
    const auto lines = split_lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0], "OK");
    EXPECT_EQ(lines[1], "UNKNOWN BEGIN???");
    EXPECT_EQ(lines[2], "ERROR line longer than 4096 bytes ignored");
    EXPECT_TRUE(contains(lines[3], "MESSAGE ")) << lines[3];
    EXPECT_TRUE(contains(lines[4], ",")) << lines[4];
}

TEST(pbrain_process, options) {
    const run_result help = brain({"--help"}, "");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(contains(help.out, "Usage: pbrain-lanthor"));
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--bogus"}, {"--scope"}, {"--scope", "wide"}, {"START"}}) {
        const run_result run = brain(bad, "ABOUT\n");
        EXPECT_EQ(run.exit_code, 2) << bad[0];
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(contains(run.err, "try --help")) << run.err;
    }
    const run_result narrow = brain({"--scope", "3"}, "START 9\nBEGIN\n");
    EXPECT_TRUE(contains(narrow.out, "\n4,4\n")) << narrow.out;
}

TEST(play_process, auto_game_on_a_small_board_ends_with_a_verdict) {
    const run_result run = play({"--auto", "--size", "7"}, "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.out, "Game over after ")) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(play_process, piped_moves_with_bad_lines_get_reasons) {
    const run_result run = play({"--size", "9", "--human", "second"}, "e5\nj1\nfoo\nhint\n0,0\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.out, "1. X (engine) e5 (4,4)"));
    EXPECT_TRUE(contains(run.out, "e5 (4,4) is already taken"));
    EXPECT_TRUE(contains(run.out, "j1 is off the board"));
    EXPECT_TRUE(contains(run.out, "'foo' is neither a move"));
    EXPECT_TRUE(contains(run.out, "Hint: "));
    EXPECT_TRUE(contains(run.out, "2. O (you) a1 (0,0)"));
    EXPECT_TRUE(contains(run.out, "End of input"));
}

TEST(play_process, bad_options_exit_2) {
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--size", "27"},
                                                {"--size", "4"},
                                                {"--size"},
                                                {"--human", "third"},
                                                {"--moves", "0"},
                                                {"--scope", "-1"},
                                                {"--fast"}}) {
        const run_result run = play(bad, "");
        EXPECT_EQ(run.exit_code, 2) << bad[0];
        EXPECT_TRUE(contains(run.err, "try --help")) << run.err;
    }
    const run_result help = play({"--help"}, "");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(contains(help.out, "Usage: lanthor-play"));
}

} // namespace
