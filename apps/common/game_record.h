// A game as the host programs keep it: the board the library borrows on each
// call, and the moves in the order they were played.
//
// Moves alternate, starting with the first player (cell value 1), so the
// colour of every stone follows from its place in the list; nothing else
// about colours needs to be stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lanthor_f32.h"

namespace lanthor::apps {

// The engine's own values, from its header.
inline constexpr int32_t empty_cell = LANTHOR_EMPTY_CELL;
inline constexpr int32_t first_player = LANTHOR_FIRST_PLAYER;
inline constexpr int32_t second_player = LANTHOR_SECOND_PLAYER;

// The engine's scope for a whole-board evaluation: any scope above
// LANTHOR_NARROW_SCOPE evaluates every cell, that scope or less only the
// 3 x 3 block around the last move.
inline constexpr int32_t full_scope = LANTHOR_WHOLE_SCOPE;

inline constexpr int32_t opponent_of(int32_t player) {
    return first_player + second_player - player;
}

struct point {
    int32_t x;
    int32_t y;
};

class game_record {
public:
    // An empty size x size board; size must be at least 1.
    explicit game_record(int32_t size);

    int32_t size() const { return size_; }
    int32_t cell_count() const { return size_ * size_; }
    bool on_board(int64_t x, int64_t y) const;
    int32_t cell_of(point p) const { return p.x + p.y * size_; }
    point point_of(int32_t cell) const { return {cell % size_, cell / size_}; }
    int32_t at(int32_t cell) const { return board_[static_cast<std::size_t>(cell)]; }
    bool is_empty_cell(int32_t cell) const {
        return cell >= 0 && cell < cell_count() && at(cell) == empty_cell;
    }

    const std::vector<int32_t>& moves() const { return moves_; }
    bool no_stones() const { return moves_.empty(); }
    bool full() const { return static_cast<int32_t>(moves_.size()) == cell_count(); }
    // The player whose turn it is: 1 after an even number of moves.
    int32_t to_move() const { return moves_.size() % 2 == 0 ? first_player : second_player; }
    // The player who made the last move; only meaningful with a stone down.
    int32_t last_mover() const { return opponent_of(to_move()); }
    std::optional<int32_t> last_move() const;
    // Where the engine centres its evaluation: the last move, or the centre
    // of the board before the first one.
    point focus() const;

    // Stores the stone of the side to move. The cell must be empty.
    void play(int32_t cell);
    // Removes the last move and answers its cell. There must be one.
    int32_t take_back();
    // Removes a stone of the side that moved last, wherever it stands in
    // the list: the last stone of that side takes its place in the order, so
    // the list still alternates. Answers false (nothing changed) when the
    // cell does not hold a stone of that side.
    bool take_back_stone(int32_t cell);

    // The referee's verdict on the last move (its stone is on the board).
    int32_t verdict() const;

    // The board as the library reads it: size * size cells.
    int32_t* board_data() { return board_.data(); }
    const int32_t* board_data() const { return board_.data(); }

private:
    int32_t size_;
    std::vector<int32_t> board_;
    std::vector<int32_t> moves_;
};

// What a check_game_end status means, as a sentence for people.
std::string describe_status(int32_t status);

// True for the statuses that end the game.
bool game_over(int32_t status);

} // namespace lanthor::apps
