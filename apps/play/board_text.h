// The board in text, with the marks the terminal game puts on it.
//
// Columns are letters from a (x = 0) and rows are numbers from 1 at the top
// (y = 0), so "h8" and "7,7" name the same cell.
//
//       a b c d e f g
//     1 . . . . . . . 1
//     2 O O O O . + . 2      + the hint
//     3*X*X*X*X[X]. . 3      * beside the stones of the winning five,
//     4 . ! . . . 3 . 4        [ ] around the last move, ! a cell where
//                              X may not play, 1 to 9 the engine's ranks
//
// Every mark is a character of its own, so the drawing says everything
// without colour; with colour the marked cells are painted too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/game_record.h"

namespace lanthor::play {

struct board_marks {
    std::vector<int32_t> five;   // stones of the winning line(s)
    std::vector<int32_t> fouls;  // empty cells where the first player may not play
    std::vector<int32_t> ranked; // empty cells drawn as 1, 2, ... 9, best first
    std::optional<int32_t> hint; // an empty cell drawn as +
    bool colour = false;         // ANSI colours as well as the characters
};

// "h8" for x = 7, y = 7.
std::string cell_name(const apps::game_record& game, int32_t cell);

// "h8 (7,7)": the name and the 0-based coordinates.
std::string move_text(const apps::game_record& game, int32_t cell);

// The board: column letters above and below, row numbers at both sides, X
// for the first player, O for the second, the last move in brackets, and
// the marks.
std::string render_board(const apps::game_record& game, const board_marks& marks = {});

} // namespace lanthor::play
