// The point score, one line at a time, on the coded board.
//
// A cell's score for a player depends on its four lines separately, and the
// four results meet only in a few sums and flags. So each line's reading is
// kept as one byte (what it scores under the point rules, and its threes and
// fours), the four bytes of a cell as one 32-bit pack, and a stone that
// changes one line of a cell costs one line reading instead of four.
//
//   bits 0-2  line class: nothing, 10, 50, 500, 5000, five, overline
//   bits 3-4  threes of the line (0 to 2)
//   bits 5-6  fours of the line (0 to 2)
//
// A line can hold two threes or two fours, one on each side of the cell:
// ..XX.[X].XX.. has two threes, XXX.[X].XXX two fours; both score nothing.
//
// Byte d of a pack is direction d of the direction table; a zero byte is a
// line with nothing in it, which is what almost every line of a board is.
//
// Almost every reading is decided by the four cells on each side of the
// cell, so a table indexed by those eight cells, seen from the player's side
// (empty, the player's, blocking, other), holds the reading; the few lines
// whose runs reach further are scanned.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/point_eval.h"
#include "board/coded_board.h"

namespace lanthor {

using line_byte = uint8_t;
using line_pack = uint32_t;

// The line classes, with a line of each: X the player's stone, O a blocking
// cell, . empty, [X] the cell being judged.
inline constexpr line_byte line_class_nothing = 0;  // ..O[X]X.O.. nothing that scores
inline constexpr line_byte line_class_10 = 1;       // .OX[X]....  a two with one end free
inline constexpr line_byte line_class_50 = 2;       // ...X[X]...  an open two; .X[X].X. a three
inline constexpr line_byte line_class_500 = 3;      // ..X[X]X..   an open three; .X[X].XX. a four
inline constexpr line_byte line_class_5000 = 4;     // OXX[X]X.    a run of four with a free end
inline constexpr line_byte line_class_five = 5;     // .XX[X]XX.   exactly five
inline constexpr line_byte line_class_overline = 6; // XXX[X]XX    six or more

// The fields of a line byte.
inline constexpr line_byte line_class_mask = 0x07;
inline constexpr int32_t line_threes_shift = 3;
inline constexpr int32_t line_fours_shift = 5;
inline constexpr line_byte line_count_mask = 0x03;   // threes or fours, after the shift
inline constexpr line_byte line_reading_mask = 0x7f; // all three fields

// What a cell of each code is to each player: 0 empty, 1 the player's,
// 2 blocking runs and room for five (the opponent's stone, the wall),
// 3 blocking runs only (any other value).
inline constexpr std::array<std::array<uint8_t, 5>, 3> cell_state = {{
    {0, 0, 0, 0, 0},
    {0, 1, 2, 3, 2}, // for the first player
    {0, 2, 1, 3, 2}, // for the second player
}};

// Whether four cells of a line, as states for one side (two bits a cell, as
// in a half of a line view), are that side's stones but for at most one
// empty cell: a run that a cell beyond them reads through.
constexpr bool side_runs_through(uint32_t four) {
    int32_t empties = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t state = (four >> (2 * i)) & 3U;
        if (state > 1) {
            return false;
        }
        empties += state == 0 ? 1 : 0;
    }
    return empties <= 1;
}

// The reading for every view of four cells each way: two bits a cell, the
// nearest first, forward in the low byte and backward in the high one.
// Views that do not decide the reading hold line_undecided.
inline constexpr line_byte line_undecided = 0x80;
extern const std::array<line_byte, 65536> line_readings;

// The view of the line through `c` along `step` for `player`, as
// line_readings is indexed: the four cells along `step` in the low byte,
// the four against it in the high one, the nearest first.
inline uint32_t line_view(const uint8_t* coded, int32_t c, int32_t step, uint8_t player) {
    const std::array<uint8_t, 5>& state = cell_state[player];
    const uint8_t* at = coded + c;
    return static_cast<uint32_t>(state[at[step]] | state[at[2 * step]] << 2 |
                                 state[at[3 * step]] << 4 | state[at[4 * step]] << 6 |
                                 state[at[-step]] << 8 | state[at[-2 * step]] << 10 |
                                 state[at[-3 * step]] << 12 | state[at[-4 * step]] << 14);
}

// The line through `c` along `step` for `player`, by scanning.
line_byte scan_line(const uint8_t* coded, int32_t c, int32_t step, uint8_t player);

// The reading of the line through coded cell `c` along `step` for `player`
// (code_first or code_second), as if the player had a stone on `c`; `c`
// itself is not read.
inline line_byte read_line(const uint8_t* coded, int32_t c, int32_t step, uint8_t player) {
    const line_byte line = line_readings[line_view(coded, c, step, player)];
    return line != line_undecided ? line : scan_line(coded, c, step, player);
}

