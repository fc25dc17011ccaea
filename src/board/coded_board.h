// The board as the move search works on it: one byte per cell, walled in by
// four rows and columns of wall cells.
//
// The host's cells are int32 values of any kind; the line scans only ever ask
// "is it this player", "is it empty", "is it the opponent" and "is it on the
// board", so five codes say everything they can see. The wall answers the
// last question without a bounds test: a scan stops at the first cell that is
// not the player's, and from any board cell one step lands at most one cell
// into the wall. Four rings let a line be read four cells each way from any
// board cell, which is what the table of line readings looks at, and the
// 5 x 5 candidate block around an edge cell needs no test either.
//
// Coded cells keep the host's index order: row by row, each row from x = 0,
// so "in index order" means the same on both.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/constants.h"

namespace lanthor {

inline constexpr uint8_t code_empty = 0;
inline constexpr uint8_t code_first = 1;  // first_player's stone
inline constexpr uint8_t code_second = 2; // second_player's stone
inline constexpr uint8_t code_other =
    3; // any other non-zero value: blocks a run, leaves room for five
inline constexpr uint8_t code_wall = 4; // off the board: blocks a run and room for five

// Rings of wall around the board.
inline constexpr int32_t wall_width = 4;

// The largest edge the coded board serves; the search falls back to the
// plain form beyond it, where boards are far larger than any game uses.
inline constexpr int32_t max_coded_size = 1024;

// Geometry of the coded board of a size x size host board.
struct coded_layout {
    int32_t size;   // host edge
    int32_t stride; // coded edge: size + 2 * wall_width
    int32_t cells;  // stride * stride

    constexpr int32_t at(int32_t x, int32_t y) const {
        return (y + wall_width) * stride + x + wall_width;
    }
    constexpr int32_t column(int32_t c) const { return c % stride - wall_width; }
    constexpr int32_t row(int32_t c) const { return c / stride - wall_width; }
    constexpr int32_t host_index(int32_t c) const { return row(c) * size + column(c); }

    // The step of each line direction, in the order every scan visits them.
    constexpr std::array<int32_t, 4> steps() const { return {1, stride, stride + 1, 1 - stride}; }
};

constexpr coded_layout make_layout(int32_t size) {
    const int32_t stride = size + 2 * wall_width;
    return {size, stride, stride * stride};
}

constexpr uint8_t code_of(int32_t value) {
    // 0, 1 and 2 are their own codes; everything else is code_other: as
    // unsigned, the smaller of the value and code_other, which a loop over a
    // row turns into one wide minimum.
    const auto v = static_cast<uint32_t>(value);
    return static_cast<uint8_t>(v < code_other ? v : code_other);
}

// Sets `count` values from `first` to `value`, one coded row at a time: a
// short block store is a few wide stores, where one long one becomes a
// string store of a step a byte.
template <typename T>
void fill_by_rows(T* first, int32_t count, T value, const coded_layout& layout) {
    for (int32_t from = 0; from < count; from += layout.stride) {
        const int32_t n = count - from < layout.stride ? count - from : layout.stride;
        for (int32_t i = 0; i < n; ++i) {
            first[from + i] = value;
        }
    }
}

// A box of board cells, [x0, x1] x [y0, y1], that holds every non-empty
// cell; x0 > x1 when there is none.
struct stone_box {
    int32_t x0;
    int32_t x1;
    int32_t y0;
    int32_t y1;

