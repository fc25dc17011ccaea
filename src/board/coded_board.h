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

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__) && !defined(__wasm__)
#include <emmintrin.h>
#endif

#include "board/constants.h"
#include "board/wasm_wide.h"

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

// The direction (an index into coded_layout::steps) of the line from a cell
// to the cell dx columns and dy rows away, or -1 where the two share none
// (or are the same cell).
constexpr int32_t line_direction_between(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) {
        return -1;
    }
    if (dy == 0) {
        return 0;
    }
    if (dx == 0) {
        return 1;
    }
    if (dx == dy) {
        return 2;
    }
    return dx == -dy ? 3 : -1;
}

// How many cells of each line through a cell lie on the board, at most
// room_needed (as far as any reading looks): ahead along the line's step and
// behind it, by direction.
struct line_room {
    std::array<int32_t, 4> ahead;
    std::array<int32_t, 4> behind;
};

constexpr line_room room_around(int32_t cell, const coded_layout& layout) {
    const int32_t x = layout.column(cell);
    const int32_t y = layout.row(cell);
    const int32_t left = std::min(x, room_needed);
    const int32_t right = std::min(layout.size - 1 - x, room_needed);
    const int32_t up = std::min(y, room_needed);
    const int32_t down = std::min(layout.size - 1 - y, room_needed);
    // The steps are +x, +y, +x +y and +x -y (coded_layout::steps).
    return {{right, down, std::min(right, down), std::min(right, up)},
            {left, up, std::min(left, up), std::min(left, down)}};
}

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

// Sets `count` values from `first` to `value`, 64 bytes at a time, the last
// 64 ending at the end: a copy of a fixed length is a few wide stores made
// inline, where one long store becomes a string store of a step a byte
// (which a loop of stores may be turned into) and a store of a length known
// only when it runs a call.
template <typename T>
void fill_in_blocks(T* first, int32_t count, T value) {
    constexpr auto block = static_cast<int32_t>(64 / sizeof(T));
    std::array<T, static_cast<std::size_t>(block)> values{};
    values.fill(value);
    if (count < block) {
        for (int32_t i = 0; i < count; ++i) {
            first[i] = value;
        }
        return;
    }
    for (int32_t from = 0; from + block < count; from += block) {
        std::memcpy(first + from, values.data(), sizeof values);
    }
    // The last block ends at the end, over values already set.
    std::memcpy(first + count - block, values.data(), sizeof values);
}

// A box of board cells, [x0, x1] x [y0, y1], that holds every non-empty
// cell; x0 > x1 when there is none. `stones` counts those cells, or on a
// small board is its number of cells.
struct stone_box {
    int32_t x0;
    int32_t x1;
    int32_t y0;
    int32_t y1;
    int32_t stones;

    bool empty() const { return x0 > x1; }
};

// The non-empty cells of `count` coded cells: a straight sum the compiler
// makes wide, beside the loop that codes them.
inline int32_t stones_in(const uint8_t* out, int32_t count) {
    int32_t stones = 0;
    for (int32_t x = 0; x < count; ++x) {
        stones += out[x] != code_empty ? 1 : 0;
    }
    return stones;
}

// Calls f(c) for every stone (a board cell of code_first, code_second or
// code_other) among `width` cells of each of `rows` coded rows, the first
// from coded cell `first`, in index order. Most of a board is empty: its
// cells are read eight a word, and each stone's byte gives one bit to
// count to. The wall's code has neither of the two low bits, so the wall's
// cells are passed over too; the word read from a row's last cells may
// reach up to seven cells past them, which for cells of a board row is the
// wall beside it or the next row.
template <typename F>
void for_each_stone(const uint8_t* coded, int32_t first, int32_t width, int32_t rows,
                    int32_t stride, F&& f) {
    static_assert(code_empty == 0 && ((code_first | code_second | code_other) & ~3U) == 0 &&
                  (code_wall & 3U) == 0);
    if (width <= 0) {
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t low_bits = 0x0101010101010101U;
        const int32_t last = 8 * ((width - 1) / 8); // the row's last word
        const uint64_t last_bits = low_bits >> (8 * (last + 8 - width));
        for (int32_t row = first; row < first + rows * stride; row += stride) {
            for (int32_t x = 0; x <= last; x += 8) {
                uint64_t word = 0;
                std::memcpy(&word, coded + row + x, sizeof word);
                uint64_t stones = (word | word >> 1U) & (x < last ? low_bits : last_bits);
                for (; stones != 0; stones &= stones - 1U) {
                    f(row + x + std::countr_zero(stones) / 8);
                }
            }
        }
    } else {
        for (int32_t row = first; row < first + rows * stride; row += stride) {
            for (int32_t c = row; c < row + width; ++c) {
                if (coded[c] != code_empty && coded[c] != code_wall) {
                    f(c);
                }
            }
        }
    }
}

