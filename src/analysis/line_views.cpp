#include "analysis/line_views.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "analysis/line_pack.h"
#include "board/constants.h"

namespace lanthor {
namespace {

// The views of the cells that see no stone: on each field past the board's
// edge the wall's state, blocking for both players (cell_state), and empty
// elsewhere. By the room of a half (room_around), its byte: the cells past
// the room, the nearest in the low bits. A half's wall is that of its
// nearer edge (of the two a diagonal meets): the byte for the smaller room
// is the two bytes ORed, so a cell's wall views are those of its column's
// edges ORed with those of its row's.
constexpr uint8_t wall_state = 2;
static_assert(cell_state[code_first][code_wall] == wall_state &&
              cell_state[code_second][code_wall] == wall_state);
constexpr std::array<uint8_t, room_needed + 1> wall_half = [] {
    std::array<uint8_t, room_needed + 1> halves{};
    for (int32_t room = 0; room <= room_needed; ++room) {
        for (int32_t k = room + 1; k <= room_needed; ++k) {
            halves[static_cast<std::size_t>(room)] |=
                static_cast<uint8_t>(wall_state << (2 * (k - 1)));
        }
    }
    return halves;
}();

int32_t room_to(int32_t cells) {
    return std::min(cells, room_needed);
}

// The wall's part of the views of a cell `left` and `right` board cells
// from the edges of its row: along the row and both diagonals.
uint64_t column_wall(int32_t left, int32_t right) {
    const uint64_t ahead = wall_half[static_cast<std::size_t>(room_to(right))];
    const uint64_t behind = wall_half[static_cast<std::size_t>(room_to(left))];
    const uint64_t half_word = ahead | behind << 8U;
    // The steps are +x, +y, +x +y and +x -y (coded_layout::steps).
    return half_word | half_word << 32U | half_word << 48U;
}

// The wall's part of the views of a cell `up` and `down` board cells from
// the edges of its column: along the column and both diagonals.
uint64_t row_wall(int32_t up, int32_t down) {
    const uint64_t towards_down = wall_half[static_cast<std::size_t>(room_to(down))];
    const uint64_t towards_up = wall_half[static_cast<std::size_t>(room_to(up))];
    const uint64_t down_first = towards_down | towards_up << 8U;
    const uint64_t up_first = towards_up | towards_down << 8U;
    return down_first << 16U | down_first << 32U | up_first << 48U;
}

// Rows box.y0 to box.y1 of `box` set to the wall's part of their views:
// per row one value for the columns room_needed or more from both edges, in
// a loop the compiler makes wide, and the few columns nearer an edge ORed
// with theirs.
void fill_wall(const coded_layout& layout, const view_box& box, uint64_t* views) {
    const int32_t last = layout.size - 1;
    const int32_t left_to = std::min(box.x1, room_needed - 1);
    const int32_t right_from = std::max({box.x0, left_to + 1, last + 1 - room_needed});
    std::array<uint64_t, 2 * room_needed> edges{};
    for (int32_t x = box.x0; x <= left_to; ++x) {
        edges[static_cast<std::size_t>(x)] = column_wall(x, last - x);
    }
    for (int32_t x = right_from; x <= box.x1; ++x) {
        edges[static_cast<std::size_t>(room_needed + last - x)] = column_wall(x, last - x);
    }
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        uint64_t* row = views + layout.at(0, y);
        // The wall reaches no column or diagonal of a row room_needed or
        // more from the top and the bottom, as most rows of a large board's
        // box are.
        const bool edge_row = y < room_needed || y > last - room_needed;
        const uint64_t inner = edge_row ? row_wall(y, last - y) : 0;
        // Four views a turn: the loop's own count and test are shared by
        // more stores.
        int32_t col = box.x0;
        for (; col + 4 <= box.x1 + 1; col += 4) {
            row[col] = inner;
            row[col + 1] = inner;
            row[col + 2] = inner;
            row[col + 3] = inner;
        }
        for (; col <= box.x1; ++col) {
            row[col] = inner;
        }
        for (int32_t x = box.x0; x <= left_to; ++x) {
            row[x] |= edges[static_cast<std::size_t>(x)];
        }
        for (int32_t x = right_from; x <= box.x1; ++x) {
            row[x] |= edges[static_cast<std::size_t>(room_needed + last - x)];
        }
    }
}

// A stone's state put at each field of a view, by the state and the
// field's place (its first bit over two).
constexpr int32_t view_fields = 32;
constexpr auto placed_states = [] {
    std::array<std::array<uint64_t, view_fields>, 4> placed{};
    for (uint32_t state = 0; state < placed.size(); ++state) {
        for (uint32_t field = 0; field < view_fields; ++field) {
            placed[state][field] = uint64_t{state} << (2 * field);
        }
    }
    return placed;
}();

// The field of one cell's view that a cell k steps along direction d reads,
// over two: k steps ahead of the viewer in the low byte of its direction's
// half-word, k steps behind it in the high one.
constexpr std::size_t field_of(int32_t d, int32_t k, bool ahead) {
    return static_cast<std::size_t>(8 * d + (ahead ? 0 : 4) + k - 1);
}

// The byte of a view word, in memory on a little-endian machine, that
// holds the fields of direction d ahead of the viewer or behind it: one
// half of a view, a cell k steps away in its bits 2(k - 1) and up.
constexpr std::ptrdiff_t half_byte(int32_t d, bool ahead) {
    return 2 * d + (ahead ? 0 : 1);
}
static_assert(field_of(1, 3, false) * 2 == 8 * half_byte(1, false) + 2 * (3 - 1));

// Adds the state `state` of a stone at `at` to the views that read it:
// the cell k steps behind it along a line sees it k steps ahead, the cell
// k steps ahead sees it k steps behind. Row by row, so that every reader
// lies a constant offset from its row's. On a little-endian machine every
// reader's field is its own byte, so each takes the state with one OR of a
// byte into memory, where ORing the word needs the state shifted to the
// field first.
void add_to_readers(uint64_t* at, std::ptrdiff_t stride, uint32_t state) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::ptrdiff_t word = sizeof(uint64_t);
        const std::ptrdiff_t row = stride * word;
        auto* const bytes = reinterpret_cast<unsigned char*>(at);
        unsigned char* above = bytes;
        unsigned char* below = bytes;
        for (int32_t k = 1; k <= room_needed; ++k) {
            above -= row;
            below += row;
            const auto field = static_cast<unsigned char>(state << (2 * (k - 1)));
            // The steps are +x, +y, +x +y and +x -y (coded_layout::steps).
            bytes[-k * word + half_byte(0, true)] |= field;
            bytes[k * word + half_byte(0, false)] |= field;
            above[-k * word + half_byte(2, true)] |= field;
            above[half_byte(1, true)] |= field;
            above[k * word + half_byte(3, false)] |= field;
            below[-k * word + half_byte(3, true)] |= field;
            below[half_byte(1, false)] |= field;
            below[k * word + half_byte(2, false)] |= field;
        }
    } else {
        const std::array<uint64_t, view_fields>& placed = placed_states[state];
        uint64_t* above = at;
        uint64_t* below = at;
        for (int32_t k = 1; k <= room_needed; ++k) {
            above -= stride;
            below += stride;
            at[-k] |= placed[field_of(0, k, true)];
            at[k] |= placed[field_of(0, k, false)];
            above[-k] |= placed[field_of(2, k, true)];
            above[0] |= placed[field_of(1, k, true)];
            above[k] |= placed[field_of(3, k, false)];
            below[-k] |= placed[field_of(3, k, true)];
            below[0] |= placed[field_of(1, k, false)];
            below[k] |= placed[field_of(2, k, false)];
        }
    }
}

