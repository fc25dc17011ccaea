#include "analysis/change_walk.h"

#include <array>
#include <cstring>

#include "analysis/board_eval.h"
#include "board/wrapping.h"

// Natively the compiler already inlines the walk along a line and the
// reread into the change collection, which keeps the collector's fields in
// registers. The WebAssembly link's own inlining left them as calls, so the
// collector lived in memory and every field was loaded again after each
// store into the scratch arrays: there they are inlined by force (about 5 to
// 10% off the move choice under Node.js). Natively forcing them changed the
// code for the worse on some boards, so it is left to the compiler.
#if defined(__wasm__)
#define LANTHOR_WASM_INLINE [[gnu::always_inline]]
#else
#define LANTHOR_WASM_INLINE
#endif

namespace lanthor {
namespace {

constexpr int32_t always_read = room_needed; // room for five looks this far
// Windows this small are searched from their cells towards the changes
// rather than from the changes along their lines.
constexpr int32_t small_window = 16;
// A window of more than small_window cells is taken for the whole board, on
// which every cell a walk along a line reaches lies in the window. So the
// largest narrow window, the block of the lines window_lines can give, must
// not be more.
static_assert(small_window >= max_window_lines * max_window_lines,
              "every narrow window is a small one");
constexpr uint32_t both_players = (1U << code_first) | (1U << code_second);
constexpr uint32_t no_view = ~0U;

// For four cells in a row as states for one side: whether they are all the
// side's stones but at most one empty cell.
constexpr std::array<bool, 256> make_runs_through() {
    std::array<bool, 256> table{};
    for (uint32_t cells = 0; cells < table.size(); ++cells) {
        int32_t empties = 0;
        bool other = false;
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t state = (cells >> (2 * i)) & 3U;
            empties += state == 0 ? 1 : 0;
            other = other || state > 1;
        }
        table[cells] = !other && empties <= 1;
    }
    return table;
}
constexpr std::array<bool, 256> runs_through = make_runs_through();

// Four cells' states with their order turned round.
constexpr std::array<uint8_t, 256> make_reversed_four() {
    std::array<uint8_t, 256> table{};
    for (uint32_t cells = 0; cells < table.size(); ++cells) {
        uint32_t turned = 0;
        for (int32_t i = 0; i < 4; ++i) {
            turned |= ((cells >> (2 * i)) & 3U) << (2 * (3 - i));
        }
        table[cells] = static_cast<uint8_t>(turned);
    }
    return table;
}
constexpr std::array<uint8_t, 256> reversed_four = make_reversed_four();

// A code's state for each side: the first player's in the low word, the
// second player's in the high one.
constexpr std::array<uint64_t, 5> make_both_states() {
    std::array<uint64_t, 5> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] =
            uint64_t{cell_state[code_first][code]} | uint64_t{cell_state[code_second][code]} << 32;
    }
    return table;
}
constexpr std::array<uint64_t, 5> both_states = make_both_states();

// Cells five to eight after a walk's origin as wall, at their places in the
// walk's line of both sides' states.
constexpr uint64_t make_walls_five_to_eight() {
    uint64_t line = 0;
    for (int32_t i = always_read + 1; i <= 2 * always_read; ++i) {
        line |= both_states[code_wall] << (2 * (i + 3));
    }
    return line;
}
constexpr uint64_t walls_five_to_eight = make_walls_five_to_eight();

line_byte line_of(line_pack pack, int32_t direction) {
    return static_cast<line_byte>(pack >> (8 * direction));
}

// Collects the changed cells and the cells whose line readings differ from
// `packs`; returns how many.
class collector {
public:
    collector(const uint8_t* coded, const eval_frame& frame, const line_pack* packs,
              change_scratch& scratch)
        : coded_(coded), frame_(frame), packs_(packs), scratch_(scratch) {}

