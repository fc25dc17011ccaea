// A slow, obviously correct model of the engine, written from the rules of the
// game and the engine's documented behaviour with plain loops and no code in
// common with src/. The tests compare the engine against it on random boards.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace oracle {

struct board_view {
    const int32_t* cells;
    int32_t size;

    bool on(int32_t cx, int32_t cy) const { return cx >= 0 && cx < size && cy >= 0 && cy < size; }
    int32_t at(int32_t cx, int32_t cy) const { return cells[cx + cy * size]; }
};

struct line_info {
    int32_t count;
    int32_t open_ends;
    int32_t threes;
    int32_t fours;
};

int32_t check_line(board_view b, int32_t dx, int32_t dy, int32_t player, int32_t sx, int32_t sy,
                   int32_t step);
line_info get_line_info(board_view b, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t player);
int32_t get_line_five(board_view b, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t player);
int32_t evaluate_point(board_view b, int32_t x, int32_t y, int32_t player);

// Rounds n (any integer) to the nearest value with at most 24 significant
// bits, ties to the even one: what storing n * 2^k in a float does.
int64_t round_to_float(int64_t n);

// The own-stone step total + 1.5 * value, worked out in integers: every
// quantity is kept in halves, so the sum is exact before its one rounding.
int32_t add_one_and_a_half(int32_t total, int32_t value);

int32_t evaluate_board(board_view b, int32_t x, int32_t y, int32_t scope, int32_t player);
int32_t is_candidate(board_view b, int32_t i);

struct search_counts {
    int64_t evaluations = 0;
};

int32_t search(int32_t* cells, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t depth,
               int32_t& alpha, int32_t& beta, bool maximizing, int32_t player,
               search_counts& counts);

struct root_result {
    int32_t best = -2000000;
    std::vector<int32_t> ties;       // best-scored cells, index order
    std::vector<int32_t> candidates; // every root cell tried, index order
    std::vector<int32_t> scores;     // their scores, same order
    int64_t evaluations = 0;
};

root_result score_root_moves(int32_t* cells, int32_t size, int32_t x, int32_t y, int32_t scope,
                             int32_t player);

// k (from 1) for count tied cells and the draw r = m * 2^-24.
int32_t pick_tie(int32_t count, uint32_t m);

// The move for the draw r = m * 2^-24.
int32_t best_move(int32_t* cells, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t player,
                  uint32_t m);

// A random board for the comparisons: each cell a stone with probability
// `density` (either player alike), and with probability `stray` some value a
// host should never store (3, 7 or -1).
std::vector<int32_t> random_board(std::mt19937& rng, int32_t size, double density, double stray);

} // namespace oracle