// Every two-bit state of a word with "own" and "blocking" (1 and 2) swapped:
// the other side's view of the same cells, where none is the wall.
uint64_t swap_sides(uint64_t views) {
    constexpr uint64_t low_bits = 0x5555555555555555U;
    return ((views & low_bits) << 1U) | ((views >> 1U) & low_bits);
}

// The board cells within room_needed of `box`.
view_box readers_box(const coded_layout& layout, const view_box& box) {
    const int32_t last = layout.size - 1;
    return {std::max(box.x0 - room_needed, 0), std::min(box.x1 + room_needed, last),
            std::max(box.y0 - room_needed, 0), std::min(box.y1 + room_needed, last)};
}

// The cells of both boxes; x0 > x1 or y0 > y1 where they share none.
view_box common_part(const view_box& a, const view_box& b) {
    return {std::max(a.x0, b.x0), std::min(a.x1, b.x1), std::max(a.y0, b.y0), std::min(a.y1, b.y1)};
}

} // namespace

void fill_line_views(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                     const view_box& box, uint64_t* views, const view_box& stones) {
    fill_wall(layout, box, views);
    // Every stone a view of the box reads, seen from the opponent's side, as
    // most cells (the empty ones) see it.
    // (By value: each reader's OR of a byte could otherwise be to what the
    // stone loop reads, which would then be loaded again after it.)
    const std::array<uint8_t, 5> opponent_states = cell_state[3 - player];
    const std::ptrdiff_t stride = layout.stride;
    const view_box from = common_part(readers_box(layout, box), stones);
    for_each_stone(coded, layout.at(from.x0, from.y0), from.x1 - from.x0 + 1, from.y1 - from.y0 + 1,
                   layout.stride, [views, coded, opponent_states, stride](int32_t c) {
                       add_to_readers(views + c, stride, opponent_states[coded[c]]);
                   });
    // The player's own stones see the other side's states (the wall's stay
    // as they are), and a cell of another value has no views.
    const int32_t last = layout.size - 1;
    const view_box own = common_part(box, stones);
    const auto each_own = [&](auto&& f) {
        for_each_stone(coded, layout.at(own.x0, own.y0), own.x1 - own.x0 + 1, own.y1 - own.y0 + 1,
                       layout.stride, f);
    };
    // The wall reaches no view of a stone room_needed or more from every
    // edge: where the stones all lie so, as they mostly do, none is sought.
    if (own.x0 >= room_needed && own.y0 >= room_needed && own.x1 <= last - room_needed &&
        own.y1 <= last - room_needed) {
        each_own([&](int32_t c) {
            if (coded[c] == code_other) {
                views[c] = 0;
            } else if (coded[c] == player) {
                views[c] = swap_sides(views[c]);
            }
        });
        return;
    }
    each_own([&](int32_t c) {
        if (coded[c] == code_other) {
            views[c] = 0;
        } else if (coded[c] == player) {
            const int32_t x = layout.column(c);
            const int32_t y = layout.row(c);
            const uint64_t wall = column_wall(x, last - x) | row_wall(y, last - y);
            views[c] = swap_sides(views[c] ^ wall) | wall;
        }
    });
}

} // namespace lanthor
