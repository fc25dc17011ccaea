/*
 * Draws a game as plain text, one row at a time between two lines of column letters. Each cell is
 * first reduced to a single glyph with an optional paint, and the gaps between cells are kept
 * apart as separators, which carry the stars and brackets. Colour is added only when the row is
 * joined together, so the same layout serves both plain and painted output.
 */
#include "board_text.h"

#include <algorithm>

#include "lanthor_f32.h"

namespace lanthor::play {

namespace {

using apps::game_record;

constexpr std::size_t max_ranks = 9; // one digit each

// ANSI select-graphic-rendition sequences.
constexpr const char* paint_five = "\x1b[1;33m";   // bold yellow
constexpr const char* paint_foul = "\x1b[31m";     // red
constexpr const char* paint_advice = "\x1b[1;36m"; // bold cyan: hint and ranks
constexpr const char* paint_reset = "\x1b[0m";

char column_letter(int32_t x) {
    return static_cast<char>('a' + x);
}

char stone_glyph(int32_t value) {
    switch (value) {
    case LANTHOR_FIRST_PLAYER:
        return 'X';
    case LANTHOR_SECOND_PLAYER:
        return 'O';
    default:
        return '.';
    }
}

bool holds(const std::vector<int32_t>& cells, int32_t cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

struct drawn_cell {
    char glyph;
    const char* paint; // nullptr: plain
    bool in_five;
};

// The order of the tests decides which mark shows when a cell has several: stone, hint, rank, then
// foul. A hinted cell that is also ranked first shows +, and the next in rank still shows 2.
drawn_cell draw_cell(const game_record& game, const board_marks& marks, int32_t cell) {
    const char glyph = stone_glyph(game.at(cell));
    if (game.at(cell) != LANTHOR_EMPTY_CELL) {
        const bool in_five = holds(marks.five, cell);
        return {glyph, in_five ? paint_five : nullptr, in_five};
    }
    if (marks.hint && *marks.hint == cell) {
        return {'+', paint_advice, false};
    }
    // A cell that isn't ranked gets an index equal to the list's size, which fails the test below.
    // The tenth and later ranks fail it too and fall through to the foul mark or the plain dot.
    const auto rank = static_cast<std::size_t>(
        std::find(marks.ranked.begin(), marks.ranked.end(), cell) - marks.ranked.begin());
    if (rank < std::min(marks.ranked.size(), max_ranks)) {
        return {static_cast<char>('1' + rank), paint_advice, false};
    }
    if (holds(marks.fouls, cell)) {
        return {'!', paint_foul, false};
    }
    return {glyph, nullptr, false};
}

std::string letters_line(int32_t size) {
    std::string line = "   ";
    for (int32_t x = 0; x < size; ++x) {
        line += ' ';
        line += column_letter(x);
    }
    return line + "\n";
}

// One row: separators sit between the cells, so brackets can frame the last
// move and stars flank the stones of a five.
std::string row_text(const game_record& game, const board_marks& marks, int32_t y) {
    const int32_t size = game.size();
    const auto last = game.last_move();
    std::vector<drawn_cell> cells;
    // Cell x has slot x on its left and slot x + 1 on its right, so neighbours share a slot and a
    // row needs one more slot than it has cells.
    std::string separators(static_cast<std::size_t>(size + 1), ' ');
    for (int32_t x = 0; x < size; ++x) {
        const int32_t cell = game.cell_of({x, y});
        cells.push_back(draw_cell(game, marks, cell));
        const auto left = static_cast<std::size_t>(x);
        if (cells.back().in_five) {
            separators[left] = '*';
            separators[left + 1] = '*';
        }
    }
    // The brackets need a pass of their own: set in the loop above, the right one could be
    // overwritten by the star of the next stone in a five.
    for (int32_t x = 0; x < size; ++x) {
        if (last && *last == game.cell_of({x, y})) {
            separators[static_cast<std::size_t>(x)] = '[';
            separators[static_cast<std::size_t>(x + 1)] = ']';
        }
    }
    const std::string number = std::to_string(y + 1);
    // Padding to three characters matches the three spaces that open the letter lines. The
    // subtraction is unsigned, so row numbers must stay within three digits.
    std::string text = std::string(3 - number.size(), ' ') + number;
    for (int32_t x = 0; x < size; ++x) {
        const drawn_cell& c = cells[static_cast<std::size_t>(x)];
        text += separators[static_cast<std::size_t>(x)];
        // Paint wraps the glyph alone and is reset straight after it, so separators stay plain and
        // the escape sequences don't shift the columns.
        const bool painted = marks.colour && c.paint != nullptr;
        text += painted ? c.paint : "";
        text += c.glyph;
        text += painted ? paint_reset : "";
    }
    text += separators[static_cast<std::size_t>(size)];
    return text + number + "\n";
}

} // namespace

std::string cell_name(const game_record& game, int32_t cell) {
    const apps::point p = game.point_of(cell);
    std::string name(1, column_letter(p.x));
    name += std::to_string(p.y + 1);
    return name;
}

std::string move_text(const game_record& game, int32_t cell) {
    const apps::point p = game.point_of(cell);
    return cell_name(game, cell) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

std::string render_board(const game_record& game, const board_marks& marks) {
    std::string text = letters_line(game.size());
    for (int32_t y = 0; y < game.size(); ++y) {
        text += row_text(game, marks, y);
    }
    return text + letters_line(game.size());
}

} // namespace lanthor::play
