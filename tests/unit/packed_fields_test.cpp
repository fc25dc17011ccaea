// Every packed field of the fast path at its largest value: a line byte's
// class, threes and fours in each of the four directions, and the sums that
// point_score adds up over a cell's four lines (score, threes, fours, fives,
// overlines). Random boards seldom crowd one cell's lines that much, so the
// cells here are laid out for it: the same line through one cell in one
// direction or in all four, for both players, compared exactly with the
// plain line scan and, through a snapshot, with the board evaluation.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/eval_snapshot.h"
#include "analysis/line_pack.h"
#include "analysis/point_eval.h"
#include "board/coded_board.h"
#include "board/constants.h"
#include "evaluation_bench.h"
#include "lanthor_test/board_rows.h"

namespace {

using lanthor::line_byte;
using lanthor::line_pack;

// Boards of this edge have their centre at (11, 11) with a centre bonus of
// 605: above the threat threshold, so even an empty centre whose lines score
// nothing adds to the board evaluation, and a misread field shows there too.
constexpr int32_t star_size = 23;
constexpr int32_t star_centre = star_size / 2;
constexpr uint32_t every_direction = 0xfU;

// `pattern`, a line with one bracketed cell, laid through the centre of an
// empty board along each direction d with bit d set in `directions`.
lanthor_test::test_board lay_star(std::string_view pattern, uint32_t directions, int32_t player) {
    std::vector<int32_t> values;
    int32_t mark = -1;
    for (char c : pattern) {
        if (c == '[') {
            mark = static_cast<int32_t>(values.size());
        } else if (c != ']') {
            int32_t value = 0;
            if (!lanthor_test::cell_value(c, player, value)) {
                lanthor_test::bad_drawing("unknown cell character", pattern);
            }
            values.push_back(value);
        }
    }
    lanthor_test::test_board b = lanthor_test::empty_board(star_size);
    for (std::size_t d = 0; d < lanthor_test::line_dx.size(); ++d) {
        if ((directions & (1U << d)) == 0) {
            continue;
        }
        for (int32_t k = 0; k < static_cast<int32_t>(values.size()); ++k) {
            b.at(star_centre + (k - mark) * lanthor_test::line_dx[d],
                 star_centre + (k - mark) * lanthor_test::line_dy[d]) =
                values[static_cast<std::size_t>(k)];
        }
    }
    b.mark_x = star_centre;
    b.mark_y = star_centre;
    return b;
}

constexpr line_byte reading(line_byte line_class, int32_t threes, int32_t fours) {
    return static_cast<line_byte>(line_class | threes << lanthor::line_threes_shift |
                                  fours << lanthor::line_fours_shift);
}

const int32_t bonus = lanthor::centre_bonus(star_size, star_centre, star_centre); // 605

// A line at the most one line can hold of a field, and the centre's point
// score for each player with that line in one direction (the line byte's
// field at its largest, in that direction's byte) or in all four (the sum
// over four lines at its largest).
struct crowded_line {
    const char* name;
    const char* line;
    line_byte byte; // the line's reading
    int32_t first_one;
    int32_t second_one;
    int32_t first_all;
    int32_t second_all;
};

constexpr int32_t win = lanthor::score_win;
constexpr int32_t foul = lanthor::score_foul;

const crowded_line crowded_lines[] = {
    // Two threes a line; eight over four lines, a foul for the first player.
    {"TwoThrees", "..XX.[X].XX..", reading(lanthor::line_class_nothing, 2, 0), foul, bonus, foul,
     bonus},
    // Two fours a line; eight over four lines. The second player scores
    // neither threes nor fours: only the bonus is left.
    {"TwoFours", "XXX.[X].XXX", reading(lanthor::line_class_nothing, 0, 2), foul, bonus, foul,
     bonus},
    // The largest line score, four times: 20000 for the second player.
    {"OpenFour", ".XX[X]X.", reading(lanthor::line_class_5000, 0, 1),
     lanthor::score_open_four + bonus, lanthor::score_open_four + bonus, foul,
     4 * lanthor::score_open_four + bonus},
    // The two largest classes, in every line: four fives, four overlines.
    {"Five", ".XX[X]XX.", reading(lanthor::line_class_five, 0, 0), win, win, win, win},
    {"Overline", ".XXX[X]XX.", reading(lanthor::line_class_overline, 0, 0), foul, win, foul, win},
};

void PrintTo(const crowded_line& c, std::ostream* os) {
    *os << c.name << " " << c.line;
}

class CrowdedCell : public testing::TestWithParam<crowded_line> {};

// The line's reading, the fast point score and the plain one, exactly.
TEST_P(CrowdedCell, ReadsExactlyInEveryDirection) {
    const crowded_line& c = GetParam();
    const lanthor::coded_layout layout = lanthor::make_layout(star_size);
    const int32_t centre = layout.at(star_centre, star_centre);
    for (uint32_t directions : {1U, 2U, 4U, 8U, every_direction}) {
        for (int32_t player : {lanthor::first_player, lanthor::second_player}) {
            const lanthor_test::test_board b = lay_star(c.line, directions, player);
            SCOPED_TRACE(testing::Message()
                         << "directions " << directions << " player " << player << "\n"
                         << lanthor_test::to_text(b));
            std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells));
            lanthor::encode_board(b.data(), layout, coded.data());
            const auto code = static_cast<uint8_t>(player);
            line_pack expected_pack = 0;
            for (int32_t d = 0; d < 4; ++d) {
                if ((directions & (1U << d)) != 0) {
                    expected_pack |= line_pack{c.byte} << (8 * d);
                }
            }
            const line_pack pack = lanthor::read_lines(coded.data(), centre, layout, code);
            ASSERT_EQ(pack, expected_pack) << std::hex << pack;
            const bool first = player == lanthor::first_player;
            const int32_t expected = directions == every_direction
                                         ? (first ? c.first_all : c.second_all)
                                         : (first ? c.first_one : c.second_one);
            EXPECT_EQ(lanthor::point_score(pack, code, bonus), expected);
            EXPECT_EQ(
                lanthor::evaluate_point(b.data(), star_size, star_centre, star_centre, player),
                expected);
        }
    }
}

