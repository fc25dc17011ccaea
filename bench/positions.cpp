/*
 * Builds three tables of board positions and folds the engine's answers on them into two 64-bit
 * hashes. One table comes from games the engine plays against itself, the others from seeded
 * generators that never call the engine. Each table is built on first use, kept in a
 * function-local static and handed out by const reference, so the signature functions work on
 * copies of the boards. Seeds, list order and the order of random draws all shape the boards, and
 * the order of the add calls shapes the hashes, so reordering any of them changes the printed
 * signatures.
 */
#include "positions.h"

#include <cstdio>

#include "analysis/board_eval.h"
#include "board/constants.h"
#include "board/wrapping.h"
#include "referee/game_end.h"
#include "search/move_selection.h"

namespace lanthor::bench {
namespace {

// Tie-break draws for building the table: a 64-bit LCG whose top 24 bits
// make r = m * 2^-24, the same form as the engine's own source.
thread_local uint64_t draw_state = 0;

// The shift by 40 leaves 24 bits, which a float holds exactly, so the result lies in [0, 1) and
// never rounds up to 1. The unsigned state wraps modulo 2^64 by design.
float fixed_draw() {
    draw_state = draw_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>(draw_state >> 40U) / 16777216.0f;
}

// Both scopes feed both signatures, and this one also picks the moves of the self-played games, so
// changing it changes the fixed table itself.
constexpr int32_t wide_scope = 100;
constexpr int32_t narrow_scope = 3;

// Plays `plies` moves from an empty board, or fewer if the game ends.
position play_game(int32_t size, int32_t plies, uint64_t seed) {
    // Restarting the draws here makes a game depend on its own seed alone, not on games played
    // before it on this thread.
    draw_state = seed;
    position pos{"",       size,     std::vector<int32_t>(static_cast<std::size_t>(size * size), 0),
                 size / 2, size / 2, 1};
    for (int32_t ply = 0; ply < plies; ++ply) {
        const int32_t move = get_best_move(pos.board.data(), size, pos.last_x, pos.last_y,
                                           wide_scope, pos.player, fixed_draw);
        // A negative result means no move to play; the board stays as it is and the same player
        // remains to move.
        if (move < 0) {
            break;
        }
        pos.board[static_cast<std::size_t>(move)] = pos.player;
        // Cells are numbered x + y * size: on a 15-cell board move 37 is x 7, y 2.
        pos.last_x = move % size;
        pos.last_y = move / size;
        // Asked before the swap below, because the check takes the player who has just moved.
        const game_status status =
            check_game_end(pos.board.data(), size, pos.last_x, pos.last_y, pos.player);
        // Swaps 1 and 2. It comes before the break so that a finished game also records the side
        // to move next.
        pos.player = 3 - pos.player;
        if (status != game_status::game_on) {
            break;
        }
    }
    // The name carries the plies asked for, even when the game ended sooner.
    pos.name = std::to_string(size) + "x" + std::to_string(size) + "/ply" + std::to_string(plies);
    return pos;
}

struct fnv1a {
    uint64_t hash = 0xcbf29ce484222325ULL;
    void add(int64_t v) {
        // Takes the value byte by byte from the lowest, so the hash does not depend on the
        // machine's byte order. Every value counts as eight bytes: 1 goes in as 01 and seven
        // zeros, and a negative int32_t is sign-extended first.
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= static_cast<uint64_t>(v >> (8 * byte)) & 0xffU;
            hash *= 0x100000001b3ULL;
        }
    }
    std::string hex() const {
        // Sixteen zero-padded digits and the terminator.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return text;
    }
};

struct cluster_shape {
    int32_t size;
    int32_t stones;
    int32_t span; // edge of the square around the centre that holds them
};

// `shape.stones` stones, the players alternating from the first, on empty
// cells drawn from the square; the generator is the table's own, so the
// boards are the same everywhere.
position make_cluster(const cluster_shape& shape, uint64_t seed) {
    uint64_t state = seed;
    const auto next = [&state](int32_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 31 bits keep the remainder within int32_t; the result runs from 0 to bound - 1,
        // and bound must be above 0.
        return static_cast<int32_t>((state >> 33U) % static_cast<uint64_t>(bound));
    };
    position pos{std::to_string(shape.size) + "x" + std::to_string(shape.size) + "/" +
                     std::to_string(shape.stones),
                 shape.size,
                 std::vector<int32_t>(static_cast<std::size_t>(shape.size * shape.size), 0),
                 0,
                 0,
                 1};
    // For size 15 and span 9 the corner is 3, so stones fall on columns and rows 3 to 11.
    const int32_t corner = (shape.size - shape.span) / 2;
    // Only a stone placed on an empty cell counts, and an occupied one costs a new draw of both
    // coordinates. The loop ends only if stones is at most span * span: 210 stones fit the 225
    // cells of a 15 by 15 square.
    for (int32_t placed = 0; placed < shape.stones;) {
        const int32_t x = corner + next(shape.span);
        const int32_t y = corner + next(shape.span);
        int32_t& cell = pos.board[static_cast<std::size_t>(x + y * shape.size)];
        if (cell == 0) {
            cell = pos.player;
            pos.player = 3 - pos.player;
            pos.last_x = x;
            pos.last_y = y;
            ++placed;
        }
    }
    return pos;
}

// `count` boards of 1 to 19 cells a side, every other one holding one or two
// stones and the rest stones of both players scattered over the whole board,
// from 3% to two thirds full; each window centre lies somewhere on the board
// or just off it. These are the shapes the clusters never make: stones on the
// edges and in the corners, and a search whose own stones reach cells that
// no stone of the board does.
std::vector<position> make_scattered(int32_t count, uint64_t seed) {
    uint64_t state = seed;
    const auto next = [&state](int32_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int32_t>((state >> 33U) % static_cast<uint64_t>(bound));
    };
    std::vector<position> boards;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t size = 1 + next(19);
        const int32_t percent = 3 + next(64);
        // Braced initialisers run left to right, so the centre's x is drawn before its y. Each
        // ranges from -1 to size, one cell off the board on either side.
        position pos{"scattered/" + std::to_string(k),
                     size,
                     std::vector<int32_t>(static_cast<std::size_t>(size * size), 0),
                     next(size + 2) - 1,
                     next(size + 2) - 1,
                     1};
        if (k % 2 == 0) {
            for (int32_t stones = 1 + next(2); stones > 0; --stones) {
                // The right side of the assignment is evaluated first, so the stone's player is
                // drawn before its cell. Two stones may land on one cell, the later replacing the
                // earlier.
                pos.board[static_cast<std::size_t>(next(size * size))] = 1 + next(2);
            }
        } else {
            for (int32_t& cell : pos.board) {
                // The second draw happens only for a filled cell, so changing the fill rate also
                // shifts every later board.
                if (next(100) < percent) {
                    cell = 1 + next(2);
                }
            }
        }
        boards.push_back(std::move(pos));
    }
    return boards;
}

} // namespace

