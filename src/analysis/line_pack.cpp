#include "analysis/line_pack.h"

#include <array>

#include "analysis/point_eval.h"
#include "board/constants.h"
#include "board/wrapping.h"

namespace lanthor {
namespace {

enum : line_byte {
    class_nothing = 0,
    class_half_open_two = 1,
    class_open_two = 2,
    class_three = 3,
    class_four = 4,
    class_open_four = 5,
    class_open_three = 6,
    class_five = 7,
    class_overline = 8,
};

// Classes as stored: the rules that give the same score share a code.
constexpr std::array<line_byte, 9> stored_class = {
    line_class_nothing, line_class_10,  line_class_50,   line_class_50,      line_class_500,
    line_class_5000,    line_class_500, line_class_five, line_class_overline};
constexpr std::array<int32_t, 7> stored_score = {
    0, score_half_open_two, score_open_two, score_four, score_open_four, 0, 0};
static_assert(score_half_open_two == stored_score[line_class_10] &&
                  score_three == stored_score[line_class_50] &&
                  score_open_three == stored_score[line_class_500] &&
                  score_open_four == stored_score[line_class_5000],
              "line classes that share a stored code must share a score");

constexpr line_byte make_byte(line_byte cls, int32_t threes, int32_t fours) {
    return static_cast<line_byte>(stored_class[cls] | (threes << line_threes_shift) |
                                  (fours << line_fours_shift));
}

// One side of the line through the judged cell, as the reading sees it.
struct side_reading {
    int32_t run = 0;      // the player's stones directly beside the cell
    int32_t end = 0;      // how far off the first cell past them lies
    bool open = false;    // that cell is empty
    int32_t gap = 0;      // the run beyond it: +n ending at an empty cell, -n otherwise
    int32_t room = 0;     // cells from the nearest on that are not blocking, up to four
    int8_t beyond = 0;    // the cell past `end` is empty: 1, is not: 0, unknown: -1
    bool unknown = false; // the run goes past what was seen
    // The gap run goes on to the last cell seen, maybe further: `gap` is
    // then the stones seen of it, and its end is not known.
    bool gap_unknown = false;
};

// `Line` gives the code `i` cells along the line from the judged cell, for
// i of either sign, and tells whether i lies within what it can see; `dir` is
// +1 or -1.
template <typename Line>
constexpr side_reading read_side(const Line& at, int32_t dir, uint8_t player) {
    const auto opponent = static_cast<uint8_t>(3 - player);
    side_reading side;
    while (side.room < room_needed && at(dir * (side.room + 1)) != opponent &&
           at(dir * (side.room + 1)) != code_wall) {
        ++side.room;
    }
    side.end = dir;
    while (at.sees(side.end) && at(side.end) == player) {
        ++side.run;
        side.end += dir;
    }
    if (!at.sees(side.end)) {
        side.unknown = true;
        return side;
    }
    side.beyond = at.sees(side.end + dir) ? (at(side.end + dir) == code_empty ? 1 : 0) : -1;
    if (at(side.end) == code_empty) {
        side.open = true;
        int32_t beyond = side.end + dir;
        int32_t run = 0;
        while (at.sees(beyond) && at(beyond) == player) {
            ++run;
            beyond += dir;
        }
        side.gap_unknown = !at.sees(beyond);
        side.gap = side.gap_unknown || at(beyond) == code_empty ? run : -run;
    }
    return side;
}

// Whether a gap run whose end was not seen (see side_reading) leaves the
// reading as a run of `count` with no gap would: a gap run makes a three or
// a four only with three or four stones in all, and one of `seen` stones or
// more, at least one, already makes five.
constexpr bool gap_beyond_reach(const side_reading& side, int32_t count) {
    const int32_t least = side.gap > 1 ? side.gap : 1;
    return least + count >= five_length;
}

// The reading of a line from its two sides, or line_undecided when that
// needs more than the sides saw (`seen_in_part`: the sides of a view; a
// scan sees every cell it needs). A run past what was seen on one side
// makes six or more with a stone beside the cell on the other, an overline
// whatever lies further (its threes and fours need four stones at most):
//   XXXX[X]XXXX?
//     X[X]XXXX?
template <bool seen_in_part>
constexpr line_byte combine(const side_reading& fwd, const side_reading& bwd) {
    if (seen_in_part && (fwd.unknown || bwd.unknown)) {
        const side_reading& other = fwd.unknown ? bwd : fwd;
        if (other.unknown || other.run > 0) {
            return make_byte(class_overline, 0, 0);
        }
        return line_undecided;
    }
    const int32_t count = fwd.run + bwd.run + 1;
    if (seen_in_part && ((fwd.gap_unknown && !gap_beyond_reach(fwd, count)) ||
                         (bwd.gap_unknown && !gap_beyond_reach(bwd, count)))) {
        return line_undecided;
    }
    const int32_t fwd_gap = seen_in_part && fwd.gap_unknown ? 0 : fwd.gap;
    const int32_t bwd_gap = seen_in_part && bwd.gap_unknown ? 0 : bwd.gap;
    const int32_t open_ends = static_cast<int32_t>(fwd.open) + static_cast<int32_t>(bwd.open);

    int32_t threes = 0;
    int32_t fours = 0;
    if (fwd_gap > 0 && fwd_gap + count == three_length && bwd.open) {
        ++threes;
    }
    if (fwd_gap != 0 && wrap_abs(fwd_gap) + count == four_length) {
        ++fours;
    }
    if (bwd_gap > 0 && bwd_gap + count == three_length && fwd.open) {
        ++threes;
    }
    if (bwd_gap != 0 && wrap_abs(bwd_gap) + count == four_length) {
        ++fours;
    }
    if (count == four_length && open_ends > 0) {
        ++fours;
    }
    // Solid three: ..X[X]X.. and O.X[X]X.. are threes, O.X[X]X.O and
    // |.X[X]X.| are not: one more free cell beyond an end is needed.
    if (fours == 0 && count == three_length && open_ends == 2) {
        if (seen_in_part && (fwd.beyond < 0 || bwd.beyond < 0)) {
            return line_undecided;
        }
        if (fwd.beyond == 1 || bwd.beyond == 1) {
            ++threes;
        }
    }

    line_byte cls = class_nothing;
    if (count == five_length) {
        cls = class_five;
    } else if (count > five_length) {
        cls = class_overline;
    } else if (count == four_length && open_ends > 0) {
        cls = class_open_four;
    } else if (fours == 1) {
        cls = class_four;
    } else if (count == three_length && open_ends == 2) {
        cls = class_open_three;
    } else if (threes == 1) {
        cls = class_three;
    } else if (count == two_length && open_ends > 0 && fwd.room + bwd.room >= room_needed) {
        cls = open_ends == 2 ? class_open_two : class_half_open_two;
    }
    return make_byte(cls, threes, fours);
}

struct board_line {
    const uint8_t* centre;
    int32_t step;
    uint8_t operator()(int32_t i) const { return centre[i * step]; }
    // A scan stops at the wall, so what it reads lies within the wall.
    static constexpr bool sees(int32_t) { return true; }
};

// Four cells each way of a line, made up from a table view.
struct view_line {
    std::array<uint8_t, 9> codes{}; // offsets -4 to 4