// As for_each_stone, for cells that stones may crowd (a small board's):
// each word with a stone is read a cell at a time, which costs less than
// finding its stones one by one where it holds several. Reads only the
// cells given.
template <typename F>
void for_each_stone_of_crowd(const uint8_t* coded, int32_t first, int32_t width, int32_t rows,
                             int32_t stride, F&& f) {
    static_assert(code_empty == 0);
    for (int32_t row = first; row < first + rows * stride; row += stride) {
        const int32_t end = row + width;
        int32_t c = row;
        for (; c + 8 <= end; c += 8) {
            uint64_t word = 0;
            std::memcpy(&word, coded + c, sizeof word);
            if (word != 0) {
                for (int32_t k = c; k < c + 8; ++k) {
                    if (coded[k] != code_empty) {
                        f(k);
                    }
                }
            }
        }
        for (; c < end; ++c) {
            if (coded[c] != code_empty) {
                f(c);
            }
        }
    }
}

// Boards up to this edge are given whole as their stones' box: finding a
// tighter one would cost more than it saves.
inline constexpr int32_t small_board = 32;

// Whether the host_block host cells from `cells` hold no stone. The cells
// are ORed into a block of lanes, and the lanes together only at the end:
// the compiler makes each block a few wide ORs, where one running OR pays
// its counting every few cells. A block is a few rows of a large board:
// joining its lanes costs about as much as reading a row, and a block with
// a stone has each row it lies on coded, so a longer block pays more for
// the rows around the stones than it saves on the empty rest. The WebAssembly module
// with SIMD ORs four 128-bit lanes (board/wasm_wide.h), and an SSE2 target
// keeps four 128-bit lanes too (as byte maximums, below); the module without
// SIMD has no wide registers, and there sixteen 32-bit lanes spill to the
// stack: its lanes are four 64-bit words of two cells each. A block must start on a
// multiple of host_block_align bytes (every caller sees to it: a host's
// board may be aligned by 4 or 8 only), so that natively each 16-byte load
// is an operand of its OR rather than an instruction of its own, which
// faults on any other address.
inline constexpr int32_t host_block = 256;
inline constexpr std::size_t host_block_align = 16;
#if defined(__wasm_simd128__)
inline bool host_block_is_empty(const int32_t* cells) {
    return wasm_cells_are_zero(cells, host_block); // board/wasm_wide.h
}
#elif defined(__SSE2__)
inline bool host_block_is_empty(const int32_t* block_start) {
    // Four running unsigned byte maximums, zero only while every byte read
    // is: the compiler regroups a chain of ORs into a tree that costs an
    // instruction more every three loads, where it keeps the maximums as
    // written, each load the operand of its own.
    const auto* blocks =
        reinterpret_cast<const __m128i*>(std::assume_aligned<host_block_align>(block_start));
    constexpr int32_t lanes = 4;
    constexpr auto loads = static_cast<int32_t>(host_block * sizeof(int32_t) / sizeof(__m128i));
    __m128i a = _mm_load_si128(blocks);
    __m128i b = _mm_load_si128(blocks + 1);
    __m128i c = _mm_load_si128(blocks + 2);
    __m128i d = _mm_load_si128(blocks + 3);
    for (int32_t i = lanes; i < loads; i += lanes) {
        a = _mm_max_epu8(a, _mm_load_si128(blocks + i));
        b = _mm_max_epu8(b, _mm_load_si128(blocks + i + 1));
        c = _mm_max_epu8(c, _mm_load_si128(blocks + i + 2));
        d = _mm_max_epu8(d, _mm_load_si128(blocks + i + 3));
    }
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xffff;
}
#else
inline bool host_block_is_empty(const int32_t* block_start) {
#if defined(__wasm__)
    using lane = uint64_t;
    constexpr int32_t lanes = 4;
    const int32_t* cells = block_start;
#else
    using lane = uint32_t;
    constexpr int32_t lanes = 16;
    const int32_t* cells = std::assume_aligned<host_block_align>(block_start);
#endif
    constexpr auto lane_cells = static_cast<int32_t>(sizeof(lane) / sizeof(int32_t));
    std::array<lane, lanes> part{};
    for (int32_t x = 0; x < host_block; x += lanes * lane_cells) {
        for (int32_t i = 0; i < lanes; ++i) {
            lane block = 0;
            std::memcpy(&block, cells + x + i * lane_cells, sizeof block);
            part[static_cast<std::size_t>(i)] |= block;
        }
    }
    lane any = 0;
    for (const lane p : part) {
        any |= p;
    }
    return any == 0;
}
#endif

