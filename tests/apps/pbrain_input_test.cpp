// The byte level of the brain: line ends, the length cap, and the number
// rules the commands rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pbrain/brain.h"
#include "pbrain/command_parser.h"
#include "pbrain/commands.h"
#include "pbrain/line_reader.h"

namespace {

using namespace lanthor::pbrain;

// One input, given as the successive reads it arrives in, with the lines it must give. The name
// also becomes the test's name, so it must be unique and use only letters, digits and underscores.
struct reader_case {
    std::string name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines; // "!" prefix: flagged overlong
};

// One reader takes all the chunks, so a line or a CRLF pair cut between two reads relies on what
// the reader remembers from the previous feed.
std::vector<std::string> read_all(const std::vector<std::string>& chunks) {
    line_reader reader;
    std::vector<input_line> lines;
    for (const std::string& chunk : chunks) {
        reader.feed(chunk, lines);
    }
    // Text left without a line end comes out only here: "AB" then "C" gives "ABC". With no text
    // pending, finish must give nothing, or the "nothing" case would gain an empty line.
    if (auto last = reader.finish()) {
        lines.push_back(*last);
    }
    std::vector<std::string> shown;
    for (const input_line& line : lines) {
        shown.push_back((line.overlong ? "!" : "") + line.text);
    }
    return shown;
}

void PrintTo(const reader_case& c, std::ostream* os) {
    *os << c.name;
}

class reader : public testing::TestWithParam<reader_case> {};

TEST_P(reader, splits_lines) {
    EXPECT_EQ(read_all(GetParam().chunks), GetParam().lines);
}

// Puts a read boundary after every byte, including between CR and LF and in the middle of an
// overlong line. The expected lines stay the same because chunking must not affect the result.
TEST_P(reader, byte_by_byte_gives_the_same_lines) {
    std::vector<std::string> bytes;
    for (const std::string& chunk : GetParam().chunks) {
        for (const char c : chunk) {
            bytes.emplace_back(1, c);
        }
    }
    EXPECT_EQ(read_all(bytes), GetParam().lines);
}

// Exactly at the cap, so the line end does not count towards it. One more byte flags the line, and
// its text stays cut to these bytes.
const std::string long_text(max_line_bytes, 'a');

// In "\n\r\n\r\rA\n" the ends are LF, CRLF, CR and CR, which makes four empty lines before "A". A
// CR followed by LF is one end, while two CRs are two.
INSTANTIATE_TEST_SUITE_P(
    pbrain, reader,
    testing::Values(reader_case{"lf", {"A\nB\n"}, {"A", "B"}},
                    reader_case{"crlf", {"A\r\nB\r\n"}, {"A", "B"}},
                    reader_case{"cr", {"A\rB\r"}, {"A", "B"}},
                    reader_case{"mixed", {"A\r\nB\nC\rD"}, {"A", "B", "C", "D"}},
                    reader_case{"crlf_split_between_reads", {"A\r", "\nB\r", "\n"}, {"A", "B"}},
                    reader_case{"empty_lines_kept", {"\n\r\n\r\rA\n"}, {"", "", "", "", "A"}},
                    reader_case{"no_terminator_at_the_end", {"AB", "C"}, {"ABC"}},
                    reader_case{"nothing", {""}, {}},
                    reader_case{"at_the_cap", {long_text + "\nB\n"}, {long_text, "B"}},
                    reader_case{
                        "over_the_cap", {long_text + "bcd", "efg\r\nB\n"}, {"!" + long_text, "B"}},
                    reader_case{"over_the_cap_at_the_end", {long_text + "x"}, {"!" + long_text}}),
    [](const testing::TestParamInfo<reader_case>& param) { return param.param.name; });

// The same session in every line-end style, and fed whole or a byte at a
// time, gives the same replies.
TEST(pbrain_session, line_end_styles_give_the_same_replies) {
    // BEGIN gives both the notice and the centre move, 9 / 2 = 4 on each axis. The blank line and
    // END add no reply, and ABOUT gets none because the session has ended.
    const std::vector<std::string> expected{"OK", policy_notice(lanthor::apps::foul_policy::avoid),
                                            "4,4", "OK"};
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string input = std::string("START 9") + end + end + "BEGIN" + end + "RESTART" +
                                  end + "END" + end + "ABOUT" + end;
        session whole;
        EXPECT_EQ(whole.feed(input), expected);
        EXPECT_TRUE(whole.ended());
        session bytes;
        std::vector<std::string> replies;
        for (const char c : input) {
            for (std::string& reply : bytes.feed(std::string(1, c))) {
                replies.push_back(reply);
            }
        }
        EXPECT_EQ(replies, expected);
    }
}