const std::vector<position>& scaling_positions() {
    static const std::vector<position> table = [] {
        std::vector<position> positions;
        uint64_t seed = 101;
        // Each shape takes the next seed by its place in the list, so a shape inserted in the
        // middle changes the boards after it.
        for (const cluster_shape& shape :
             {cluster_shape{15, 20, 9}, cluster_shape{15, 40, 11}, cluster_shape{19, 60, 13},
              cluster_shape{25, 100, 17}, cluster_shape{50, 60, 13}, cluster_shape{100, 60, 13},
              // Small and nearly full boards, where a move costs little
              // either way.
              cluster_shape{5, 12, 5}, cluster_shape{9, 70, 9}, cluster_shape{15, 210, 15},
              cluster_shape{100, 3000, 100}}) {
            positions.push_back(make_cluster(shape, seed++));
        }
        // Marks the 100 x 100 board with 3000 stones, which must therefore stay last in the list.
        positions.back().heavy = true;
        return positions;
    }();
    return table;
}

const std::vector<position>& scattered_positions() {
    static const std::vector<position> table = make_scattered(100, 7);
    return table;
}

const std::vector<position>& fixed_positions() {
    static const std::vector<position> table = [] {
        std::vector<position> positions;
        uint64_t seed = 1;
        for (int32_t size : {9, 15, 19}) {
            for (int32_t plies : {6, 20, 40}) {
                positions.push_back(play_game(size, plies, seed++));
            }
        }
        return positions;
    }();
    return table;
}

std::string engine_signature() {
    fnv1a sig;
    for (const position& original : fixed_positions()) {
        std::vector<int32_t> board = original.board;
        // One slot per cell; only the first root.ties entries are hashed.
        std::vector<int32_t> ties(board.size());
        for (int32_t scope : {wide_scope, narrow_scope}) {
            const root_scores root =
                score_root_moves(board.data(), original.size, original.last_x, original.last_y,
                                 scope, original.player, ties.data());
            sig.add(root.best);
            sig.add(root.candidates);
            sig.add(root.evaluations);
            for (int32_t t = 0; t < root.ties; ++t) {
                sig.add(ties[static_cast<std::size_t>(t)]);
            }
            sig.add(evaluate_board(board.data(), original.size, original.last_x, original.last_y,
                                   scope, original.player));
        }
    }
    return sig.hex();
}

std::string scaling_signature() {
    fnv1a sig;
    // The pointers stay valid because both tables are static and never change once built.
    std::vector<const position*> table;
    for (const position& pos : scaling_positions()) {
        table.push_back(&pos);
    }
    for (const position& pos : scattered_positions()) {
        table.push_back(&pos);
    }
    for (const position* pos : table) {
        const position& original = *pos;
        const std::vector<int32_t> board = original.board;
        std::vector<int32_t> ties(board.size());
        std::vector<int32_t> scores(board.size());
        for (int32_t scope : {wide_scope, narrow_scope}) {
            for (int32_t player : {first_player, second_player}) {
                // Each search gets a fresh copy, so the candidate scores and the evaluation below
                // read the board as the table holds it.
                std::vector<int32_t> work = board;
                const root_scores root =
                    score_root_moves(work.data(), original.size, original.last_x, original.last_y,
                                     scope, player, ties.data());
                sig.add(root.best);
                sig.add(root.candidates);
                sig.add(root.evaluations);
                for (int32_t t = 0; t < root.ties; ++t) {
                    sig.add(ties[static_cast<std::size_t>(t)]);
                }
                sig.add(root_candidate_scores(board.data(), original.size, original.last_x,
                                              original.last_y, scope, player, scores.data()));
                for (std::size_t cell = 0; cell < scores.size(); ++cell) {
                    // Cells left at int32_min are skipped. The others add their index with their
                    // score, so the same score on another cell gives a different hash.
                    if (scores[cell] != int32_min) {
                        sig.add(static_cast<int64_t>(cell));
                        sig.add(scores[cell]);
                    }
                }
                sig.add(evaluate_board(board.data(), original.size, original.last_x,
                                       original.last_y, scope, player));
            }
        }
    }
    return sig.hex();
}

} // namespace lanthor::bench
