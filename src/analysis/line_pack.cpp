#include "analysis/line_pack.h"

#include <array>

#include "boundary/constants.h"
#include "boundary/wrapping.h"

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
constexpr std::array<line_byte, 9> stored_class = {0, 1, 2, 2, 3, 4, 3, 5, 6};
constexpr line_byte stored_five = 5;
constexpr line_byte stored_overline = 6;
constexpr std::array<int32_t, 7> stored_score = {
    0, score_half_open_two, score_open_two, score_four, score_open_four, 0, 0};
static_assert(score_three == score_open_two && score_four == score_open_three,
              "line classes that share a stored code must share a score");

constexpr line_byte make_byte(line_byte cls, int32_t threes, int32_t fours) {
    return static_cast<line_byte>(stored_class[cls] | (threes << 3) | (fours << 5));
}

// One side of the run through the judged cell, as the line scan reads it.
struct side_reading {
    int32_t run; // the player's stones directly beside the cell
    int32_t end; // the first cell past them
    bool open;   // that cell is empty
    int32_t gap; // the run beyond it: +n ending at an empty cell, -n otherwise
};

side_reading read_side(const uint8_t* coded, int32_t c, int32_t step, uint8_t player) {
    side_reading side{0, c + step, false, 0};
    while (coded[side.end] == player) {
        ++side.run;
        side.end += step;
    }
    if (coded[side.end] == code_empty) {
        side.open = true;
        int32_t beyond = side.end + step;
        int32_t run = 0;
        while (coded[beyond] == player) {
            ++run;
            beyond += step;
        }
        side.gap = coded[beyond] == code_empty ? run : -run;
    }
    return side;
}

// Room for five: four cells beside c, on the board and not the opponent's.
bool room_for_five(const uint8_t* coded, int32_t c, int32_t step, uint8_t player) {
    const auto opponent = static_cast<uint8_t>(3 - player);
    int32_t room = 0;
    for (int32_t cell = c + step; room < room_needed; cell += step, ++room) {
        if (coded[cell] == opponent || coded[cell] == code_wall) {
            break;
        }
    }
    for (int32_t cell = c - step; room < room_needed; cell -= step, ++room) {
        if (coded[cell] == opponent || coded[cell] == code_wall) {
            break;
        }
    }
    return room >= room_needed;
}

} // namespace

line_byte read_line(const uint8_t* coded, int32_t c, int32_t step, uint8_t player) {
    // Nothing of the player's within two steps: a lone stone, no gap run
    // (it would start two steps away), so no rule scores and no three or
    // four forms.
    if (coded[c + step] != player && coded[c - step] != player && coded[c + 2 * step] != player &&
        coded[c - 2 * step] != player) {
        return 0;
    }
    const side_reading fwd = read_side(coded, c, step, player);
    const side_reading bwd = read_side(coded, c, -step, player);
    const int32_t count = fwd.run + bwd.run + 1;
    const int32_t open_ends = static_cast<int32_t>(fwd.open) + static_cast<int32_t>(bwd.open);

    int32_t threes = 0;
    int32_t fours = 0;
    if (fwd.gap > 0 && fwd.gap + count == three_length && bwd.open) {
        ++threes;
    }
    if (fwd.gap != 0 && wrap_abs(fwd.gap) + count == four_length) {
        ++fours;
    }
    if (bwd.gap > 0 && bwd.gap + count == three_length && fwd.open) {
        ++threes;
    }
    if (bwd.gap != 0 && wrap_abs(bwd.gap) + count == four_length) {
        ++fours;
    }
    if (count == four_length && open_ends > 0) {
        ++fours;
    }
    if (fours == 0 && count == three_length && open_ends == 2 &&
        (coded[fwd.end + step] == code_empty || coded[bwd.end - step] == code_empty)) {
        ++threes;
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
    } else if (count == two_length && open_ends > 0 && room_for_five(coded, c, step, player)) {
        cls = open_ends == 2 ? class_open_two : class_half_open_two;
    }
    return make_byte(cls, threes, fours);
}

line_pack read_lines(const uint8_t* coded, int32_t c, const coded_layout& layout, uint8_t player) {
    const std::array<int32_t, 4> steps = layout.steps();
    line_pack pack = 0;
    for (std::size_t d = 0; d < steps.size(); ++d) {
        pack |= line_pack{read_line(coded, c, steps[d], player)} << (8 * d);
    }
    return pack;
}

int32_t point_score(line_pack pack, uint8_t player, int32_t bonus) {
    if (pack == 0) {
        return bonus;
    }
    int32_t score = 0;
    int32_t threes = 0;
    int32_t fours = 0;
    bool five = false;
    bool overline = false;
    for (int32_t d = 0; d < 4; ++d, pack >>= 8) {
        const auto line = static_cast<line_byte>(pack & 0xffU);
        const auto cls = static_cast<line_byte>(line & 7U);
        threes += (line >> 3) & 3;
        fours += (line >> 5) & 3;
        five = five || cls == stored_five;
        overline = overline || cls == stored_overline;
        score += stored_score[cls];
    }
    if (player == code_first) {
        if (five) {
            return score_win; // exactly five wins even where another line fouls
        }
        if (fours > 1 || overline || threes > 1) {
            return score_foul;
        }
    } else if (five || overline) {
        return score_win;
    }
    return wrap_add(score, bonus);
}

} // namespace lanthor