// Fewer than a block of cells.
inline bool host_cells_are_empty(const int32_t* cells, int32_t count) {
    uint32_t any = 0;
    for (int32_t i = 0; i < count; ++i) {
        any |= static_cast<uint32_t>(cells[i]);
    }
    return any == 0;
}

// The first and the last non-empty cell of a coded row of `size` cells, read
// eight cells a word where the byte order lets a word's lowest byte be its
// first cell. A row with a stone has only its own cells read; of an empty
// walled-in row, the wall next to it stops the scan: size and -1.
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

// The wall cells between the coded row that starts at `out` and the next
// (its right wall and the next row's left one, 2 * wall_width cells side by
// side: past the last row, the bottom wall's first ones) in one store.
inline void wall_after_row(uint8_t* out, int32_t size) {
    static_assert(2 * wall_width == sizeof(uint64_t));
    constexpr uint64_t wall = 0x0101010101010101U * code_wall;
    std::memcpy(out + size, &wall, sizeof wall);
}

// The host's cells of a row are read sixteen at a time for its first and
// its last stone.
inline constexpr int32_t host_run = 16;
#if defined(__SSE2__) && !defined(__wasm__)
// Bit i set where cells[i] of the sixteen is not empty: the four loads'
// lanes compared with zero and packed to one byte a cell.
inline uint32_t host_run_stones(const int32_t* cells) {
    const auto* run = reinterpret_cast<const __m128i*>(cells);
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(run), zero),
                                        _mm_cmpeq_epi32(_mm_loadu_si128(run + 1), zero));
    const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(run + 2), zero),
                                         _mm_cmpeq_epi32(_mm_loadu_si128(run + 3), zero));
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high))) & 0xffffU;
}

inline bool host_run_is_empty(const int32_t* cells) {
    return host_run_stones(cells) == 0;
}

// The first non-empty cell of row[x, end), or end where there is none; the
// row has at least host_run cells. The last run ends at the end, its cells
// before x left out.
inline int32_t first_host_stone(const int32_t* row, int32_t x, int32_t end) {
    for (; x < end; x += host_run) {
        const int32_t from = std::min(x, end - host_run);
        const uint32_t stones = host_run_stones(row + from) >> static_cast<uint32_t>(x - from);
        if (stones != 0) {
            return x + std::countr_zero(stones);
        }
    }
    return end;
}

// The last non-empty cell of row[0, end), which holds one; every cell from
// end on is empty and the row has at least host_run cells. The runs end at
// end, the last one at the row's start (its cells from end on are empty).
inline int32_t last_host_stone(const int32_t* row, int32_t end) {
    for (;; end -= host_run) {
        const int32_t from = std::max(end - host_run, 0);
        const uint32_t stones = host_run_stones(row + from);
        if (stones != 0) {
            return from + 31 - std::countl_zero(stones);
        }
    }
}
#else
// Where the target has no SSE2, the cells are ORed two a 64-bit word,
// which halves the ORs of a cell at a time (the compiler leaves a run this
// short unwidened).
inline bool host_run_is_empty(const int32_t* cells) {
    uint64_t any = 0;
    for (int32_t i = 0; i < host_run; i += 2) {
        uint64_t pair = 0;
        std::memcpy(&pair, cells + i, sizeof pair);
        any |= pair;
    }
    return any == 0;
}

// Within a run, four cells at a time: a short run's cells one by one cost
// more than the run.
inline constexpr int32_t host_quad = 4;
inline bool host_quad_is_empty(const int32_t* cells) {
    uint64_t low = 0;
    uint64_t high = 0;
    std::memcpy(&low, cells, sizeof low);
    std::memcpy(&high, cells + 2, sizeof high);
    return (low | high) == 0;
}

// The first non-empty cell of row[x, end), or end where there is none.
inline int32_t first_host_stone(const int32_t* row, int32_t x, int32_t end) {
    while (x + host_run <= end && host_run_is_empty(row + x)) {
        x += host_run;
    }
    while (x + host_quad <= end && host_quad_is_empty(row + x)) {
        x += host_quad;
    }
    while (x < end && row[x] == 0) {
        ++x;
    }
    return x;
}

// The last non-empty cell of row[0, end), which holds one.
inline int32_t last_host_stone(const int32_t* row, int32_t end) {
    while (end - host_run >= 0 && host_run_is_empty(row + end - host_run)) {
        end -= host_run;
    }
    while (end - host_quad >= 0 && host_quad_is_empty(row + end - host_quad)) {
        end -= host_quad;
    }
    while (row[end - 1] == 0) {
        --end;
    }
    return end - 1;
}
#endif