    int32_t run(const cell_change* changes, int32_t change_count) {
        // A changed cell may change side, so all its lines are read again.
        for (int32_t i = 0; i < change_count; ++i) {
            const int32_t cell = changes[i].cell;
            if (frame_.window_place[cell] >= 0 && scratch_.slot_of[cell] < 0) {
                const uint8_t side = side_of(coded_[cell], frame_);
                const line_pack pack =
                    side == no_side ? 0 : read_lines(coded_, cell, frame_.layout, side);
                add(cell, pack, 1);
            }
        }
        // A window of more than small_window cells is the whole board: every
        // cell a walk reaches lies in it.
        if (frame_.window_size <= small_window) {
            for (int32_t k = 0; k < frame_.window_size; ++k) {
                for (int32_t i = 0; i < change_count; ++i) {
                    look_towards(frame_.window_cells[k], changes[i].cell);
                }
            }
            return count_;
        }
        const std::array<int32_t, 4> steps = frame_.layout.steps();
        for (int32_t i = 0; i < change_count; ++i) {
            for (int32_t d = 0; d < 4; ++d) {
                const int32_t step = steps[static_cast<std::size_t>(d)];
                walk(changes[i].cell, step, d);
                walk(changes[i].cell, -step, d);
            }
        }
        return count_;
    }

    // One change, the views of the cells along its lines taken from
    // `views` with the change's field put in.
    int32_t run_one(const uint64_t* views, const cell_change& change) {
        const int32_t origin = change.cell;
        const uint8_t now = coded_[origin];
        const uint8_t side = side_of(now, frame_);
        add(origin, side == no_side ? 0 : read_lines(coded_, origin, frame_.layout, side), 1);
        const std::array<int32_t, 4> steps = frame_.layout.steps();
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t step = steps[static_cast<std::size_t>(d)];
            // Seen from a cell ahead of the change, the change is behind it
            // (the view's high byte), and the other way round.
            walk_with_views(views, origin, step, d, 8);
            walk_with_views(views, origin, -step, d, 0);
        }
        return count_;
    }