TEST(pbrain_session, overlong_line_is_refused_and_the_next_one_answered) {
    session brain;
    // The overlong TURN gets a single error however far it runs past the cap. Reply 2 is the foul
    // notice that comes before BEGIN's move.
    const auto replies = brain.feed("START 9\nTURN " + std::string(10000, '1') + "\nBEGIN\n");
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0], "OK");
    EXPECT_EQ(replies[1], "ERROR line longer than 4096 bytes ignored");
    EXPECT_EQ(replies[3], "4,4");
}

TEST(pbrain_session, overlong_line_inside_board_rejects_the_block) {
    session brain;
    // The overlong line and DONE give one error between them, after the three replies to START and
    // BEGIN. The one move left is BEGIN's own, so the valid stone 1,1 was not placed either.
    const auto replies =
        brain.feed("START 9\nBEGIN\nBOARD\n1,1,2\n" + std::string(5000, '1') + "\nDONE\n");
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[3].rfind("ERROR ", 0), 0u) << replies[3];
    EXPECT_EQ(brain.state().game->moves().size(), 1u);
}

TEST(pbrain_session, last_line_without_terminator_is_answered_at_the_end) {
    session brain;
    // BEGIN has no line end yet and could still grow, so it is held back until finish.
    EXPECT_EQ(brain.feed("START 9\nBEGIN"), std::vector<std::string>{"OK"});
    EXPECT_EQ(brain.finish(),
              (std::vector<std::string>{policy_notice(lanthor::apps::foul_policy::avoid), "4,4"}));
}

TEST(pbrain_parse, numbers) {
    EXPECT_EQ(parse_number("0"), 0);
    EXPECT_EQ(parse_number("2147483647"), 2147483647);
    EXPECT_EQ(parse_number("2147483648"), std::nullopt);
    EXPECT_EQ(parse_number("99999999999999999999999"), std::nullopt);
    EXPECT_EQ(parse_number(""), std::nullopt);
    EXPECT_EQ(parse_number("-1"), std::nullopt);
    EXPECT_EQ(parse_number("1e3"), std::nullopt);
    // The wide limit is 10^18 inclusive, below the 64-bit maximum. The last value here is one past
    // that maximum, so it must be refused rather than wrap to a negative number.
    EXPECT_EQ(parse_wide_number("1000000000000000000"), 1000000000000000000);
    EXPECT_EQ(parse_wide_number("1000000000000000001"), std::nullopt);
    EXPECT_EQ(parse_wide_number("9223372036854775808"), std::nullopt);
}

TEST(pbrain_parse, pairs_and_triples) {
    // Spaces may surround each number but cannot replace the comma, which is why "3 4" fails
    // below.
    const auto pair = parse_pair(" 3 , 14 ");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, 3);
    EXPECT_EQ(pair->second, 14);
    for (const char* bad : {"3", "3,", ",3", "3,4,5", "3;4", "3 4", "", ","}) {
        EXPECT_FALSE(parse_pair(bad)) << bad;
    }
    const auto triple = parse_triple("1,2,3");
    ASSERT_TRUE(triple);
    EXPECT_EQ(triple->third, 3);
    for (const char* bad : {"1,2", "1,2,3,4", "1,,3", "1,2,x"}) {
        EXPECT_FALSE(parse_triple(bad)) << bad;
    }
}

} // namespace
