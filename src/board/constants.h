// Every tuned number of the engine, in one place.
#pragma once

#include <cstdint>

namespace lanthor {

// Cell values. The library writes only empty, the player and the opponent.
inline constexpr int32_t empty_cell = 0;
inline constexpr int32_t first_player = 1; // the restricted side
inline constexpr int32_t second_player = 2;

// The largest edge whose square still fits in a signed 32-bit cell count.
inline constexpr int32_t max_board_size = 46340;

// Pattern scores of one direction through a cell (the point evaluation).
inline constexpr int32_t score_open_four = 5000;   // XXXX with at least one free end
inline constexpr int32_t score_four = 500;         // exactly one four in the line
inline constexpr int32_t score_open_three = 500;   // run of three, both ends free
inline constexpr int32_t score_three = 50;         // exactly one three in the line
inline constexpr int32_t score_open_two = 50;      // .XX. with room for five
inline constexpr int32_t score_half_open_two = 10; // OXX. with room for five
inline constexpr int32_t centre_bonus_weight = 5;  // per unit of closeness to the centre

// A cell that makes five (or, for the second player, more) is a win; a cell
// where the first player would foul is a loss.
inline constexpr int32_t score_win = 10000;
inline constexpr int32_t score_foul = -10000;

// An empty cell costs its owner only when the opponent could build at least a
// four or an open three there (both score 500, so 499 is the cut).
inline constexpr int32_t empty_threat_threshold = 499;
inline constexpr int32_t empty_threat_weight = 2;

// Lengths that the line scan and the referee compare with.
inline constexpr int32_t five_length = 5;
inline constexpr int32_t four_length = 4;
inline constexpr int32_t three_length = 3;
inline constexpr int32_t two_length = 2;
inline constexpr int32_t room_needed = 4; // free cells beside a stone for a five

// The search: scores lie in [-score_bound, score_bound]; a node without a
// candidate returns its sentinel, and the shared bounds start there.
inline constexpr int32_t score_bound = 2000000;
inline constexpr int32_t leaf_depth = 4;      // the move, a reply, an answer, a reply
inline constexpr int32_t candidate_reach = 2; // a candidate lies this close to a stone

// Evaluation window: a scope at or below this limit scores only the 3 x 3
// block around the window centre.
inline constexpr int32_t narrow_scope_limit = 5;
inline constexpr int32_t narrow_window_reach = 1;

} // namespace lanthor
