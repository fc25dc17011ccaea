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
template <typename Side>
constexpr bool gap_beyond_reach(const Side& side, int32_t count) {
    const int32_t least = side.gap > 1 ? side.gap : 1;
    return least + count >= five_length;
}

// The reading of a line from its two sides (side_reading, or its bytes),
// or line_undecided when that needs more than the sides saw. A run past
// what was seen on one side that makes six or more with the other side's
// is an overline whatever lies further (its threes and fours need four
// stones at most):
//   XXXX[X]XXXX?
//     X[X]XXXX?
template <typename Side>
constexpr line_byte combine(const Side& fwd, const Side& bwd) {
    if (fwd.unknown || bwd.unknown) {
        if (fwd.run + bwd.run + 1 > five_length) {
            return make_byte(class_overline, 0, 0);
        }
        return line_undecided;
    }
    const int32_t count = fwd.run + bwd.run + 1;
    if ((fwd.gap_unknown && !gap_beyond_reach(fwd, count)) ||
        (bwd.gap_unknown && !gap_beyond_reach(bwd, count))) {
        return line_undecided;
    }
    const int32_t fwd_gap = fwd.gap_unknown ? 0 : fwd.gap;
    const int32_t bwd_gap = bwd.gap_unknown ? 0 : bwd.gap;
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
        if ((fwd.beyond < 0 || bwd.beyond < 0)) {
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

// `Reach` cells each way of a line, made up from a view of them.
template <int32_t Reach>
struct view_line {
    std::array<uint8_t, static_cast<std::size_t>(2 * Reach + 1)> codes{}; // offsets -Reach to Reach

    constexpr uint8_t operator()(int32_t i) const {
        return codes[static_cast<std::size_t>(i + Reach)];
    }
    static constexpr bool sees(int32_t i) { return i >= -Reach && i <= Reach; }
};

// One side of every view of `Reach` cells: the nearest cell in the low
// bits. The first player's view stands for both: state s is code s, and
// blocking is the opponent's stone, which the reading treats as it does the
// wall. The two ways read alike, so one side stands for both.
template <int32_t Reach>
constexpr std::array<side_reading, std::size_t{1} << (2 * Reach)> make_side_readings() {
    std::array<side_reading, std::size_t{1} << (2 * Reach)> sides{};
    for (uint32_t view = 0; view < sides.size(); ++view) {
        view_line<Reach> line;
        for (int32_t i = 0; i < Reach; ++i) {
            line.codes[static_cast<std::size_t>(Reach + i + 1)] =
                static_cast<uint8_t>((view >> (2 * i)) & 3U);
        }
        sides[view] = read_side(line, 1, code_first);
    }
    return sides;
}

constexpr std::array<line_byte, 65536> make_line_readings() {
    const std::array<side_reading, 256> sides = make_side_readings<room_needed>();
    std::array<line_byte, 65536> table{};
    for (uint32_t view = 0; view < table.size(); ++view) {
        table[view] = combine(sides[view & 0xffU], sides[view >> 8U]);
    }
    return table;
}

// Five cells each way decide every reading: a run of five beside the cell
// is an overline; a gap run seen to the fifth cell makes five or more with
// the run before it, so it adds no three or four; and the solid three's
// outer cells lie within four. So a line the table leaves open is read off
// its two sides of five cells: each side's view names one of the few kinds
// of side reading there are, and a table by the two kinds holds the line's.
constexpr int32_t wide_reach = 5;
constexpr std::size_t wide_views = std::size_t{1} << (2 * wide_reach);

// What combine reads of a side.
struct side_bytes {
    int8_t run = 0;
    int8_t gap = 0;
    int8_t room = 0;
    int8_t beyond = 0;
    bool open = false;
    bool unknown = false;
    bool gap_unknown = false;

    constexpr bool operator==(const side_bytes&) const = default;
};

// At most this many kinds of side reading: a run of 0 to 5, a gap run of
// -4 to 4, room of 0 to 4 and the flags give fewer than it (66).
constexpr std::size_t max_side_kinds = 256;

struct side_kinds {
    std::array<uint8_t, wide_views> kind_of{}; // by view of five cells
    std::array<side_bytes, max_side_kinds> kinds{};
    std::size_t count = 0;
};

constexpr side_kinds make_side_kinds() {
    const auto sides = make_side_readings<wide_reach>();
    side_kinds table;
    for (std::size_t view = 0; view < wide_views; ++view) {
        const side_reading& s = sides[view];
        const side_bytes bytes{static_cast<int8_t>(s.run),
                               static_cast<int8_t>(s.gap),
                               static_cast<int8_t>(s.room),
                               s.beyond,
                               s.open,
                               s.unknown,
                               s.gap_unknown};
        std::size_t kind = 0;
        while (kind < table.count && !(table.kinds[kind] == bytes)) {
            ++kind;
        }
        if (kind == table.count) {
            table.kinds[table.count++] = bytes; // past max_side_kinds: not a constant
        }
        table.kind_of[view] = static_cast<uint8_t>(kind);
    }
    return table;
}

constexpr side_kinds wide_sides = make_side_kinds();
constexpr std::size_t side_kind_count = wide_sides.count;
using wide_table = std::array<line_byte, side_kind_count * side_kind_count>;

// The reading of the line by the kinds of its two sides, ahead then behind.
constexpr wide_table make_wide_readings() {
    wide_table table{};
    for (std::size_t ahead = 0; ahead < side_kind_count; ++ahead) {
        for (std::size_t behind = 0; behind < side_kind_count; ++behind) {
            table[ahead * side_kind_count + behind] =
                combine(wide_sides.kinds[ahead], wide_sides.kinds[behind]);
        }
    }
    return table;
}

constexpr bool every_reading_decided(const wide_table& table) {
    for (const line_byte line : table) {
        if (line == line_undecided) {
            return false;
        }
    }
    return true;
}

constexpr wide_table wide_readings = make_wide_readings();
static_assert(every_reading_decided(wide_readings), "five cells each way decide a line");

// The five cells along `step` from `at` as states for `player`, the nearest
// in the low bits. The wall is four cells deep: where the fourth cell is
// wall the fifth is not read, and a blocking cell stands for it, which no
// reading looks past.
uint32_t wide_half(const uint8_t* at, std::ptrdiff_t step, uint8_t player) {
    const std::array<uint8_t, 5>& state = cell_state[player];
    static_assert(wall_width == wide_reach - 1, "the fifth cell is read only past a board cell");
    const uint8_t fourth = at[4 * step];
    const std::ptrdiff_t fifth = fourth == code_wall ? 4 * step : 5 * step;
    return static_cast<uint32_t>(state[at[step]] | state[at[2 * step]] << 2 |
                                 state[at[3 * step]] << 4 | state[fourth] << 6 |
                                 state[at[fifth]] << 8);
}

} // namespace

constinit const std::array<line_byte, 65536> line_readings = make_line_readings();

line_byte scan_line(const uint8_t* coded, int32_t c, int32_t step, uint8_t player) {
    const uint8_t* at = coded + c;
    const std::size_t ahead = wide_sides.kind_of[wide_half(at, step, player)];
    const std::size_t behind = wide_sides.kind_of[wide_half(at, -step, player)];
    return wide_readings[ahead * side_kind_count + behind];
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
