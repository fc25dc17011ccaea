// The search, written once over a position type.
//
// Two positions run it. board_position is the host's int32 board: stones go
// on it in place and every leaf is scored in full; the exported search runs
// on it, and so does the plain move choice, which serves every input and is
// the yardstick for the other. coded_position is the coded board with its
// near counts, root candidate list and snapshots, scoring leaves by
// difference; the library's move choice runs on it. Because the loops below
// are the only ones, both forms try the same cells in the same order and move
// the same shared bounds; a position only answers the questions the loops
// ask, and must answer them as the host's board would.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "board/constants.h"
#include "board/wrapping.h"
#include "search/root_scores.h"

namespace lanthor {

// Cells in a position's own numbering, first to last; empty when first is
// past last.
struct cell_span {
    int32_t first;
    int32_t last;
};

// Where a node stands: its depth, and whether it maximises (the player
// moves) or minimises (the opponent moves). The exported search is given
// both at run time; the move choice's nodes below the root are known when
// it compiles, so their loops are made for each level and go without the
// tests and the calls that only say which level they are on.
struct run_time_level {
    int32_t depth;
    bool maximizing;

    bool is_leaf() const { return depth >= leaf_depth; }
    run_time_level child() const { return {wrap_add(depth, 1), !maximizing}; }
};

template <int32_t Depth, bool Maximizing>
struct fixed_level {
    static constexpr int32_t depth = Depth;
    static constexpr bool maximizing = Maximizing;

    static constexpr bool is_leaf() { return Depth >= leaf_depth; }
    static constexpr auto child() {
        if constexpr (Depth >= leaf_depth) {
            return fixed_level{}; // never searched: a leaf has no children
        } else {
            return fixed_level<Depth + 1, !Maximizing>{};
        }
    }
};

// What the loops ask of a position. Cells are the position's own numbers,
// which must run in the host's index order. A position may keep what its
// answers cost to find (the two candidate questions are asked in the order
// the loops below ask them), but the answers depend on the board alone.
// Every question but the first names the level of the node that asks (a
// run_time_level or, for the move choice, a fixed_level), so that a
// position may know the depth it stands at without counting its stones.
//   stone_for(maximizing)          the stone the side to move places
//   candidate_span(level)          where the candidates of the current position
//                                  lie: the first candidate (a cell past the last
//                                  when there is none) and a last bound
//   candidate_from(c, last, level) the first candidate in [c, last], or a cell
//                                  past last when there is none (c at most last + 1),
//                                  asked after the candidate c - 1
//   place(c, s, level)             put a stone on an empty candidate
//   remove(c, level)               and take it off (c the node's stone, s its side's)
//   evaluate(level)                the leaf score of the current position
//   host_index(c)                  c's index on the host's board
//   evaluations()                  leaves scored so far
// A level is the node's that places the stone or asks for candidates, and
// the leaf's own for evaluate.
template <typename P>
concept search_position = requires(P& pos, const P& view, int32_t cell,
                                   typename P::stone_type stone, bool maximizing,
                                   fixed_level<1, false> node, fixed_level<leaf_depth, true> leaf) {
    { view.stone_for(maximizing) } -> std::same_as<typename P::stone_type>;
    { pos.candidate_span(node) } -> std::same_as<cell_span>;
    { pos.candidate_from(cell, cell, node) } -> std::same_as<int32_t>;
    pos.place(cell, stone, node);
    pos.remove(cell, node);
    { pos.evaluate(leaf) } -> std::same_as<int32_t>;
    { view.host_index(cell) } -> std::same_as<int32_t>;
    { view.evaluations() } -> std::same_as<int64_t>;
};

// The score of the node at `level` (a leaf from leaf_depth on): a
// maximising node tries the player's stones, a minimising one the
// opponent's, each candidate in index order. alpha and beta are the move
// choice's two bound cells: nodes update them in place and nothing restores
// them, so once beta <= alpha has held it holds for the rest of the move
// choice. The position is restored before returning.
template <search_position Position, typename Level>
int32_t search_level(Position& pos, Level level, int32_t& alpha, int32_t& beta) {
    if (level.is_leaf()) {
        return pos.evaluate(level);
    }
    const bool maximizing = level.maximizing;
    const auto stone = pos.stone_for(maximizing);
    const auto child = level.child();
    int32_t best = maximizing ? -score_bound : score_bound;
    const cell_span span = pos.candidate_span(level);
    for (int32_t c = span.first; c <= span.last; c = pos.candidate_from(c + 1, span.last, level)) {
        pos.place(c, stone, level);
        // A leaf child is scored here, without a call that would only say so.
        const int32_t v =
            child.is_leaf() ? pos.evaluate(child) : search_level(pos, child, alpha, beta);
        pos.remove(c, level);
        if (maximizing) {
            best = std::max(best, v);
            alpha = std::max(alpha, best);
        } else {
            best = std::min(best, v);
            beta = std::min(beta, best);
        }
        if (beta <= alpha) {
            break;
        }
    }
    return best;
}

// The node at `depth`, as the exported search is asked for it.
template <search_position Position>
int32_t search_node(Position& pos, int32_t depth, bool maximizing, int32_t& alpha, int32_t& beta) {
    return search_level(pos, run_time_level{depth, maximizing}, alpha, beta);
}

// The move choice's root: every candidate in index order gets the player's
// stone and the search of the three plies below it, all of them under one
// pair of bounds. Writes the cells sharing the best score into tie_list, in
// index order, and every candidate's score at its host index into `scores`
// when that is not null. The position is restored before returning.
// Once the node at the end of the first root move's line of first
// candidates has returned, beta <= alpha holds (beta is at most its score,
// and its parent raises alpha to that), so from then on every node below the
// root tries its first candidate only: a position may size what it keeps by
// the cells such paths reach.
template <search_position Position>
root_scores search_root(Position& pos, int32_t* tie_list, int32_t* scores) {
    int32_t alpha = -score_bound;
    int32_t beta = score_bound;
    root_scores root{-score_bound, 0, 0, 0};
    constexpr fixed_level<0, true> level{};
    const auto stone = pos.stone_for(level.maximizing);
    const cell_span span = pos.candidate_span(level);
    for (int32_t c = span.first; c <= span.last; c = pos.candidate_from(c + 1, span.last, level)) {
        pos.place(c, stone, level);
        const int32_t v = search_level(pos, level.child(), alpha, beta);
        pos.remove(c, level);
        record_root_move(root, tie_list, scores, pos.host_index(c), v);
    }
    root.evaluations = pos.evaluations();
    return root;
}

} // namespace lanthor