// The same cells scored within whole boards: a snapshot of the board, and
// snapshots of the board less one of its stones (the centre included)
// brought to it by evaluation and by moving, against the board evaluation.
// The centre holds the line's stone or nothing; the board is scored for
// either player, over the whole board and over the centre's 3 x 3 block.
TEST_P(CrowdedCell, ScoresThroughTheSnapshotAsTheBoardEvaluationDoes) {
    const crowded_line& c = GetParam();
    const lanthor::coded_layout layout = lanthor::make_layout(star_size);
    int32_t compared = 0;
    for (uint32_t directions : {1U, 2U, 4U, 8U, every_direction}) {
        for (int32_t owner : {lanthor::first_player, lanthor::second_player}) {
            for (int32_t centre_value : {owner, lanthor::empty_cell}) {
                lanthor_test::test_board b = lay_star(c.line, directions, owner);
                b.at(star_centre, star_centre) = centre_value;
                const std::vector<int32_t>& board = b.cells;
                for (int32_t player : {lanthor::first_player, lanthor::second_player}) {
                    for (int32_t scope : {9, 3}) {
                        SCOPED_TRACE(testing::Message()
                                     << "directions " << directions << " owner " << owner
                                     << " player " << player << " scope " << scope << "\n"
                                     << lanthor_test::to_text(b));
                        const int32_t expected = lanthor::evaluate_board(
                            board.data(), star_size, star_centre, star_centre, scope, player);
                        lanthor_test::evaluation_bench whole(board, star_size, star_centre,
                                                             star_centre, scope, player);
                        ASSERT_EQ(whole.snap.total, expected);
                        for (std::size_t i = 0; i < board.size(); ++i) {
                            if (board[i] == lanthor::empty_cell) {
                                continue;
                            }
                            const auto x = static_cast<int32_t>(i) % star_size;
                            const auto y = static_cast<int32_t>(i) / star_size;
                            SCOPED_TRACE(testing::Message() << "less (" << x << ", " << y << ")");
                            const lanthor::cell_change stone{layout.at(x, y), lanthor::code_empty};
                            std::vector<int32_t> less = board;
                            less[i] = lanthor::empty_cell;
                            lanthor_test::evaluation_bench part(less, star_size, star_centre,
                                                                star_centre, scope, player);
                            lanthor::change_scratch scratch = part.scratch();
                            ASSERT_EQ(lanthor::evaluate_from(whole.coded.data(), part.frame,
                                                             part.snap, &stone, 1, scratch),
                                      expected);
                            lanthor::advance_snapshot(whole.coded.data(), part.frame, part.snap,
                                                      &stone, 1, scratch);
                            ASSERT_EQ(part.snap.total, expected);
                            // And back: the board less the stone, from the whole one.
                            std::vector<uint8_t> coded_less(whole.coded.size());
                            lanthor::encode_board(less.data(), layout, coded_less.data());
                            const lanthor::cell_change back{stone.cell, lanthor::code_of(board[i])};
                            lanthor::change_scratch whole_scratch = whole.scratch();
                            ASSERT_EQ(lanthor::evaluate_from(coded_less.data(), whole.frame,
                                                             whole.snap, &back, 1, whole_scratch),
                                      lanthor::evaluate_board(less.data(), star_size, star_centre,
                                                              star_centre, scope, player));
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(LargestFields, CrowdedCell, testing::ValuesIn(crowded_lines),
                         [](const testing::TestParamInfo<crowded_line>& param) {
                             return std::string(param.param.name);
                         });

// The line drawn beside each line class in line_pack.h reads as that class,
// in every direction and for both players.
TEST(LineClasses, TheirDrawingsReadAsThem) {
    struct drawn_class {
        const char* line;
        line_byte line_class;
    };
    for (const drawn_class& d : {
             drawn_class{"..O[X]X.O..", lanthor::line_class_nothing},
             drawn_class{".OX[X]....", lanthor::line_class_10},
             drawn_class{"...X[X]...", lanthor::line_class_50},
             drawn_class{".X[X].X.", lanthor::line_class_50},
             drawn_class{"..X[X]X..", lanthor::line_class_500},
             drawn_class{".X[X].XX.", lanthor::line_class_500},
             drawn_class{"OXX[X]X.", lanthor::line_class_5000},
             drawn_class{".XX[X]XX.", lanthor::line_class_five},
             drawn_class{"XXX[X]XX", lanthor::line_class_overline},
         }) {
        for (int direction = 0; direction < 4; ++direction) {
            for (int32_t player : {lanthor::first_player, lanthor::second_player}) {
                const lanthor_test::line_board l =
                    lanthor_test::place_line(d.line, direction, player);
                const lanthor::coded_layout layout = lanthor::make_layout(l.board.size);
                std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells));
                lanthor::encode_board(l.board.data(), layout, coded.data());
                const int32_t step = layout.steps()[static_cast<std::size_t>(direction)];
                const line_byte line = lanthor::read_line(coded.data(), layout.at(l.x, l.y), step,
                                                          static_cast<uint8_t>(player));
                EXPECT_EQ(line & lanthor::line_class_mask, d.line_class)
                    << d.line << " direction " << direction << " player " << player;
            }
        }
    }
}

// A cell whose one line changes its reading is scored from its old score
// where the point stays quiet with the new line: every reading of that line,
// before and after, against every other, on backgrounds from quiet to
// crowded (a three, a four, a five beside), for both players and a few
// bonuses, as point_score scores the new pack.
TEST(QuietLineScore, MatchesTheFullPointScoreForEveryChangeOfOneLine) {
    int32_t quiet = 0;
    std::vector<line_byte> readings;
    for (uint32_t fours = 0; fours <= 2; ++fours) {
        for (uint32_t threes = 0; threes <= 2; ++threes) {
            for (uint32_t cls = 0; cls <= lanthor::line_class_overline; ++cls) {
                readings.push_back(static_cast<line_byte>(cls |
                                                          threes << lanthor::line_threes_shift |
                                                          fours << lanthor::line_fours_shift));
            }
        }
    }
    const line_pack three = lanthor::line_class_500 | 1U << lanthor::line_threes_shift;
    const line_pack four = lanthor::line_class_5000 | 1U << lanthor::line_fours_shift;
    const line_pack five = lanthor::line_class_five;
    for (const line_pack background : {0x00000000U, 0x02010302U, 0x01000000U | three << 16,
                                       0x00010000U | four << 8, five << 24}) {
        for (int32_t direction = 0; direction < 4; ++direction) {
            for (const line_byte was : readings) {
                const line_pack pack = lanthor::with_line(background, direction, was);
                for (const line_byte now : readings) {
                    const line_pack now_pack = lanthor::with_line(pack, direction, now);
                    for (const uint8_t player : {lanthor::code_first, lanthor::code_second}) {
                        for (const int32_t centre : {0, 605, -2890}) {
                            const int32_t score_was = lanthor::point_score(pack, player, centre);
                            if (!lanthor::quiet_with_line(pack, now)) {
                                continue;
                            }
                            ++quiet;
                            ASSERT_EQ(lanthor::quiet_score_with_line(score_was, was, now),
                                      lanthor::point_score(now_pack, player, centre))
                                << std::hex << pack << " -> " << now_pack << std::dec << " player "
                                << int{player} << " bonus " << centre;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(quiet, 0); // the backgrounds hold quiet points
}

} // namespace
