// The board model: a flat array of size * size signed 32-bit cells owned by
// the host, cell (x, y) at index x + y * size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/constants.h"
#include "board/wrapping.h"

namespace lanthor {

// The four line directions, in the order every scan visits them:
// along a row, along a column, the falling and the rising diagonal.
inline constexpr std::array<int32_t, 4> direction_dx = {1, 0, 1, 1};
inline constexpr std::array<int32_t, 4> direction_dy = {0, 1, 1, -1};

constexpr int32_t opponent_of(int32_t player) {
    return wrap_sub(3, player);
}

constexpr bool on_board(int32_t size, int32_t cx, int32_t cy) {
    return cx >= 0 && cx < size && cy >= 0 && cy < size;
}

// The index of an on-board cell. Computed in pointer width: for an on-board
// cell it is below size * size, which the host's array covers.
constexpr std::ptrdiff_t cell_index(int32_t size, int32_t cx, int32_t cy) {
    return static_cast<std::ptrdiff_t>(cy) * size + cx;
}

// The value of an on-board cell.
inline int32_t cell_at(const int32_t* board, int32_t size, int32_t cx, int32_t cy) {
    return board[cell_index(size, cx, cy)];
}

// The number of cells as the engine counts them: size * size, wrapping.
constexpr int32_t cell_count(int32_t size) {
    return wrap_mul(size, size);
}

// True for the sizes the entry points accept: at least one cell, and a cell
// count that fits in 32 bits.
constexpr bool playable_size(int32_t size) {
    return size >= 1 && size <= max_board_size;
}

} // namespace lanthor