    bool empty() const { return x0 > x1; }
};

// Boards up to this edge are given whole as their stones' box: finding a
// tighter one would cost more than it saves.
inline constexpr int32_t small_board = 32;

// Whether a host row holds no stone. The row is ORed into a block of lanes
// and the lanes together only at the end: the compiler makes each block a
// few wide ORs, where one running OR pays its counting every few cells.
// The WebAssembly module has no wide registers (it keeps to the first
// standard's instructions), and there sixteen 32-bit lanes spill to the
// stack: its lanes are four 64-bit words of two cells each.
inline bool row_is_empty(const int32_t* row, int32_t size) {
#if defined(__wasm__)
    using lane = uint64_t;
    constexpr int32_t lanes = 4;
#else
    using lane = uint32_t;
    constexpr int32_t lanes = 16;
#endif
    constexpr auto lane_cells = static_cast<int32_t>(sizeof(lane) / sizeof(int32_t));
    std::array<lane, lanes> part{};
    int32_t x = 0;
    for (; x + lanes * lane_cells <= size; x += lanes * lane_cells) {
        for (int32_t i = 0; i < lanes; ++i) {
            lane cells = 0;
            std::memcpy(&cells, row + x + i * lane_cells, sizeof cells);
            part[static_cast<std::size_t>(i)] |= cells;
        }
    }
    lane any = 0;
    for (; x < size; ++x) {
        any |= static_cast<uint32_t>(row[x]);
    }
    for (const lane p : part) {
        any |= p;
    }
    return any == 0;
}

// The first and the last non-empty cell of a coded row of `size` cells that
// holds one, read eight cells a word where the byte order lets a word's
// lowest byte be its first cell. Only the row's own cells are read.
inline int32_t first_stone(const uint8_t* out, int32_t size) {
    if (out[0] != code_empty) {
        return 0; // a crowded board's row, at once
    }
    int32_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= size; x += 8) {
            uint64_t word = 0;
            std::memcpy(&word, out + x, sizeof word);
            if (word != 0) {
                return x + std::countr_zero(word) / 8;
            }
        }
    }
    while (out[x] == code_empty) {
        ++x;
    }
    return x;
}

inline int32_t last_stone(const uint8_t* out, int32_t size) {
    if (out[size - 1] != code_empty) {
        return size - 1;
    }
    int32_t end = size; // cells [0, end) are left to look at
    if constexpr (std::endian::native == std::endian::little) {
        for (; end >= 8; end -= 8) {
            uint64_t word = 0;
            std::memcpy(&word, out + end - 8, sizeof word);
            if (word != 0) {
                return end - 1 - std::countl_zero(word) / 8;
            }
        }
    }
    int32_t x = end - 1;
    while (out[x] == code_empty) {
        --x;
    }
    return x;
}

// The wall cells either side of the coded row that starts at `out`.
inline void wall_in_row(uint8_t* out, int32_t size) {
    for (int32_t i = 1; i <= wall_width; ++i) {
        out[-i] = code_wall;
        out[size - 1 + i] = code_wall;
    }
}

// Codes the rows of a board larger than small_board and returns its stones'
// box. Kept out of line: inlined, its wide loops cost a small board's plain
// row loop a few instructions a row.
[[gnu::noinline]] inline stone_box encode_stone_rows(const int32_t* board,
                                                     const coded_layout& layout, uint8_t* coded) {
    const int32_t size = layout.size;
    stone_box box{size, -1, size, -1};
    for (int32_t y = 0; y < size; ++y) {
        const int32_t* row = board + static_cast<std::ptrdiff_t>(y) * size;
        uint8_t* out = coded + layout.at(0, y);
        wall_in_row(out, size);
        if (row_is_empty(row, size)) {
            for (int32_t x = 0; x < size; ++x) {
                out[x] = code_empty;
            }
            continue;
        }
        for (int32_t x = 0; x < size; ++x) {
            out[x] = code_of(row[x]);
        }
        const int32_t first = first_stone(out, size);
        const int32_t last = last_stone(out, size);
        box = {first < box.x0 ? first : box.x0, last > box.x1 ? last : box.x1,
               box.y0 < y ? box.y0 : y, y};
    }
    return box;
}

// Fills `coded` (layout.cells bytes) from the host's board and returns the
// smallest box of its stones (on a small board, the whole board). Each row
// is tested for stones and coded in straight loops the compiler makes wide
// (an empty row is only cleared); only a row with a stone is looked at cell
// by cell, from both ends.
inline stone_box encode_board(const int32_t* board, const coded_layout& layout, uint8_t* coded) {
    // In locals: the byte stores below could otherwise alias the layout.
    const int32_t size = layout.size;
    const int32_t cells = layout.cells;
    const int32_t wall_rows = wall_width * layout.stride;
    for (int32_t c = 0; c < wall_rows; ++c) {
        coded[c] = code_wall;
        coded[cells - wall_rows + c] = code_wall;
    }
    if (size > small_board) {
        return encode_stone_rows(board, layout, coded);
    }
    for (int32_t y = 0; y < size; ++y) {
        const int32_t* row = board + static_cast<std::ptrdiff_t>(y) * size;
        uint8_t* out = coded + layout.at(0, y);
        wall_in_row(out, size);
        for (int32_t x = 0; x < size; ++x) {
            out[x] = code_of(row[x]);
        }
    }
    return {0, size - 1, 0, size - 1};
}

} // namespace lanthor
