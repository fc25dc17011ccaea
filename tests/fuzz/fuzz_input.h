// Turning the fuzzer's bytes into engine arguments.
//
// The bytes are read front to back, so a seed file can be written by hand:
// each reader below says how many bytes it takes. Once the input runs out
// every read gives 0, which keeps short inputs meaningful (size 0, player 1,
// the first direction, an empty board).
//
// The readers lean towards the values that matter (small boards, coordinates
// on or just off the board, players 1 and 2, cells 0/1/2) but every one of
// them can also produce any 32-bit value, the way a careless host would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "lanthor_f32.h"
namespace lanthor_fuzz {

// A failed property: print it and abort, so libFuzzer keeps the input as a
// crash artifact next to the sanitizer reports.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

#define LANTHOR_FUZZ_CHECK(cond)                                                                   \
    ((cond) ? static_cast<void>(0) : ::lanthor_fuzz::fail(#cond, __FILE__, __LINE__))

struct step2 {
    int32_t dx;
    int32_t dy;
};

// The four directions the engine scans, then their negations. (0, 0) is left
// out on purpose: a scan that never moves never ends.
inline constexpr std::array<step2, 8> directions = {
    {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {-1, 0}, {0, -1}, {-1, -1}, {-1, 1}}};

// Cell contents a host should never store but might.
inline constexpr int32_t int32_max = std::numeric_limits<int32_t>::max();
inline constexpr int32_t int32_min = std::numeric_limits<int32_t>::min();
inline constexpr std::array<int32_t, 8> foreign_values = {3,         -1,        4,    -2,
                                                          int32_max, int32_min, 1000, 65536};

class input {
public:
    input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // Four bytes, little-endian.
    int32_t any_int32() {
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            v |= static_cast<uint32_t>(byte()) << shift;
        }
        return static_cast<int32_t>(v);
    }

    // One byte: lo + byte % (hi - lo + 1). The range must span at most 256.
    int32_t small(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(byte() % static_cast<uint32_t>(hi - lo + 1));
    }

    // One byte: below 0xe0 a value from -2 to size + 1 (the board and the
    // cells just past its edges); otherwise four more bytes, any value.
    int32_t coordinate(int32_t size) {
        const uint8_t b = byte();
        if (b >= 0xe0) {
            return any_int32();
        }
        return -2 + static_cast<int32_t>(b % static_cast<uint32_t>(size + 4));
    }

    // One byte: below 0xc0 player 1 (even) or 2 (odd); otherwise four more
    // bytes, any value.
    int32_t player() {
        const uint8_t b = byte();
        if (b >= 0xc0) {
            return any_int32();
        }
        return 1 + (b & 1);
    }

    // One byte: the low three bits pick one of the eight directions.
    step2 direction() { return directions[byte() & 7U]; }

    // The rest of the input as a board of `cells` cells. A mode byte picks
    // the layout:
    //   even: dense, each byte gives four cells, two bits each:
    //         0 empty, 1 and 2 stones, 3 a foreign value;
    //   odd:  sparse, each three bytes place one cell: a 16-bit index
    //         (little-endian, modulo cells) and a value byte (low two bits as
    //         above), over an otherwise empty board.
    // The mode byte's upper bits rotate the list of foreign values.
    std::vector<int32_t> board(std::size_t cells) {
        std::vector<int32_t> b(cells, 0);
        const uint8_t mode = byte();
        std::size_t foreign = mode >> 1U;
        const auto value_of = [&](uint32_t bits) {
            if (bits < 3) {
                return static_cast<int32_t>(bits);
            }
            return foreign_values[foreign++ % foreign_values.size()];
        };
        if ((mode & 1U) == 0) {
            for (std::size_t i = 0; i < cells && pos_ < size_; i += 4) {
                const uint8_t packed = byte();
                for (std::size_t k = 0; k < 4 && i + k < cells; ++k) {
                    b[i + k] = value_of((packed >> (2 * k)) & 3U);
                }
            }
        } else if (cells > 0) {
            while (pos_ < size_) {
                const uint32_t lo = byte();
                const uint32_t hi = byte();
                const std::size_t at = ((hi << 8U) | lo) % cells;
                b[at] = value_of(byte() & 3U);
            }
        }
        return b;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

inline bool has_empty_cell(const std::vector<int32_t>& board) {
    for (int32_t v : board) {
        if (v == 0) {
            return true;
        }
    }
    return false;
}

// The cell count of a board of edge size >= 0 (size 0: no cells, and the
// board's address may then be null, which the engine must not mind).
inline std::size_t cells_for(int32_t size) {
    return static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
}

// An entry point asked about a size it refuses (below 1, or whose square
// does not fit in 32 bits) answers -1 without reading the board, which is
// null here. `max_size` bounds the coordinates, as for playable boards.
template <typename EntryPoint>
void check_unplayable_size(input& in, int32_t max_size, EntryPoint entry_point) {
    constexpr int32_t largest_playable_size = LANTHOR_MAX_SIZE;
    int32_t size = in.any_int32();
    if (size > 0 && size <= largest_playable_size) {
        size += largest_playable_size;
    }
    const int32_t x = in.coordinate(max_size);
    const int32_t y = in.coordinate(max_size);
    const int32_t scope = in.any_int32();
    const int32_t player = in.player();
    LANTHOR_FUZZ_CHECK(entry_point(nullptr, size, x, y, scope, player) == -1);
}

} // namespace lanthor_fuzz
