// The incremental position checked against a full recomputation.
//
// Builds with LANTHOR_SELF_CHECK (the debug and sanitizer presets) work out
// again, at every node and every leaf of the incremental move choice, what
// the plain form would find on the host's board: the node's candidates by
// the straightforward rule, the leaf's score by the full board evaluation. A
// difference stops the program at once with the position and both answers,
// so a fault in the near counts, the candidate span or the change walk shows
// at its first wrong node or leaf, not only as a different final move.
//
// The board the checks read is the coded root board decoded once, with the
// stones of the current line of the search put on it while a check runs. It
// is kept apart from the coded board on purpose: a search that left the
// coded board wrong (a stone not taken back, a cell lifted and not put back)
// fails its next check instead of being checked against its own mistake.
// The checks use scratch of their own beside the position's and cost about
// what the plain form does; builds without the option do not contain them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "analysis/eval_snapshot.h"
#include "board/coded_board.h"
#include "board/constants.h"

namespace lanthor {

// The host's board a coded board stands for: 0, 1 and 2 as they are, 3 for a
// cell of any other code. The line scans, the board evaluation and the
// candidate test only ever compare a cell with 0, 1 and 2, so for players 1
// and 2 this board searches and scores exactly as the host's board does.
void decode_board(const uint8_t* coded, const coded_layout& layout, int32_t* board);

// A rectangle of cells, x0 to x1 and y0 to y1; empty when x1 < x0.
struct cell_box {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// The checks' own arrays, size * size entries each, carved from the
// position's scratch in self-check builds (null elsewhere).
struct self_check_memory {
    int32_t* board;      // the decoded root board
    int32_t* stones;     // its non-empty cells, in index order
    int32_t stone_count; // how many
    cell_box stone_box;  // the smallest box that holds them
    // Work space of the candidate check: the cells with a non-empty cell in
    // their 5 x 5 block, the candidates expected and those a node tries.
    uint8_t* near;
    int32_t* expected;
    int32_t* tried;
};

// The position a check looks at: the root board with `path_count` stones of
// `path` put on it (host cell indexes and values, in the order placed).
struct checked_position {
    coded_layout layout;
    std::array<int32_t, leaf_depth> path_cells;
    std::array<int32_t, leaf_depth> path_values;
    int32_t path_count;
};

// Decodes the root board on `coded` into `memory`.
void start_self_check(const uint8_t* coded, const coded_layout& layout, self_check_memory& memory);

// The window and side a leaf is scored for.
struct leaf_window {
    int32_t x;
    int32_t y;
    int32_t scope;
    int32_t player;
};

// Returns when `score` is the board evaluation of the position; otherwise
// writes the position, both values and `changes` (coded cells where the
// position differs from the snapshot named `snapshot` it was scored from,
// with the snapshot's codes) to standard error and aborts.
void check_leaf_score(const self_check_memory& memory, const checked_position& pos,
                      const leaf_window& window, int32_t score, const cell_change* changes,
                      int32_t change_count, const char* snapshot);

// Returns when the first `tried_count` cells of memory.tried (coded cells,
// in the order a node tries them) are the position's candidates:
// every empty cell, in index order, with a non-empty cell in its 5 x 5
// block. Otherwise writes the position and the first expected and tried
// candidates that differ to standard error and aborts.
void check_node_candidates(const self_check_memory& memory, const checked_position& pos,
                           int32_t tried_count);

} // namespace lanthor