    constexpr uint8_t operator()(int32_t i) const { return codes[static_cast<std::size_t>(i + 4)]; }
    static constexpr bool sees(int32_t i) { return i >= -4 && i <= 4; }
};

// One side of every view: the nearest cell in the low bits. The first
// player's view stands for both: state s is code s, and blocking is the
// opponent's stone, which the reading treats as it does the wall.
constexpr std::array<side_reading, 256> make_side_readings(int32_t dir) {
    std::array<side_reading, 256> sides{};
    for (uint32_t view = 0; view < sides.size(); ++view) {
        view_line line;
        for (int32_t i = 0; i < 4; ++i) {
            line.codes[static_cast<std::size_t>(4 + dir * (i + 1))] =
                static_cast<uint8_t>((view >> (2 * i)) & 3U);
        }
        sides[view] = read_side(line, dir, code_first);
    }
    return sides;
}

constexpr std::array<line_byte, 65536> make_line_readings() {
    const std::array<side_reading, 256> forward = make_side_readings(1);
    const std::array<side_reading, 256> backward = make_side_readings(-1);
    std::array<line_byte, 65536> table{};
    for (uint32_t view = 0; view < table.size(); ++view) {
        table[view] = combine<true>(forward[view & 0xffU], backward[view >> 8U]);
    }
    return table;
}

} // namespace

constinit const std::array<line_byte, 65536> line_readings = make_line_readings();

line_byte scan_line(const uint8_t* coded, int32_t c, int32_t step, uint8_t player) {
    const board_line line{coded + c, step};
    return combine<false>(read_side(line, 1, player), read_side(line, -1, player));
}

constexpr int32_t lines_per_cell = 4;
static_assert(lines_per_cell * score_open_four <= line_sum_score_mask &&
                  lines_per_cell * line_count_mask <= line_sum_count_mask &&
                  lines_per_cell <= line_sum_flag_mask,
              "four lines' sums fit their fields");
static_assert(line_sum_score_mask < (1U << line_sum_threes_at) &&
                  line_sum_count_mask < (1U << (line_sum_fours_at - line_sum_threes_at)) &&
                  line_sum_count_mask < (1U << (line_sum_fives_at - line_sum_fours_at)) &&
                  line_sum_flag_mask < (1U << (line_sum_overlines_at - line_sum_fives_at)) &&
                  line_sum_flag_mask < (1U << (32 - line_sum_overlines_at)),
              "the fields do not overlap");

// What one line adds to a point's sums (see point_score).
constexpr std::array<uint32_t, 128> make_line_sums() {
    std::array<uint32_t, 128> sums{};
    for (uint32_t line = 0; line < sums.size(); ++line) {
        const uint32_t cls = line & line_class_mask;
        if (cls > line_class_overline) {
            continue; // not a line reading
        }
        const uint32_t threes = (line >> line_threes_shift) & line_count_mask;
        const uint32_t fours = (line >> line_fours_shift) & line_count_mask;
        sums[line] = static_cast<uint32_t>(stored_score[cls]) | threes << line_sum_threes_at |
                     fours << line_sum_fours_at |
                     (cls == line_class_five ? 1U : 0U) << line_sum_fives_at |
                     (cls == line_class_overline ? 1U : 0U) << line_sum_overlines_at;
    }
    return sums;
}

constinit const std::array<uint32_t, 128> line_sums = make_line_sums();

} // namespace lanthor