// Clears a coded row of a large board: a row of a block or more in blocks
// made inline, a shorter one in one store of the C library (as blocks, its
// tail would be a byte at a time).
inline void clear_row_codes(uint8_t* out, int32_t size) {
    constexpr int32_t block_row = 64;
    if (size >= block_row) {
        fill_in_blocks(out, size, code_empty);
    } else {
        std::memset(out, code_empty, static_cast<std::size_t>(size));
    }
}

#if defined(__SSE2__) && !defined(__wasm__)
// The codes of the sixteen host cells from `cells`: packed to 16 bits and
// then 8 with signed saturation, 0, 1 and 2 stay as they are, a negative
// value becomes a byte of its top bit set and a larger one 127, so that
// the unsigned minimum with code_other is code_of.
inline __m128i host_run_codes(const int32_t* cells) {
    const auto* run = reinterpret_cast<const __m128i*>(cells);
    const __m128i low = _mm_packs_epi32(_mm_loadu_si128(run), _mm_loadu_si128(run + 1));
    const __m128i high = _mm_packs_epi32(_mm_loadu_si128(run + 2), _mm_loadu_si128(run + 3));
    return _mm_min_epu8(_mm_packs_epi16(low, high), _mm_set1_epi8(static_cast<char>(code_other)));
}

// Codes row[first, last] into out, where `first` is the row's first stone
// and `last` its last, and returns its stones: a run of sixteen cells at a
// time, the last one ending at the row's end at most (its cells coded twice
// counted once). Each cell's stone is a byte of a running sum (a row has
// at most max_coded_size / host_run runs), added up once at the end.
inline int32_t encode_stretch(const int32_t* row, int32_t first, int32_t last, int32_t size,
                              uint8_t* out) {
    static_assert(max_coded_size / host_run < 256);
    const __m128i one = _mm_set1_epi8(1);
    __m128i stones = _mm_setzero_si128();
    for (int32_t x = first; x <= last; x += host_run) {
        const int32_t from = std::min(x, size - host_run);
        const __m128i codes = host_run_codes(row + from);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + from), codes);
        __m128i found = _mm_min_epu8(codes, one);
        if (from < x) {
            // The cells before x: empty, or counted by the run before.
            const __m128i lanes =
                _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            found = _mm_and_si128(
                found, _mm_cmpgt_epi8(lanes, _mm_set1_epi8(static_cast<char>(x - from - 1))));
        }
        stones = _mm_add_epi8(stones, found);
    }
    const __m128i sums = _mm_sad_epu8(stones, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}
#else
// Codes row[first, last] into out and returns its stones. A short stretch
// (a few stones' row) is counted as it is coded, where a wide count of its
// own would pay more for its start and end than for its cells; a long one
// is coded and counted in two loops the compiler makes wide.
inline constexpr int32_t short_stretch = 16;
inline int32_t encode_stretch(const int32_t* row, int32_t first, int32_t last,
                              [[maybe_unused]] int32_t size, uint8_t* out) {
    if (last - first >= short_stretch) {
        for (int32_t x = first; x <= last; ++x) {
            out[x] = code_of(row[x]);
        }
        return stones_in(out + first, last - first + 1);
    }
    int32_t stones = 0;
    for (int32_t x = first; x <= last; ++x) {
        const uint8_t code = code_of(row[x]);
        out[x] = code;
        stones += code != code_empty ? 1 : 0;
    }
    return stones;
}
#endif

// Codes host row y of a board larger than small_board, walled in, and
// widens `box` to its stones. Unless the row starts with a stone, only the
// stretch from its first stone to its last is coded cell by cell, and the
// empty rest cleared. (A block of the host's board that holds a stone may
// end in this row or start in it without one.)
inline void encode_stone_row(const int32_t* board, const coded_layout& layout, int32_t y,
                             uint8_t* coded, stone_box& box) {
    const int32_t size = layout.size;
    const int32_t* row = board + static_cast<std::ptrdiff_t>(y) * size;
    uint8_t* out = coded + layout.at(0, y);
    wall_after_row(out, size);
    int32_t first = 0;
    int32_t last = size - 1;
    int32_t stones = 0;
    if (!host_run_is_empty(row)) {
        // A row of a crowded board has a stone among its first cells: it is
        // coded whole, and its ends found on the codes.
        for (int32_t x = 0; x < size; ++x) {
            out[x] = code_of(row[x]);
        }
        first = first_stone(out, size);
        last = last_stone(out, size);
        stones = stones_in(out + first, last - first + 1);
    } else {
        // Cleared whole, and the stretch coded over it: one store, not one
        // each side of the stretch.
        clear_row_codes(out, size);
        first = first_host_stone(row, host_run, size);
        if (first == size) {
            return;
        }
        last = last_host_stone(row, size);
        stones = encode_stretch(row, first, last, size, out);
    }
    box = {first < box.x0 ? first : box.x0, last > box.x1 ? last : box.x1, box.y0 < y ? box.y0 : y,
           y, box.stones + stones};
}

