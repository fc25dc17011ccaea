// The incremental position checked against a full recomputation.
//
// Builds with LANTHOR_SELF_CHECK (the debug and sanitizer presets) re-derive,
// at every node and every leaf of the incremental move choice, what the
// plain form would find on the host's board: the node's candidates by the
// straightforward scan, the leaf's score by the full board evaluation. A
// difference stops the program at once with the position and both answers,
// so a fault in the near counts, the candidate span or the change walk shows
// at its first wrong node or leaf and not only as a different final move.
// The checks allocate and cost about what the plain form does; builds
// without the option do not contain them.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/eval_snapshot.h"
#include "board/coded_board.h"

namespace lanthor {

// The host's board a coded board stands for: 0, 1 and 2 as they are, 3 for a
// cell of any other value. The line scans, the board evaluation and the
// candidate test only ever compare a cell with 0, 1 and 2, so for players 1
// and 2 this board searches and scores exactly as the host's board does.
std::vector<int32_t> decode_board(const uint8_t* coded, const coded_layout& layout);

// The incremental position being checked.
struct checked_position {
    const uint8_t* coded;
    coded_layout layout;
    const int32_t* path; // the coded cells of the stones placed since the root
    int32_t path_count;
};

// The window and side a leaf is scored for.
struct leaf_window {
    int32_t x;
    int32_t y;
    int32_t scope;
    int32_t player;
};

// Returns when `score` is the board evaluation of the position; otherwise
// writes the position, both values and `changes` (where the position differs
// from the snapshot named `snapshot` it was scored from) to standard error
// and aborts.
void check_leaf_score(const checked_position& pos, const leaf_window& window, int32_t score,
                      const cell_change* changes, int32_t change_count, const char* snapshot);

// Returns when `tried` (coded cells, in the order a node tries them) are the
// position's candidates as the straightforward scan finds them: every empty
// cell, in index order, with a non-empty cell in its 5 x 5 block; otherwise
// writes the position and the first expected and actual candidate that
// differ to standard error and aborts.
void check_node_candidates(const checked_position& pos, const int32_t* tried, int32_t tried_count);

} // namespace lanthor