// All four lines of `c` for `player`.
inline line_pack read_lines(const uint8_t* coded, int32_t c, const coded_layout& layout,
                            uint8_t player) {
    const std::array<int32_t, 4> steps = layout.steps();
    line_pack pack = 0;
    for (std::size_t d = 0; d < steps.size(); ++d) {
        pack |= line_pack{read_line(coded, c, steps[d], player)} << (8 * d);
    }
    return pack;
}

// What one line reading adds to a point's sums, in fields wide enough for
// four lines: bits 0-15 the score, 16-19 threes, 20-23 fours, 24-26 fives,
// 27-29 overlines. Indexed by the reading (line_reading_mask).
inline constexpr int32_t line_sum_threes_at = 16;
inline constexpr int32_t line_sum_fours_at = 20;
inline constexpr int32_t line_sum_fives_at = 24;
inline constexpr int32_t line_sum_overlines_at = 27;
inline constexpr uint32_t line_sum_score_mask = 0xffffU;
inline constexpr uint32_t line_sum_count_mask = 0xfU; // threes or fours
inline constexpr uint32_t line_sum_flag_mask = 0x7U;  // fives or overlines
extern const std::array<uint32_t, 128> line_sums;

// Added to a point's sums, a count field of two or more has its top bit set
// (the fields hold at most 8, so nothing carries out of them); with it one
// test tells the plain points, which score their patterns plus the bonus,
// from the wins and fouls.
inline constexpr uint32_t line_sum_many_bias = 6U << line_sum_threes_at | 6U << line_sum_fours_at;
static_assert(4 * 2 + 6 <= line_sum_count_mask, "four lines of two each, biased, fit a field");
inline constexpr uint32_t line_sum_any_five =
    line_sum_flag_mask << line_sum_fives_at | line_sum_flag_mask << line_sum_overlines_at;
inline constexpr uint32_t line_sum_not_plain_first =
    line_sum_any_five | 8U << line_sum_threes_at | 8U << line_sum_fours_at;
inline constexpr uint32_t line_sum_not_plain_second = line_sum_any_five;

// The point score from the line_sums of a cell's four line readings added
// up, for the first player where `first` (see point_score).
inline int32_t point_score_of_sums(uint32_t sums, bool first, int32_t bonus) {
    const auto score = static_cast<int32_t>(sums & line_sum_score_mask);
    const uint32_t not_plain = first ? line_sum_not_plain_first : line_sum_not_plain_second;
    if (((sums + line_sum_many_bias) & not_plain) == 0) {
        return wrap_add(score, bonus);
    }
    const uint32_t threes = (sums >> line_sum_threes_at) & line_sum_count_mask;
    const uint32_t fours = (sums >> line_sum_fours_at) & line_sum_count_mask;
    const bool five = ((sums >> line_sum_fives_at) & line_sum_flag_mask) != 0;
    const bool overline = ((sums >> line_sum_overlines_at) & line_sum_flag_mask) != 0;
    return point_verdict(first, five, overline, static_cast<int32_t>(threes),
                         static_cast<int32_t>(fours), score, bonus);
}

// The point score for `player` from its four line readings and the cell's
// centre bonus: a win, a foul of the first player, or the pattern scores
// plus the bonus. Inline: a leaf asks for it for every line that reads
// differently.
inline int32_t point_score(line_pack pack, uint8_t player, int32_t bonus) {
    if (pack == 0) {
        return bonus;
    }
    const uint32_t sums =
        line_sums[pack & line_reading_mask] + line_sums[(pack >> 8) & line_reading_mask] +
        line_sums[(pack >> 16) & line_reading_mask] + line_sums[(pack >> 24) & line_reading_mask];
    return point_score_of_sums(sums, player == code_first, bonus);
}

// The bits of a pack that are clear where every line reads class 500 or
// less with no three or four in it: such a point is plain for either
// player, its score its patterns plus the bonus.
inline constexpr line_pack pack_not_quiet = 0x7c7c7c7cU;

// Whether a point whose readings are `pack` stays quiet (see
// pack_not_quiet) with one of its lines read as `line` now.
inline bool quiet_with_line(line_pack pack, line_byte line) {
    return ((pack & pack_not_quiet) | (line & pack_not_quiet)) == 0;
}

// The score of such a point, from its score `score_was` with that line read
// as `was`: the line's own scores give the difference.
inline int32_t quiet_score_with_line(int32_t score_was, line_byte was, line_byte line) {
    return wrap_add(score_was,
                    static_cast<int32_t>(line_sums[line]) - static_cast<int32_t>(line_sums[was]));
}

inline line_pack with_line(line_pack pack, int32_t direction, line_byte line) {
    const auto shift = static_cast<uint32_t>(8 * direction);
    return (pack & ~(line_pack{0xffU} << shift)) | (line_pack{line} << shift);
}

} // namespace lanthor