// Rows y0 to y1 - 1 of the coded board, empty and walled in: the stretch
// from the first row's first cell to the last row's last wall cleared in
// blocks, and the walls between the rows put back, where a fill a row
// would pay the call for every row.
inline void encode_empty_rows(const coded_layout& layout, int32_t y0, int32_t y1, uint8_t* coded) {
    if (y0 >= y1) {
        return;
    }
    fill_in_blocks(coded + layout.at(0, y0), layout.at(0, y1) - layout.at(0, y0), code_empty);
    for (int32_t y = y0; y < y1; ++y) {
        wall_after_row(coded + layout.at(0, y), layout.size);
    }
}

// Codes a board larger than small_board and returns its stones' box. Most
// of such a board is empty: the host's cells are read for stones
// host_block at a time, across rows, in one pass, and only the rows a block
// with a stone lies on are coded cell by cell; the others are cleared.
// Kept out of line: inlined, its wide loops cost a small board's plain row
// loop a few instructions a row.
[[gnu::noinline]] inline stone_box encode_stone_rows(const int32_t* board,
                                                     const coded_layout& layout, uint8_t* coded) {
    const int32_t size = layout.size;
    stone_box box{size, -1, size, -1, 0};
    const int32_t cells = size * size;
    int32_t next_row = 0; // the rows before it are coded
    // The rows of cells [b, b + count), which hold a stone; the rows before
    // the first lie on empty blocks only.
    const auto code_rows_of = [&](int32_t b, int32_t count) {
        const int32_t first_row = b / size;
        const int32_t last_row = (b + count - 1) / size;
        if (first_row > next_row) {
            encode_empty_rows(layout, next_row, first_row, coded);
            next_row = first_row;
        }
        for (; next_row <= last_row; ++next_row) {
            encode_stone_row(board, layout, next_row, coded, box);
        }
    };
    // Where the host's board does not start aligned, the first block is the
    // few cells before the first that does (the cells are int32 values, so
    // the board is out by whole cells), and every later block starts
    // aligned. The whole blocks are passed over in a loop of their own,
    // the short last one apart.
    constexpr auto align_cells = static_cast<std::uintptr_t>(host_block_align / sizeof(int32_t));
    const auto misaligned =
        (reinterpret_cast<std::uintptr_t>(board) / sizeof(int32_t)) % align_cells;
    const int32_t lead =
        std::min(misaligned == 0 ? 0 : static_cast<int32_t>(align_cells - misaligned), cells);
    if (lead > 0 && !host_cells_are_empty(board, lead)) {
        code_rows_of(0, lead);
    }
    const int32_t blocks_end = lead + (cells - lead) / host_block * host_block;
    for (int32_t b = lead;; b += host_block) {
        while (b < blocks_end && host_block_is_empty(board + b)) {
            b += host_block;
        }
        if (b == blocks_end) {
            break;
        }
        code_rows_of(b, host_block);
    }
    if (blocks_end < cells && !host_cells_are_empty(board + blocks_end, cells - blocks_end)) {
        code_rows_of(blocks_end, cells - blocks_end);
    }
    encode_empty_rows(layout, next_row, size, coded);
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
    // The top wall and the first row's left one; every row then walls in
    // what follows it.
    for (int32_t c = 0; c < wall_rows + wall_width; ++c) {
        coded[c] = code_wall;
    }
    for (int32_t c = cells - wall_rows; c < cells; ++c) {
        coded[c] = code_wall;
    }
    if (size > small_board) {
        return encode_stone_rows(board, layout, coded);
    }
    for (int32_t y = 0; y < size; ++y) {
        const int32_t* row = board + static_cast<std::ptrdiff_t>(y) * size;
        uint8_t* out = coded + layout.at(0, y);
        wall_after_row(out, size);
        for (int32_t x = 0; x < size; ++x) {
            out[x] = code_of(row[x]);
        }
    }
    // Not counted: a small board's rows are too short for a wide sum.
    return {0, size - 1, 0, size - 1, size * size};
}

} // namespace lanthor
