#include "analysis/line_views.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "analysis/line_pack.h"
#include "board/constants.h"

namespace lanthor {
namespace {

// The columns one pass takes at a time: its arrays are a few hundred bytes
// on the stack whatever the board.
constexpr int32_t stretch = 16;
// A view reads room_needed cells each way: the rows y - 4 to y + 4, and as
// many columns either side of the stretch.
constexpr int32_t rows_read = 2 * room_needed + 1;
constexpr int32_t columns_read = stretch + 2 * room_needed;

// What a cell of each code is to each player (cell_state): the code
// itself to the first player, with "own" and "blocking" (1 and 2) swapped to
// the second, and the wall blocking as the opponent's stone does. Bit
// operations rather than a table, so that a row of them is a few wide
// instructions.
constexpr uint8_t state_for(uint8_t player, uint8_t code) {
    const uint32_t value = code;
    const uint32_t low = value & 3U;
    const uint32_t seen = player == code_first ? low : ((low & 1U) << 1U) | ((low >> 1U) & 1U);
    return static_cast<uint8_t>(seen | ((value >> 2U) << 1U));
}

// A field of the first player's view as the second player sees it, where
// none of its cells is the wall: "own" and "blocking" (1 and 2) swapped in
// every two-bit state.
constexpr uint16_t swapped_states(uint16_t field) {
    constexpr uint32_t low_bits = 0x5555U;
    return static_cast<uint16_t>(((field & low_bits) << 1U) | ((field >> 1U) & low_bits));
}

constexpr bool states_agree() {
    for (uint8_t code = 0; code <= code_wall; ++code) {
        for (const uint8_t player : {code_first, code_second}) {
            if (state_for(player, code) != cell_state[player][code]) {
                return false;
            }
        }
        if (code != code_wall &&
            swapped_states(state_for(code_first, code)) != state_for(code_second, code)) {
            return false;
        }
    }
    return true;
}
static_assert(states_agree(), "the states of the views are those of cell_state");

// A player's states of the rows y - 4 to y + 4 around a row y, columns
// x - 4 to x + stretch + 3 for a stretch from column x, as pointers into a
// ring of rows: a row's states are read once however many rows read them.
using state_row = std::array<uint8_t, columns_read>;
using state_rows = std::array<const uint8_t*, rows_read>;

// The view field of direction (dx, dy) of each cell of the stretch, as the
// player of `s` sees it: the four cells ahead in the low byte and the four
// behind in the high one, the nearest first, as line_view reads them.
template <int32_t dx, int32_t dy>
std::array<uint16_t, stretch> line_fields(const state_rows& s) {
    // The k-th cell each way (1 to room_needed): its row of `s`, and the
    // column of the stretch's first cell there.
    constexpr auto at = [](int32_t k) { return static_cast<std::size_t>(room_needed + k * dx); };
    constexpr auto row = [](int32_t k) { return static_cast<std::size_t>(room_needed + k * dy); };
    const uint8_t* a1 = s[row(1)] + at(1);
    const uint8_t* a2 = s[row(2)] + at(2);
    const uint8_t* a3 = s[row(3)] + at(3);
    const uint8_t* a4 = s[row(4)] + at(4);
    const uint8_t* b1 = s[row(-1)] + at(-1);
    const uint8_t* b2 = s[row(-2)] + at(-2);
    const uint8_t* b3 = s[row(-3)] + at(-3);
    const uint8_t* b4 = s[row(-4)] + at(-4);
    // Over the whole stretch, whatever the row's count, in bytes with
    // constant shifts and into an array of its own: a loop the compiler
    // makes wide from end to end.
    std::array<uint16_t, stretch> out;
    for (std::size_t i = 0; i < stretch; ++i) {
        const auto ahead = static_cast<uint8_t>(a1[i] | a2[i] << 2U | a3[i] << 4U | a4[i] << 6U);
        const auto behind = static_cast<uint8_t>(b1[i] | b2[i] << 2U | b3[i] << 4U | b4[i] << 6U);
        out[i] = static_cast<uint16_t>(ahead | behind << 8U);
    }
    return out;
}

// A stretch of columns read down the box: both players' states of the last
// rows_read rows, the row r in slot r % rows_read.
struct state_ring {
    // Each row twice, in slots r and r + rows_read, so that the rows around
    // any row are rows_read slots in a row.
    std::array<std::array<state_row, 2 * rows_read>, 2> rows{};