private:
    // The cells along `step` from `origin`, the one change: each lies on one
    // line through it only, so none can have been touched before and the
    // slots need no look.
    void walk_with_views(const uint64_t* views, int32_t origin, int32_t step, int32_t direction,
                         int32_t origin_half) {
        const uint8_t now = coded_[origin];
        const auto view_shift = static_cast<uint32_t>(16 * direction);
        const auto line_shift = static_cast<uint32_t>(8 * direction);
        const uint32_t now_for_player = cell_state[frame_.player][now];
        const uint32_t now_for_opponent = cell_state[frame_.opponent][now];
        uint64_t four = 0; // the four cells after origin, both sides' states
        for (int32_t k = 1; k <= always_read; ++k) {
            const int32_t cell = origin + k * step;
            const uint8_t code = coded_[cell];
            if (code == code_wall) {
                return; // no farther cell reads the change either
            }
            four |= both_states[code] << (2 * (k - 1));
            if (code == code_other) {
                continue;
            }
            const bool own = code == frame_.player;
            const auto field = static_cast<uint32_t>(origin_half + 2 * (k - 1));
            const uint32_t view =
                (static_cast<uint32_t>(views[cell] >> view_shift) & 0xffffU & ~(3U << field)) |
                (own ? now_for_player : now_for_opponent) << field;
            line_byte line = line_readings[view];
            if (line == line_undecided) {
                line = read_line(coded_, cell, step, own ? frame_.player : frame_.opponent);
            }
            const line_pack pack = packs_[cell];
            if (line != static_cast<line_byte>(pack >> line_shift)) {
                scratch_.touched[count_++] = {cell,
                                              (pack & ~(line_pack{0xffU} << line_shift)) |
                                                  line_pack{line} << line_shift,
                                              0, 0, 0};
            }
        }
        if (runs_through[four & 0xffU] || runs_through[(four >> 32) & 0xffU]) {
            walk_runs(origin, step, direction);
        }
    }

    void add(int32_t cell, line_pack pack, uint8_t changed) {
        scratch_.slot_of[cell] = count_;
        scratch_.touched[count_++] = {cell, pack, 0, 0, changed};
    }

    // Reads again line `direction` of every cell along `step` from `origin`
    // that may read `origin`: the four nearest, whose views for the line
    // table hold `origin`, and beyond them cells whose runs reach it. The
    // cells from three behind origin to eight beyond it are read once, as
    // states for both sides at once, and every view is cut out of them (a
    // reading is the same seen from either end of its line).
    LANTHOR_WASM_INLINE void walk(int32_t origin, int32_t step, int32_t direction) {
        const uint8_t* at = coded_ + origin;
        if (at[step] == code_wall) {
            return;
        }
        // Cell origin + (i - 3) step at bits 2i, the first player's states in
        // the low word and the second's in the high one. Past the first wall
        // ahead every cell is read as wall: the views never reach further
        // than the wall rings there.
        uint64_t line = both_states[at[-3 * step]] | both_states[at[-2 * step]] << 2 |
                        both_states[at[-step]] << 4 | both_states[at[0]] << 6;
        int32_t reach = 0; // the cells after origin up to the first wall, at most four
        uint8_t code = code_empty;
        for (int32_t i = 1; i <= always_read; ++i) {
            code = code == code_wall ? code_wall : at[i * step];
            reach += code != code_wall ? 1 : 0;
            line |= both_states[code] << (2 * (i + 3));
        }
        if (reach == always_read) {
            // The four cells after an on-board cell lie on the board or in
            // the wall rings: read them as they are.
            for (int32_t i = always_read + 1; i <= 2 * always_read; ++i) {
                line |= both_states[at[i * step]] << (2 * (i + 3));
            }
        } else {
            // A wall within four: every cell after it up to four past the
            // last on-board cell is wall too, and the views reach no
            // farther.
            line |= walls_five_to_eight;
        }
        for (int32_t k = 1; k <= reach; ++k) {
            const uint8_t here = at[k * step];
            if (here != code_other) {
                const uint8_t side = here == frame_.player ? frame_.player : frame_.opponent;
                const auto states = static_cast<uint32_t>(side == code_first ? line : line >> 32);
                const uint32_t ahead = (states >> (2 * (k + 4))) & 0xffU;
                const uint32_t behind = reversed_four[(states >> (2 * (k - 1))) & 0xffU];
                reread(origin + k * step, step, direction, side, ahead | behind << 8);
            }
        }
        // A farther cell can read origin only through the four cells after
        // it, as its side's stones with at most one empty cell; a wall among
        // them ends the line before any farther cell.
        if (reach == always_read &&
            (runs_through[(line >> 8) & 0xffU] || runs_through[(line >> 40) & 0xffU])) {
            walk_runs(origin, step, direction);
        }
    }

    // The cells more than four steps along `step` from `origin` whose run
    // scans reach it: in between lie only the side's stones and at most one
    // empty cell.
    void walk_runs(int32_t origin, int32_t step, int32_t direction) {
        uint32_t seen = 0; // the codes in between, one bit each
        int32_t empties = 0;
        int32_t k = 1;
        for (int32_t cell = origin + step; coded_[cell] != code_wall; cell += step, ++k) {
            const uint8_t code = coded_[cell];
            const bool runs_readable = (seen & (1U << code_other)) == 0 && empties <= 1;
            if (k > always_read && code != code_other && runs_readable) {
                const uint8_t side = code == frame_.player ? frame_.player : frame_.opponent;
                if ((seen & (1U << (3 - side))) == 0) {
                    reread(cell, step, direction, side);
                }
            }
            seen |= 1U << code;
            empties += code == code_empty ? 1 : 0;
            if ((seen & both_players) == both_players || (seen & (1U << code_other)) != 0 ||
                empties > 1) {
                return;
            }
        }
    }

    // For a narrow window: whether a line of window cell `cell` runs through
    // the changed cell `origin` and may read it, by the same rule as walk.
    void look_towards(int32_t cell, int32_t origin) {
        const uint8_t code = coded_[cell];
        if (code == code_other || cell == origin) {
            return;
        }
        const coded_layout& layout = frame_.layout;
        const int32_t dx = layout.column(origin) - layout.column(cell);
        const int32_t dy = layout.row(origin) - layout.row(cell);
        int32_t direction = -1;
        if (dy == 0) {
            direction = 0;
        } else if (dx == 0) {
            direction = 1;
        } else if (dx == dy) {
            direction = 2;
        } else if (dx == -dy) {
            direction = 3;
        }
        if (direction < 0) {
            return;
        }
        const int32_t line_step = layout.steps()[static_cast<std::size_t>(direction)];
        const int32_t step =
            (origin - cell) / wrap_abs(dx == 0 ? dy : dx) == line_step ? line_step : -line_step;
        const uint8_t side = code == frame_.player ? frame_.player : frame_.opponent;
        const auto blocker = static_cast<uint8_t>(3 - side);
        bool runs_readable = true;
        bool seen_empty = false;
        int32_t k = 1;
        for (int32_t between = cell + step; between != origin; between += step, ++k) {
            const uint8_t c = coded_[between];
            runs_readable = runs_readable && c != code_other && !(seen_empty && c == code_empty);
            seen_empty = seen_empty || c == code_empty;
            if (c == blocker || (k >= always_read && !runs_readable)) {
                return;
            }
        }
        if (k <= always_read || runs_readable) {
            reread(cell, step, direction, side);
        }
    }

    // `view`, when given, is the cell's view of the line for the table.
    LANTHOR_WASM_INLINE void reread(int32_t cell, int32_t step, int32_t direction, uint8_t side,
                                    uint32_t view = no_view) {
        const int32_t slot = scratch_.slot_of[cell];
        if (slot >= 0 && scratch_.touched[slot].changed != 0) {
            return; // read in full already
        }
        line_byte line = view != no_view ? line_readings[view] : line_undecided;
        if (line == line_undecided) {
            line = read_line(coded_, cell, step, side);
        }
        if (slot >= 0) {
            touched_cell& t = scratch_.touched[slot];
            t.pack = with_line(t.pack, direction, line);
        } else if (line != line_of(packs_[cell], direction)) {
            add(cell, with_line(packs_[cell], direction, line), 0);
        }
    }

    const uint8_t* coded_;
    // A copy, not a reference: the stores into the scratch arrays could
    // otherwise alias the frame's fields, which would be read again after
    // every one of them.
    const eval_frame frame_;
    const line_pack* packs_;
    change_scratch& scratch_;
    int32_t count_ = 0;
};

} // namespace

void clear_change_slots(const eval_frame& frame, change_scratch& scratch) {
    if (frame.window_size > small_window) {
        // The whole board: block stores from the first cell the frame holds
        // to its last beat a store through each cell's index, and no change
        // reaches a cell it does not hold.
        const view_box& kept = frame.kept;
        if (kept.x0 <= kept.x1) {
            const int32_t first = frame.layout.at(kept.x0, kept.y0);
            const int32_t last = frame.layout.at(kept.x1, kept.y1);
            fill_by_rows(scratch.slot_of + first, last - first + 1, int32_t{-1}, frame.layout);
        }
        return;
    }
    for (int32_t k = 0; k < frame.window_size; ++k) {
        scratch.slot_of[frame.window_cells[k]] = -1;
    }
}

int32_t collect_changes(const uint8_t* coded, const eval_frame& frame, const line_pack* packs,
                        const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    return collector(coded, frame, packs, scratch).run(changes, change_count);
}

int32_t collect_one_change(const uint8_t* coded, const eval_frame& frame, const line_pack* packs,
                           const uint64_t* views, const cell_change& change,
                           change_scratch& scratch) {
    return collector(coded, frame, packs, scratch).run_one(views, change);
}

} // namespace lanthor
