// The point score, one line at a time, on the coded board.
//
// A cell's score for a player depends on its four lines separately, and the
// four results meet only in a few sums and flags. So each line's reading is
// kept as one byte (what it scores under the point rules, and its threes and
// fours), the four bytes of a cell as one 32-bit pack, and a stone that
// changes one line of a cell costs one line scan instead of four.
//
//   bits 0-2  line class: nothing, 10, 50, 500, 5000, five, overline
//   bits 3-4  threes of the line (0 to 2)
//   bits 5-6  fours of the line (0 to 2)
//
// Byte d of a pack is direction d of the direction table; a zero byte is a
// line with nothing in it, which is what almost every line of a board is.
#pragma once

#include <cstdint>

#include "analysis/coded_board.h"

namespace lanthor {

using line_byte = uint8_t;
using line_pack = uint32_t;

// The reading of the line through coded cell `c` along `step` for `player`
// (code_first or code_second), as if the player had a stone on `c`; `c`
// itself is not read.
line_byte read_line(const uint8_t* coded, int32_t c, int32_t step, uint8_t player);

// All four lines of `c` for `player`.
line_pack read_lines(const uint8_t* coded, int32_t c, const coded_layout& layout, uint8_t player);

// The point score for `player` from its four line readings and the cell's
// centre bonus: a win, a foul of the first player, or the pattern scores
// plus the bonus.
int32_t point_score(line_pack pack, uint8_t player, int32_t bonus);

inline line_pack with_line(line_pack pack, int32_t direction, line_byte line) {
    const auto shift = static_cast<uint32_t>(8 * direction);
    return (pack & ~(line_pack{0xffU} << shift)) | (line_pack{line} << shift);
}

} // namespace lanthor