    void read(const uint8_t* coded, const coded_layout& layout, int32_t x, int32_t y,
              int32_t count) {
        const auto slot = static_cast<std::size_t>((y + rows_read) % rows_read);
        const uint8_t* codes = coded + layout.at(x - room_needed, y);
        state_row& first = rows[0][slot];
        state_row& second = rows[1][slot];
        for (int32_t i = 0; i < count + 2 * room_needed; ++i) {
            first[static_cast<std::size_t>(i)] = state_for(code_first, codes[i]);
            second[static_cast<std::size_t>(i)] = state_for(code_second, codes[i]);
        }
        rows[0][slot + rows_read] = first;
        rows[1][slot + rows_read] = second;
    }

    // Rows y - 4 to y + 4 (never below -rows_read: the wall is 4 deep).
    state_rows around(std::size_t player, int32_t y) const {
        const auto first = static_cast<std::size_t>((y + rows_read - room_needed) % rows_read);
        state_rows s{};
        for (std::size_t r = 0; r < rows_read; ++r) {
            s[r] = rows[player][first + r].data();
        }
        return s;
    }
};

using direction_fields = std::array<std::array<uint16_t, stretch>, 4>;

void fields_of(const state_rows& s, direction_fields& fields) {
    // Direction d of the direction table, as line_view steps along it.
    fields[0] = line_fields<1, 0>(s);
    fields[1] = line_fields<0, 1>(s);
    fields[2] = line_fields<1, 1>(s);
    fields[3] = line_fields<1, -1>(s);
}

// The views of the `count` cells of row y from column x on, with the states
// of the rows around it in `ring`: each cell's fields for its side, joined.
// Over the whole stretch, as the fields are (past the box the codes are
// those of the row, the wall and the next row, and their views are not
// kept), and only `count` views stored.
void fill_stretch(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                  const state_ring& ring, int32_t x, int32_t y, int32_t count, uint64_t* views) {
    std::array<direction_fields, 2> fields;
    fields_of(ring.around(0, y), fields[0]);
    // Where no view read (of the `count` cells) reaches the wall, the second
    // player's fields are the first player's with each state swapped; the
    // wall blocks both, so near it they are read for themselves.
    const int32_t edge = layout.size - 1;
    if (x - room_needed >= 0 && x + count - 1 + room_needed <= edge && y - room_needed >= 0 &&
        y + room_needed <= edge) {
        for (std::size_t d = 0; d < fields[1].size(); ++d) {
            for (std::size_t i = 0; i < stretch; ++i) {
                fields[1][d][i] = swapped_states(fields[0][d][i]);
            }
        }
    } else {
        fields_of(ring.around(1, y), fields[1]);
    }
    const uint8_t* codes = coded + layout.at(x, y);
    // The side a cell reads for: the second player's for the second
    // player's stones, and for the empty cells when the second player is the
    // opponent; none for a cell of another value.
    const uint8_t empty_side = player == code_first ? 0xff : 0;
    std::array<uint16_t, stretch> second;
    std::array<uint16_t, stretch> kept;
    for (std::size_t i = 0; i < stretch; ++i) {
        const uint8_t code = codes[i];
        const auto is_second = static_cast<uint8_t>((code == code_second ? 0xff : 0) |
                                                    (code == code_empty ? empty_side : 0));
        second[i] = static_cast<uint16_t>(is_second * 0x0101U);
        kept[i] = code == code_other ? 0 : 0xffffU;
    }
    direction_fields chosen;
    for (std::size_t d = 0; d < chosen.size(); ++d) {
        for (std::size_t i = 0; i < stretch; ++i) {
            chosen[d][i] = static_cast<uint16_t>(
                ((fields[0][d][i] & ~second[i]) | (fields[1][d][i] & second[i])) & kept[i]);
        }
    }
    std::array<uint64_t, stretch> joined;
    for (std::size_t i = 0; i < stretch; ++i) {
        joined[i] = uint64_t{chosen[0][i]} | uint64_t{chosen[1][i]} << 16U |
                    uint64_t{chosen[2][i]} << 32U | uint64_t{chosen[3][i]} << 48U;
    }
    std::copy_n(joined.begin(), count, views + layout.at(x, y));
}

// Below this width a stretch's fixed cost is more than reading each cell's
// lines on their own.
constexpr int32_t narrowest_stretch = 8;

// The views of one cell, its lines read one by one.
uint64_t views_by_line(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                       int32_t cell) {
    const uint8_t code = coded[cell];
    if (code == code_other) {
        return 0;
    }
    const uint8_t side = code == player ? player : static_cast<uint8_t>(3 - player);
    const std::array<int32_t, 4> steps = layout.steps();
    uint64_t views = 0;
    for (std::size_t d = 0; d < steps.size(); ++d) {
        views |= uint64_t{line_view(coded, cell, steps[d], side)} << (16 * d);
    }
    return views;
}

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
        const uint64_t inner = row_wall(y, last - y);
        for (int32_t x = box.x0; x <= box.x1; ++x) {
            row[x] = inner;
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

// Adds the state `placed` of a stone at `at` to the views that read it:
// the cell k steps behind it along a line sees it k steps ahead, the cell
// k steps ahead sees it k steps behind. Row by row, so that every reader
// lies a constant offset from its row's.
void add_to_readers(uint64_t* at, std::ptrdiff_t stride,
                    const std::array<uint64_t, view_fields>& placed) {
    uint64_t* above = at;
    uint64_t* below = at;
    for (int32_t k = 1; k <= room_needed; ++k) {
        above -= stride;
        below += stride;
        // The steps are +x, +y, +x +y and +x -y (coded_layout::steps).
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

void fill_line_views_from_stones(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                                 const view_box& box, uint64_t* views, const view_box& stones) {
    fill_wall(layout, box, views);
    // Every stone a view of the box reads, seen from the opponent's side, as
    // most cells (the empty ones) see it.
    const auto opponent = static_cast<uint8_t>(3 - player);
    const view_box from = common_part(readers_box(layout, box), stones);
    for_each_stone(coded, layout.at(from.x0, from.y0), from.x1 - from.x0 + 1, from.y1 - from.y0 + 1,
                   layout.stride, [&](int32_t c) {
                       const uint8_t state = cell_state[opponent][coded[c]];
                       add_to_readers(views + c, layout.stride, placed_states[state]);
                   });
    // The player's own stones see the other side's states (the wall's stay
    // as they are), and a cell of another value has no views.
    const int32_t last = layout.size - 1;
    const view_box own = common_part(box, stones);
    for_each_stone(coded, layout.at(own.x0, own.y0), own.x1 - own.x0 + 1, own.y1 - own.y0 + 1,
                   layout.stride, [&](int32_t c) {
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

void fill_line_views_by_stretches(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                                  const view_box& box, uint64_t* views) {
    if (box.x1 - box.x0 + 1 < narrowest_stretch) {
        for (int32_t y = box.y0; y <= box.y1; ++y) {
            for (int32_t c = layout.at(box.x0, y); c <= layout.at(box.x1, y); ++c) {
                views[c] = views_by_line(coded, layout, player, c);
            }
        }
        return;
    }
    for (int32_t x = box.x0; x <= box.x1; x += stretch) {
        const int32_t count = std::min(stretch, box.x1 - x + 1);
        state_ring ring;
        for (int32_t y = box.y0 - room_needed; y < box.y0 + room_needed; ++y) {
            ring.read(coded, layout, x, y, count);
        }
        for (int32_t y = box.y0; y <= box.y1; ++y) {
            ring.read(coded, layout, x, y + room_needed, count);
            fill_stretch(coded, layout, player, ring, x, y, count, views);
        }
    }
}

void fill_line_views(const uint8_t* coded, const coded_layout& layout, uint8_t player,
                     const view_box& box, uint64_t* views, const view_box& stones) {
    fill_line_views_from_stones(coded, layout, player, box, views, stones);
}

} // namespace lanthor
