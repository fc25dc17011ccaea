// Boards drawn as text, for tests.
//
//   board_from_rows({"..X..",
//                    ".O[X]..",     <- brackets mark one cell, the "move"
//                    "....."}, 1)
//
// X is the given player, O the other one (3 - player), '.' or ' ' empty, a
// digit its own value (so '3' or '7' put values the host should never use).
// Rows run from y = 0 down, each row from x = 0 to the right. Brackets take
// no room: "[X]" is one cell, and "[.]" marks an empty one.
//
// place_line() lays a one-line pattern such as ".X.[X]XX.X." or "|.X[X]X.|"
// along one of the four directions of an otherwise empty board; '|' stands
// for the board's edge and every side without one gets two empty cells.
//
// The header uses the standard library only. A malformed drawing is a bug in
// the test itself: it prints the drawing and aborts.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lanthor_test {

struct test_board {
    int32_t size = 0;
    std::vector<int32_t> cells; // exactly size * size entries
    int32_t mark_x = -1;        // the bracketed cell, -1 when none
    int32_t mark_y = -1;

    int32_t* data() { return cells.data(); }
    const int32_t* data() const { return cells.data(); }
    int32_t index(int32_t x, int32_t y) const { return x + y * size; }
    int32_t& at(int32_t x, int32_t y) { return cells[static_cast<std::size_t>(index(x, y))]; }
    int32_t at(int32_t x, int32_t y) const { return cells[static_cast<std::size_t>(index(x, y))]; }
    int32_t mark_index() const { return index(mark_x, mark_y); }
};

[[noreturn]] inline void bad_drawing(std::string_view what, std::string_view drawing) {
    std::fprintf(stderr, "bad test board (%.*s): \"%.*s\"\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(drawing.size()), drawing.data());
    std::abort();
}

inline test_board empty_board(int32_t size) {
    test_board b;
    b.size = size;
    b.cells.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    return b;
}

// The value a drawn character stands for; false when it is not a cell.
inline bool cell_value(char c, int32_t player, int32_t& value) {
    if (c == '.' || c == ' ') {
        value = 0;
    } else if (c == 'X') {
        value = player;
    } else if (c == 'O') {
        value = 3 - player;
    } else if (c >= '0' && c <= '9') {
        value = c - '0';
    } else {
        return false;
    }
    return true;
}

// The rows drawn into the top-left corner of an empty size x size board.
inline test_board board_from_rows(int32_t size, std::span<const std::string_view> rows,
                                  int32_t player = 1) {
    test_board b = empty_board(size);
    int32_t y = 0;
    for (std::string_view row : rows) {
        if (y >= size) {
            bad_drawing("more rows than the board has", row);
        }
        int32_t x = 0;
        bool in_mark = false;
        for (char c : row) {
            if (c == '[') {
                if (in_mark || b.mark_x >= 0) {
                    bad_drawing("second mark", row);
                }
                in_mark = true;
                continue;
            }
            if (c == ']') {
                if (!in_mark) {
                    bad_drawing("unopened mark", row);
                }
                in_mark = false;
                continue;
            }
            int32_t value = 0;
            if (!cell_value(c, player, value)) {
                bad_drawing("unknown cell character", row);
            }
            if (x >= size) {
                bad_drawing("row wider than the board", row);
            }
            if (in_mark) {
                b.mark_x = x;
                b.mark_y = y;
            }
            b.at(x, y) = value;
            ++x;
        }
        if (in_mark) {
            bad_drawing("unclosed mark", row);
        }
        ++y;
    }
    return b;
}

inline test_board board_from_rows(int32_t size, std::initializer_list<std::string_view> rows,
                                  int32_t player = 1) {
    return board_from_rows(size, std::span<const std::string_view>(rows.begin(), rows.size()),
                           player);
}

// A square drawing: as many rows as each row has cells.
inline test_board board_from_rows(std::initializer_list<std::string_view> rows,
                                  int32_t player = 1) {
    return board_from_rows(static_cast<int32_t>(rows.size()), rows, player);
}

// The four line directions (dx, dy) in scan order.
inline constexpr std::array<int32_t, 4> line_dx = {1, 0, 1, 1};
inline constexpr std::array<int32_t, 4> line_dy = {0, 1, 1, -1};

struct line_board {
    test_board board;
    int32_t x = 0; // the bracketed cell
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
};

// The pattern laid along direction `direction` (0 to 3, as in line_dx).
inline line_board place_line(std::string_view pattern, int direction, int32_t player) {
    std::vector<int32_t> values;
    int32_t mark = -1;
    bool lead_edge = false;
    bool trail_edge = false;
    bool in_mark = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '|') {
            if (i == 0) {
                lead_edge = true;
            } else if (i + 1 == pattern.size()) {
                trail_edge = true;
            } else {
                bad_drawing("edge inside the line", pattern);
            }
        } else if (c == '[') {
            in_mark = true;
        } else if (c == ']') {
            in_mark = false;
        } else {
            int32_t value = 0;
            if (!cell_value(c, player, value)) {
                bad_drawing("unknown cell character", pattern);
            }
            if (in_mark) {
                mark = static_cast<int32_t>(values.size());
            }
            values.push_back(value);
        }
    }
    if (mark < 0) {
        bad_drawing("no bracketed cell", pattern);
    }
    const int32_t length = static_cast<int32_t>(values.size());
    const int32_t margin = 2;
    const int32_t start = lead_edge ? 0 : margin;
    const int32_t size = start + length + (trail_edge ? 0 : margin);
    line_board line{empty_board(size), 0, 0, line_dx[static_cast<std::size_t>(direction)],
                    line_dy[static_cast<std::size_t>(direction)]};
    auto position = [&](int32_t k, int32_t& cx, int32_t& cy) {
        const int32_t along = start + k;
        switch (direction) {
        case 0:
            cx = along;
            cy = size / 2;
            break;
        case 1:
            cx = size / 2;
            cy = along;
            break;
        case 2:
            cx = along;
            cy = along;
            break;
        default:
            cx = along;
            cy = size - 1 - along;
            break;
        }
    };
    for (int32_t k = 0; k < length; ++k) {
        int32_t cx = 0;
        int32_t cy = 0;
        position(k, cx, cy);
        line.board.at(cx, cy) = values[static_cast<std::size_t>(k)];
    }
    position(mark, line.x, line.y);
    line.board.mark_x = line.x;
    line.board.mark_y = line.y;
    return line;
}

// The board drawn back as rows, for failure messages.
inline std::string to_text(const test_board& b) {
    std::string text;
    for (int32_t y = 0; y < b.size; ++y) {
        for (int32_t x = 0; x < b.size; ++x) {
            const int32_t v = b.at(x, y);
            text += (v >= 0 && v <= 9) ? (v == 0 ? '.' : static_cast<char>('0' + v)) : '?';
        }
        text += '\n';
    }
    return text;
}

} // namespace lanthor_test
