/*
 * Keeps a board and its list of moves in step, so that the side to move, the last mover and the
 * focus can all be worked out from the list. Playing and taking back change both together. A
 * verdict hands the board and the last move to check_game_end, and the resulting status can then
 * be put into words or tested for the end of the game.
 */
#include "game_record.h"

#include <algorithm>
#include <cassert>

#include "lanthor_f32.h"

namespace lanthor::apps {

game_record::game_record(int32_t size)
    : size_(size),
      board_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), empty_cell) {
    assert(size >= 1);
}

bool game_record::on_board(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < size_ && y < size_;
}

std::optional<int32_t> game_record::last_move() const {
    if (moves_.empty()) {
        return std::nullopt;
    }
    return moves_.back();
}

point game_record::focus() const {
    if (moves_.empty()) {
        // Integer division: size 15 gives (7, 7), while size 20 gives (10, 10), the lower right of
        // the four middle cells.
        return {size_ / 2, size_ / 2};
    }
    return point_of(moves_.back());
}

void game_record::play(int32_t cell) {
    assert(is_empty_cell(cell));
    // to_move counts the moves, so the stone must be stored before the cell joins the list; the
    // other order would give it the opponent's colour.
    board_[static_cast<std::size_t>(cell)] = to_move();
    moves_.push_back(cell);
}

int32_t game_record::take_back() {
    assert(!moves_.empty());
    const int32_t cell = moves_.back();
    moves_.pop_back();
    board_[static_cast<std::size_t>(cell)] = empty_cell;
    return cell;
}

bool game_record::take_back_stone(int32_t cell) {
    // The range is tested before at(cell), which indexes the board unchecked.
    if (moves_.empty() || cell < 0 || cell >= cell_count() || at(cell) != last_mover()) {
        return false;
    }
    // Same colour means same parity in the list, so moving the last move
    // into the freed place keeps the list alternating.
    auto where = std::find(moves_.begin(), moves_.end(), cell);
    *where = moves_.back();
    // With moves 5, 9, 7, 3, taking back 9 leaves 5, 3, 7. When the cell is itself the last move,
    // it was overwritten with itself and is simply dropped here.
    moves_.pop_back();
    board_[static_cast<std::size_t>(cell)] = empty_cell;
    return true;
}

int32_t game_record::verdict() const {
    assert(!moves_.empty());
    const point p = point_of(moves_.back());
    // The stone is already in the list, so to_move names the opponent by now; the verdict needs
    // the player who placed it.
    return check_game_end(board_.data(), size_, p.x, p.y, 0, last_mover());
}

std::string describe_status(int32_t status) {
    switch (status) {
    case LANTHOR_GAME_ON:
        return "the game goes on";
    case LANTHOR_FIRST_PLAYER_WINS:
        return "five in a row: the first player (X) wins";
    case LANTHOR_SECOND_PLAYER_WINS:
        return "five in a row: the second player (O) wins";
    case LANTHOR_FOUL_OVERLINE:
        return "the first player (X) made an overline (six or more), a foul: the second player "
               "(O) wins";
    case LANTHOR_FOUL_DOUBLE_THREE:
        return "the first player (X) made a double three, a foul: the second player (O) wins";
    case LANTHOR_FOUL_DOUBLE_FOUR:
        return "the first player (X) made a double four, a foul: the second player (O) wins";
    case LANTHOR_BOARD_FULL:
        return "the board is full: a draw";
    default:
        return "unknown game status " + std::to_string(status);
    }
}

// A status that describe_status calls unknown counts as the end of the game too.
bool game_over(int32_t status) {
    return status != LANTHOR_GAME_ON;
}

} // namespace lanthor::apps
