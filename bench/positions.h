// A fixed table of game positions for the benchmark and its signature.
//
// The positions come from games the engine plays against itself with the
// tie-break draws taken from a fixed sequence, so the table is the same on
// every machine and compiler, and it changes only when the engine's
// behaviour does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lanthor::bench {

struct position {
    std::string name;
    int32_t size;
    std::vector<int32_t> board;
    int32_t last_x; // the last move: the evaluation window's centre
    int32_t last_y;
    int32_t player;     // the side to move
    bool heavy = false; // the plain form takes seconds: left out of the forms check
};

// The benchmark table: boards of 9, 15 and 19 cells a side, early, middle
// and late in a game.
const std::vector<position>& fixed_positions();

// The scaling table: boards from 15 to 100 cells a side, each a cluster of
// stones of both players around the centre (the last one placed is the
// window centre), from a fixed generator, three small or nearly full boards,
// and a 100 x 100 board 30% full. The first player is to move when the
// counts are equal.
const std::vector<position>& scaling_positions();

// A hundred small boards of 1 to 19 cells a side that no game makes: one or
// two stones anywhere, or stones scattered over the whole board from 3% to
// two thirds full, with window centres on the board or just off it. Not
// benchmarked: they hold the incremental form to the plain one where the
// clusters do not reach (the edges, and cells only the search's own stones
// make candidates).
const std::vector<position>& scattered_positions();

// A hash of what the engine answers on every position of the table: the root
// scores and tie lists for a wide and a narrow scope, the number of board
// evaluations, and the board evaluation itself. Printed in hexadecimal.
std::string engine_signature();

// The same for the scaling table (its heavy board included) and the
// scattered boards, for both players and both scopes: the best score, the candidate
// count, the board evaluations and the tie list of every move choice, every
// root candidate's score (root_candidate_scores) and the board evaluation.
// It reaches what the fixed table misses of the incremental form: large
// boards, edges, sparse boards, and every candidate's score, not just the
// best. Printed in hexadecimal.
std::string scaling_signature();

} // namespace lanthor::bench
