#include "analysis/change_walk.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "analysis/board_eval.h"
#include "analysis/line_views.h"
#include "board/wasm_inline.h"
#include "board/wrapping.h"

// Natively the compiler already inlines the slide along a line and the
// reread into the change collection, which keeps the collector's fields in
// registers. The WebAssembly link's own inlining left them as calls, so the
// collector lived in memory and every field was loaded again after each
// store into the scratch arrays: there they are inlined by force (about 5 to
// 10% off the move choice under Node.js). Natively forcing them changed the
// code for the worse on some boards, so it is left to the compiler
// (board/wasm_inline.h).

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

// For four cells in a row as states for one side: whether they are all the
// side's stones but at most one empty cell.
constexpr std::array<bool, 256> make_runs_through() {
    std::array<bool, 256> table{};
    for (uint32_t cells = 0; cells < table.size(); ++cells) {
        table[cells] = side_runs_through(cells);
    }
    return table;
}
constexpr std::array<bool, 256> runs_through = make_runs_through();

// For four cells in a row as states for one side: whether a cell beyond
// them may read through them as either side's run. The other side's stones
// show as blocking, as the wall does: a wall taken for a run only asks for
// a walk that stops at it at once.
constexpr std::array<bool, 256> make_either_runs_through() {
    std::array<bool, 256> table{};
    for (uint32_t cells = 0; cells < table.size(); ++cells) {
        uint32_t traded = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t state = (cells >> (2 * i)) & 3U;
            traded |= (state == 1 || state == 2 ? 3 - state : state) << (2 * i);
        }
        table[cells] = side_runs_through(cells) || side_runs_through(traded);
    }
    return table;
}
constexpr std::array<bool, 256> either_runs_through = make_either_runs_through();

// The fields of a cell's four views (line_views.h) that lie past the board on
// one of its sides, by how many cells the board reaches that way (0 to 4):
// the right (+x), the left, below (+y), above. The steps are +x, +y, +x +y
// and +x -y (coded_layout::steps); a view's low byte looks along its step,
// its high byte against it. A diagonal's half reaches past two sides, and
// its wall is what either of them puts there.
constexpr std::array<std::array<uint64_t, 5>, 4> make_wall_beyond() {
    // Which halves (2 d ahead, 2 d + 1 behind) look past each side.
    constexpr std::array<std::array<int32_t, 3>, 4> halves = {
        {{0, 4, 6}, {1, 5, 7}, {2, 4, 7}, {3, 5, 6}}};
    std::array<std::array<uint64_t, 5>, 4> table{};
    for (std::size_t side = 0; side < table.size(); ++side) {
        for (uint32_t on_board = 0; on_board <= 4; ++on_board) {
            const uint64_t beyond = 0xffU & ~((1U << (2 * on_board)) - 1U);
            for (const int32_t half : halves[side]) {
                table[side][on_board] |= beyond << (8 * half);
            }
        }
    }
    return table;
}
constexpr std::array<std::array<uint64_t, 5>, 4> wall_beyond = make_wall_beyond();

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

// The line views of a cell for both sides in one word: the first player's
// view (line_view) in the low half, the second player's in the high one.
// Sliding them one cell along the line drops the farthest cell ahead and
// the farthest behind, and a code's states enter as the new farthest cell
// ahead or as the new nearest cell behind.
constexpr std::array<uint32_t, 5> make_entering(int32_t shift) {
    std::array<uint32_t, 5> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] = uint32_t{cell_state[code_first][code]} << shift |
                      uint32_t{cell_state[code_second][code]} << (shift + 16);
    }
    return table;
}
constexpr std::array<uint32_t, 5> both_sides = make_entering(0);
constexpr std::array<uint32_t, 5> farthest_ahead = make_entering(2 * (always_read - 1));
constexpr std::array<uint32_t, 5> nearest_behind = make_entering(8);
constexpr uint32_t keep_ahead = 0x003f003fU;  // the cells ahead, moved one nearer
constexpr uint32_t keep_behind = 0xfc00fc00U; // the cells behind, moved one farther

// Both sides' views of the line through `at` along `step`.
uint32_t both_views_of(const uint8_t* at, int32_t step) {
    uint32_t views = 0;
    for (int32_t k = 1; k <= always_read; ++k) {
        views |= both_sides[at[k * step]] << (2 * (k - 1)) | both_sides[at[-k * step]]
                                                                 << (8 + 2 * (k - 1));
    }
    return views;
}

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
        // A window of more than small_window cells is the whole board: every
        // cell a walk reaches lies in it.
        if (frame_.window_size <= small_window) {
            return run_narrow(changes, change_count);
        }
        // A changed cell may change side, so all its lines are read again,
        // by the slides through it.
        for (int32_t i = 0; i < change_count; ++i) {
            const int32_t cell = changes[i].cell;
            if (scratch_.slot_of[cell] < 0) {
                add(cell, 0, 1);
            }
        }
        const std::array<int32_t, 4> steps = frame_.layout.steps();
        for (int32_t i = 0; i < change_count; ++i) {
            const int32_t cell = changes[i].cell;
            line_room room = room_around(cell, frame_.layout);
            leave_shared(room, changes, i);
            const origin_cell origin{cell, scratch_.slot_of[cell], side_of(coded_[cell], frame_)};
            slide<0>(origin, steps[0], room.behind[0], room.ahead[0]);
            slide<1>(origin, steps[1], room.behind[1], room.ahead[1]);
            slide<2>(origin, steps[2], room.behind[2], room.ahead[2]);
            slide<3>(origin, steps[3], room.behind[3], room.ahead[3]);
        }
        return count_;
    }

    // On a narrow window: each window cell looked at towards each change.
    int32_t run_narrow(const cell_change* changes, int32_t change_count) {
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
        for (int32_t i = 0; i < change_count; ++i) {
            const int32_t origin = changes[i].cell;
            const int32_t x = frame_.layout.column(origin);
            const int32_t y = frame_.layout.row(origin);
            for (int32_t k = 0; k < frame_.window_size; ++k) {
                look_towards(frame_.window_cells[k], origin, x, y);
            }
        }
        return count_;
    }

    // Leaves out of `room`, the cells change `i`'s slides read, those that
    // an earlier change on the same line has read already: the four each
    // way from it.
    void leave_shared(line_room& room, const cell_change* changes, int32_t i) const {
        const coded_layout& layout = frame_.layout;
        const int32_t x = layout.column(changes[i].cell);
        const int32_t y = layout.row(changes[i].cell);
        for (int32_t j = 0; j < i; ++j) {
            const int32_t dx = layout.column(changes[j].cell) - x;
            const int32_t dy = layout.row(changes[j].cell) - y;
            const int32_t direction = line_direction_between(dx, dy);
            if (direction < 0) {
                continue;
            }
            const auto d = static_cast<std::size_t>(direction);
            // Steps from change i to change j along the line's step.
            const int32_t m = direction == 1 ? dy : dx;
            if (m > 0) {
                room.ahead[d] = std::min(room.ahead[d], std::max(m - always_read - 1, 0));
            } else {
                room.behind[d] = std::min(room.behind[d], std::max(-m - always_read - 1, 0));
            }
        }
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

    // Several changes, the views of the cells along their lines taken from
    // `views` with the changes' fields turned. The walk notes the lines
    // that read differently, and only those cells are touched after it.
    int32_t run_viewed(const uint64_t* views, const view_box& safe, const cell_change* changes,
                       int32_t change_count) {
        std::array<std::array<line_turns, 4>, most_viewed_changes> turns;
        if (!find_line_turns(changes, change_count, safe, turns)) {
            return not_viewed;
        }
        for (int32_t i = 0; i < change_count; ++i) {
            const int32_t cell = changes[i].cell;
            if (scratch_.slot_of[cell] < 0) {
                add(cell, 0, 1);
            }
        }
        std::array<moved_line, most_viewed_changes * 8 * always_read> moved;
        const std::array<int32_t, 4> steps = frame_.layout.steps();
        int32_t moved_count = 0;
        for (int32_t i = 0; i < change_count; ++i) {
            const std::array<line_turns, 4>& lines = turns[static_cast<std::size_t>(i)];
            const int32_t origin = changes[i].cell;
            const std::array<uint32_t, 5> turn_for = turns_by_code(changes[i]);
            moved_count = walk_either<0>(views, origin, steps[0], lines[0], turn_for, moved.data(),
                                         moved_count);
            moved_count = walk_either<1>(views, origin, steps[1], lines[1], turn_for, moved.data(),
                                         moved_count);
            moved_count = walk_either<2>(views, origin, steps[2], lines[2], turn_for, moved.data(),
                                         moved_count);
            moved_count = walk_either<3>(views, origin, steps[3], lines[3], turn_for, moved.data(),
                                         moved_count);
        }
        note_moved(moved.data(), moved_count, steps);
        for (int32_t i = 0; i < change_count; ++i) {
            read_viewed_change(views, changes[i], turns[static_cast<std::size_t>(i)], steps);
        }
        return count_;
    }

private:
    // A line of a cell near the changes that reads differently now (from
    // the table: line_undecided where it needs a scan).
    struct moved_line {
        int32_t cell;
        int32_t direction;
        line_byte line;
    };

    // The turns the changes on one change's line make in the views of the
    // cells along it, by the view's side: each change t steps along the
    // line (t from -8 to 8) has the turn of its state in bits 2 (t + 8) of
    // `ahead` and 2 (8 - t) of `behind`, so that the view k steps along
    // turns by a shift of each. `skip` marks the cells (bit o + 4 for o
    // steps along) that are changes, read in full, or that an earlier change
    // on the line reads.
    struct line_turns {
        std::array<uint64_t, 2> ahead;
        std::array<uint64_t, 2> behind;
        uint32_t skip;
        bool shared; // another change lies within eight cells along the line
    };
    static constexpr int32_t turn_origin = 2 * always_read; // t = 0 in the words

    // The turn, for each side's view, of the state of a changed cell.
    std::array<uint64_t, 2> state_turns(const cell_change& change) const {
        const uint8_t now = coded_[change.cell];
        return {uint64_t{cell_state[frame_.opponent][change.was]} ^
                    cell_state[frame_.opponent][now],
                uint64_t{cell_state[frame_.player][change.was]} ^ cell_state[frame_.player][now]};
    }

    // The line turns of every change and direction, each pair of changes
    // looked at once; false, with nothing found, where a change lies
    // outside `safe`.
    bool find_line_turns(const cell_change* changes, int32_t change_count, const view_box& safe,
                         std::array<std::array<line_turns, 4>, most_viewed_changes>& turns) const {
        const coded_layout& layout = frame_.layout;
        std::array<std::array<uint64_t, 2>, most_viewed_changes> state{};
        std::array<int32_t, most_viewed_changes> x{};
        std::array<int32_t, most_viewed_changes> y{};
        for (int32_t i = 0; i < change_count; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            x[ui] = layout.column(changes[i].cell);
            y[ui] = layout.row(changes[i].cell);
            if (x[ui] < safe.x0 || x[ui] > safe.x1 || y[ui] < safe.y0 || y[ui] > safe.y1) {
                return false;
            }
            state[ui] = state_turns(changes[i]);
            const uint64_t at = 2 * turn_origin;
            const line_turns own = {{state[ui][0] << at, state[ui][1] << at},
                                    {state[ui][0] << at, state[ui][1] << at},
                                    1U << always_read,
                                    false};
            turns[ui] = {own, own, own, own};
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(change_count); ++i) {
            for (std::size_t j = i + 1; j < static_cast<std::size_t>(change_count); ++j) {
                const int32_t dx = x[j] - x[i];
                const int32_t dy = y[j] - y[i];
                const int32_t d = line_direction_between(dx, dy);
                const int32_t t = d == 1 ? dy : dx;
                if (d < 0 || t < -turn_origin || t > turn_origin) {
                    continue;
                }
                const auto ud = static_cast<std::size_t>(d);
                add_turn(turns[i][ud], t, state[j], false);
                add_turn(turns[j][ud], -t, state[i], true);
            }
        }
        return true;
    }

    // Another change `t` steps along the line, earlier in the list or not.
    static void add_turn(line_turns& line, int32_t t, const std::array<uint64_t, 2>& turn,
                         bool earlier) {
        const auto ahead_at = static_cast<uint32_t>(2 * (t + turn_origin));
        const auto behind_at = static_cast<uint32_t>(2 * (turn_origin - t));
        line.shared = true;
        for (std::size_t side = 0; side < 2; ++side) {
            line.ahead[side] |= turn[side] << ahead_at;
            line.behind[side] |= turn[side] << behind_at;
        }
        if (t >= -always_read && t <= always_read) {
            line.skip |= 1U << (t + always_read);
        }
        if (earlier) {
            // The cells within four of it, from t - 4 to t + 4, are its.
            const int32_t lo = std::max(t - always_read, -always_read) + always_read;
            const int32_t hi = std::min(t + always_read, always_read) + always_read;
            if (lo <= hi) {
                line.skip |= ((2U << hi) - 1U) & ~((1U << lo) - 1U);
            }
        }
    }

    // The turn of the view, for side `side`, of the cell `o` steps along
    // the line.
    static uint32_t view_turn(const line_turns& line, std::size_t side, int32_t o) {
        const auto ahead = static_cast<uint32_t>(line.ahead[side] >>
                                                 static_cast<uint32_t>(2 * (o + 1 + turn_origin)));
        const auto behind = static_cast<uint32_t>(line.behind[side] >>
                                                  static_cast<uint32_t>(2 * (turn_origin + 1 - o)));
        return (ahead & 0xffU) | (behind & 0xffU) << 8;
    }

    // The lines along direction `d` of the cells within four steps of the
    // change at `origin` that read differently, noted in `moved` from
    // `moved_count` on; returns the new count. Written out cell by cell, so
    // that every shift is a constant.
    template <int32_t d>
    [[gnu::always_inline]] int32_t walk_line(const uint64_t* views, int32_t origin, int32_t step,
                                             const line_turns& line, moved_line* moved,
                                             int32_t moved_count) const {
        const line_context context{coded_, views, packs_, step, frame_.player};
        walk_cells<d>(context, line, moved, moved_count, origin,
                      std::integer_sequence<int32_t, -4, -3, -2, -1, 1, 2, 3, 4>{});
        return moved_count;
    }

    // A cell that scores nothing: another value, or the wall.
    static constexpr uint32_t no_turn = ~0U;

    // By a cell's code, the turn of the change's state for the cell's side,
    // as state_turns gives it; no_turn where the cell scores nothing.
    std::array<uint32_t, 5> turns_by_code(const cell_change& change) const {
        const uint8_t now = coded_[change.cell];
        const uint32_t for_opponent =
            uint32_t{cell_state[frame_.opponent][change.was]} ^ cell_state[frame_.opponent][now];
        const uint32_t for_player =
            uint32_t{cell_state[frame_.player][change.was]} ^ cell_state[frame_.player][now];
        const bool first_plays = frame_.player == code_first;
        static_assert(code_empty == 0 && code_first == 1 && code_second == 2, "the codes in order");
        return {for_opponent, first_plays ? for_player : for_opponent,
                first_plays ? for_opponent : for_player, no_turn, no_turn};
    }

    // The walk of line `d` of one change: on a line that holds no other
    // change within reach, every cell's view turns by the change's state
    // alone, in the one field that holds it. That is the one-stone leaf's
    // walk: a lookup by the cell's code gives the turn, or that the cell
    // scores nothing, and the field is a constant.
    template <int32_t d>
    [[gnu::always_inline]] int32_t walk_either(const uint64_t* views, int32_t origin, int32_t step,
                                               const line_turns& line,
                                               const std::array<uint32_t, 5>& turn_for,
                                               moved_line* moved, int32_t moved_count) const {
        if (line.shared) {
            return walk_line<d>(views, origin, step, line, moved, moved_count);
        }
        const alone_context context{coded_, views, packs_, turn_for.data(), step};
        walk_alone<d>(context, moved, moved_count, origin,
                      std::integer_sequence<int32_t, -4, -3, -2, -1, 1, 2, 3, 4>{});
        return moved_count;
    }

    struct alone_context {
        const uint8_t* coded;
        const uint64_t* views;
        const line_pack* packs;
        const uint32_t* turn_for;
        int32_t step;
    };

    // The cells from four steps before the change to four after it, each
    // reached from the one before by a step: a cell's code, view and
    // readings are loads at its number, which one add moves along (the
    // products of the offsets and the step, kept for every cell, would be
    // as many loads and a long start).
    template <int32_t d, int32_t... o>
    [[gnu::always_inline]] static void
    walk_alone(const alone_context& context, moved_line* moved, int32_t& moved_count,
               int32_t origin, std::integer_sequence<int32_t, o...> /*offsets*/) {
        int32_t cell = origin - always_read * context.step;
        ((visit_alone<d, o>(context, cell, moved, moved_count),
          cell += (o == -1 ? 2 : 1) * context.step),
         ...);
    }

    // The cell o steps along the line reads the change -o steps along it:
    // in its view's low byte (ahead) for o < 0, in the high byte (behind)
    // for o > 0.
    template <int32_t d, int32_t o>
    static void visit_alone(const alone_context& context, int32_t cell, moved_line* moved,
                            int32_t& moved_count) {
        static_assert(o >= -always_read && o <= always_read && o != 0, "a cell of the reach");
        constexpr uint32_t field = o < 0 ? field_ahead(-o) : field_behind(o);
        const uint32_t turn = context.turn_for[context.coded[cell]];
        if (turn == no_turn) {
            return;
        }
        const uint32_t view = view_along(context.views[cell], d) ^ turn << field;
        const line_byte now = line_readings[view];
        if (now != static_cast<line_byte>(context.packs[cell] >> (8 * d))) {
            moved[moved_count++] = {cell, d, now};
        }
    }

    struct line_context {
        const uint8_t* coded;
        const uint64_t* views;
        const line_pack* packs;
        int32_t step;
        uint8_t player;
    };

    template <int32_t d, int32_t... o>
    [[gnu::always_inline]] static void
    walk_cells(const line_context& context, const line_turns& line, moved_line* moved,
               int32_t& moved_count, int32_t origin,
               std::integer_sequence<int32_t, o...> /*offsets*/) {
        int32_t cell = origin - always_read * context.step;
        ((visit_cell<d, o>(context, line, cell, moved, moved_count),
          cell += (o == -1 ? 2 : 1) * context.step),
         ...);
    }

    template <int32_t d, int32_t o>
    static void visit_cell(const line_context& context, const line_turns& line, int32_t cell,
                           moved_line* moved, int32_t& moved_count) {
        static_assert(o >= -always_read && o <= always_read && o != 0, "a cell of the reach");
        const uint8_t code = context.coded[cell];
        if (code >= code_other || (line.skip & (1U << (o + always_read))) != 0) {
            return;
        }
        const std::size_t side = code == context.player ? 1 : 0;
        constexpr auto ahead_at = static_cast<uint32_t>(2 * (o + 1 + turn_origin));
        constexpr auto behind_at = static_cast<uint32_t>(2 * (turn_origin + 1 - o));
        const uint32_t turn = (static_cast<uint32_t>(line.ahead[side] >> ahead_at) & 0xffU) |
                              (static_cast<uint32_t>(line.behind[side] >> behind_at) & 0xffU) << 8;
        const uint32_t view = view_along(context.views[cell], d) ^ turn;
        const line_byte now = line_readings[view];
        if (now != static_cast<line_byte>(context.packs[cell] >> (8 * d))) {
            moved[moved_count++] = {cell, d, now};
        }
    }

    // The moved lines put into their cells' touched entries. The touched
    // count and the arrays in locals: the stores into the entries could
    // otherwise be to the collector's fields, read again after each. (Not a
    // pointer to const: GCC takes one to an array whose later entries were
    // never written for a read of all of it.)
    void note_moved(moved_line* moved, int32_t moved_count, const std::array<int32_t, 4>& steps) {
        int32_t* slot_of = scratch_.slot_of;
        touched_cell* touched = scratch_.touched;
        const line_pack* packs = packs_;
        int32_t count = count_;
        for (int32_t i = 0; i < moved_count; ++i) {
            const moved_line& m = moved[i];
            line_byte line = m.line;
            if (line == line_undecided) {
                const uint8_t side =
                    coded_[m.cell] == frame_.player ? frame_.player : frame_.opponent;
                line =
                    scan_line(coded_, m.cell, steps[static_cast<std::size_t>(m.direction)], side);
            }
            const int32_t slot = slot_of[m.cell];
            if (slot >= 0) {
                touched[slot].pack = with_line(touched[slot].pack, m.direction, line);
            } else if (line != line_of(packs[m.cell], m.direction)) {
                slot_of[m.cell] = count;
                touched[count++] = {m.cell, with_line(packs[m.cell], m.direction, line), 0, 0, 0};
            }
        }
        count_ = count;
    }

    // A changed cell's four lines, and the runs past four walked from it.
    // Where it had a side, its views are the stored ones with the other
    // changes' fields turned; where that side changed, the players' stones
    // trade states and the wall keeps its own. Else read on the board, as a
    // slide does. All four views are turned at once, as one word.
    void read_viewed_change(const uint64_t* views, const cell_change& change,
                            const std::array<line_turns, 4>& turns,
                            const std::array<int32_t, 4>& steps) {
        const int32_t origin = change.cell;
        const uint8_t side = side_of(coded_[origin], frame_);
        const uint8_t side_was = side_of(change.was, frame_);
        if (side == no_side || side_was == no_side) {
            read_change(origin, steps);
            return;
        }
        const std::size_t view_side = side_was == frame_.player ? 1 : 0;
        uint64_t view = views[origin];
        for (std::size_t d = 0; d < turns.size(); ++d) {
            if (turns[d].shared) {
                view ^= uint64_t{view_turn(turns[d], view_side, 0)} << (view_bits * d);
            }
        }
        const uint64_t walls = wall_fields(origin);
        if (side != side_was) {
            // The wall keeps its own.
            const uint64_t traded = with_sides_traded(view);
            view = (traded & ~walls) | (wall_states & walls);
        }
        line_pack pack = 0;
        for (std::size_t d = 0; d < steps.size(); ++d) {
            line_byte line = line_readings[view_along(view, static_cast<int32_t>(d))];
            if (line == line_undecided) {
                line = scan_line(coded_, origin, steps[d], side);
            }
            pack |= line_pack{line} << (8 * d);
        }
        scratch_.touched[scratch_.slot_of[origin]].pack = pack;
        // A half that holds the wall ends in it, and no run reads past it:
        // its wall cells count as empty, so that the edge cells, whose
        // halves along the edge are the wall's, seldom look further.
        if (some_half_nearly_full(view & ~walls)) {
            walk_runs_from_change(origin, view, steps);
        }
    }

    // The runs past four from a changed cell whose four views (of the board
    // now) are `view`: along every half of a line whose four cells are one
    // side's stones but for at most one empty cell (either_runs_through). A
    // wall within four cells closes the way: there is no cell beyond to
    // read through them (and the wall reads as the other side's run in the
    // table). Out of line: seldom asked.
    [[gnu::noinline]] void walk_runs_from_change(int32_t origin, uint64_t view,
                                                 const std::array<int32_t, 4>& steps) {
        for (std::size_t d = 0; d < steps.size(); ++d) {
            const uint32_t line = view_along(view, static_cast<int32_t>(d));
            const int32_t far = always_read * steps[d];
            if (either_runs_through[line & 0xffU] && coded_[origin + far] != code_wall) {
                walk_runs(origin, steps[d], static_cast<int32_t>(d));
            }
            if (either_runs_through[line >> 8] && coded_[origin - far] != code_wall) {
                walk_runs(origin, -steps[d], static_cast<int32_t>(d));
            }
        }
    }

    // Every field of four views in the wall's state.
    static constexpr uint64_t wall_states = 0xaaaaaaaaaaaaaaaaU;
    static_assert(cell_state[code_first][code_wall] == 2 && cell_state[code_second][code_wall] == 2,
                  "the wall blocks both sides alike");

    // The fields of `cell`'s four views that lie in the wall: none where
    // every line has its four cells each way on the board, as the wall, as
    // deep as a reading looks, holds a corner of the 9 x 9 block around the
    // cell otherwise. Else those past the board on each of its four sides,
    // as wall_beyond gives them.
    uint64_t wall_fields(int32_t cell) const {
        static_assert(wall_width == always_read, "the wall is as deep as a line's reach");
        const int32_t far = always_read * frame_.layout.stride;
        const uint8_t* at = coded_ + cell;
        if (at[-far - always_read] != code_wall && at[-far + always_read] != code_wall &&
            at[far - always_read] != code_wall && at[far + always_read] != code_wall) {
            return 0;
        }
        const int32_t x = frame_.layout.column(cell);
        const int32_t y = frame_.layout.row(cell);
        const int32_t edge = frame_.layout.size - 1;
        const auto room = [](int32_t cells) {
            return static_cast<std::size_t>(std::min(cells, always_read));
        };
        return wall_beyond[0][room(edge - x)] | wall_beyond[1][room(x)] |
               wall_beyond[2][room(edge - y)] | wall_beyond[3][room(y)];
    }

    // A changed cell's four lines read on the board, and the runs past four
    // walked from it, as a slide does.
    void read_change(int32_t origin, const std::array<int32_t, 4>& steps) {
        const uint8_t side = side_of(coded_[origin], frame_);
        line_pack pack = 0;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t step = steps[static_cast<std::size_t>(d)];
            const uint32_t views = both_views_of(coded_ + origin, step);
            if (side != no_side) {
                line_byte line = line_readings[half_of(views, side)];
                if (line == line_undecided) {
                    line = scan_line(coded_, origin, step, side);
                }
                pack |= line_pack{line} << (8 * d);
            }
            if (runs_through[views & 0xffU] || runs_through[(views >> 16) & 0xffU]) {
                walk_runs_apart(origin, step, d);
            }
            if (runs_through[(views >> 8) & 0xffU] || runs_through[(views >> 24) & 0xffU]) {
                walk_runs_apart(origin, -step, d);
            }
        }
        scratch_.touched[scratch_.slot_of[origin]].pack = pack;
    }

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
                // The view cannot decide it: scanned at once, not read again.
                line = scan_line(coded_, cell, step, own ? frame_.player : frame_.opponent);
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

    // A changed cell a slide starts from: its slot among the touched cells
    // and its side now.
    struct origin_cell {
        int32_t cell;
        int32_t slot;
        uint8_t side;
    };

    // Reads again line `direction` of the cells from `before` steps against
    // `step` from the changed cell to `after` steps along it, the cells of
    // the line that may read it within four, and the changed cell's own
    // line. The line views of both sides slide along with the cell, one new
    // cell read a step (see both_views_of). Beyond four steps, cells whose
    // runs reach the change are walked to after.
    template <int32_t direction>
    LANTHOR_WASM_INLINE void slide(const origin_cell& origin, int32_t step, int32_t before,
                                   int32_t after) {
        // Local copies, which the stores of a reread cannot alias: the loop
        // keeps them in registers.
        const slide_context context{coded_, packs_, frame_.player, frame_.opponent};
        int32_t cell = origin.cell - before * step;
        uint32_t views = both_views_of(context.coded + cell, step);
        for (int32_t n = before; n > 0; --n, cell += step) {
            look<direction>(context, cell, step, views);
            views = slid(views, context.coded + cell, step);
        }
        const uint32_t origin_views = views;
        for (int32_t n = after; n > 0; --n) {
            views = slid(views, context.coded + cell, step);
            cell += step;
            look<direction>(context, cell, step, views);
        }
        if (origin.side != no_side) {
            line_byte line = line_readings[half_of(origin_views, origin.side)];
            if (line == line_undecided) {
                line = scan_line(coded_, origin.cell, step, origin.side);
            }
            scratch_.touched[origin.slot].pack |= line_pack{line} << (8 * direction);
        }
        // A farther cell can read the change only through the four cells
        // next to it, as its side's stones with at most one empty cell; the
        // wall reads as blocking, so it ends that at once.
        if (runs_through[origin_views & 0xffU] || runs_through[(origin_views >> 16) & 0xffU]) {
            walk_runs(origin.cell, step, direction);
        }
        if (runs_through[(origin_views >> 8) & 0xffU] ||
            runs_through[(origin_views >> 24) & 0xffU]) {
            walk_runs_apart(origin.cell, -step, direction);
        }
    }

    // A side's view out of both sides' views.
    static uint32_t half_of(uint32_t views, uint8_t side) {
        return (views >> (16U * (side - code_first))) & 0xffffU;
    }

    struct slide_context {
        const uint8_t* coded;
        const line_pack* packs;
        uint8_t player;
        uint8_t opponent;
    };

    // Both sides' views of the cell after `at` from theirs at `at`.
    static uint32_t slid(uint32_t views, const uint8_t* at, int32_t step) {
        return ((views >> 2) & keep_ahead) | ((views << 2) & keep_behind) |
               farthest_ahead[at[(always_read + 1) * step]] | nearest_behind[*at];
    }

    // One cell of a slide, with both sides' views of its line: the first
    // player's in the low half, the second's in the high one. Inlined in
    // WebAssembly, where each cell of the dense boards' slides was a call.
    template <int32_t direction>
    LANTHOR_WASM_INLINE void look(const slide_context& context, int32_t cell, int32_t step,
                                  uint32_t views) {
        const uint8_t code = context.coded[cell];
        if (code >= code_other) {
            return;
        }
        const uint8_t side = code == context.player ? context.player : context.opponent;
        const line_byte line = line_readings[half_of(views, side)];
        if (line != static_cast<line_byte>(context.packs[cell] >> (8 * direction))) {
            reread(cell, step, direction, side, line);
        }
    }

    // walk_runs kept out of line where inlining it made the caller's code
    // worse: a changed cell's lines read on the board beside the stored
    // views, and a slide's walk against its step (inlined there too, the
    // slides keep fewer of their values in registers).
    [[gnu::noinline]] void walk_runs_apart(int32_t origin, int32_t step, int32_t direction) {
        walk_runs(origin, step, direction);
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
                    rescan(cell, step, direction, side);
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
    // the changed cell `origin`, at column x and row y, and may read it, by
    // the same rule as slide and walk_runs.
    void look_towards(int32_t cell, int32_t origin, int32_t x, int32_t y) {
        const uint8_t code = coded_[cell];
        if (code == code_other || cell == origin) {
            return;
        }
        const coded_layout& layout = frame_.layout;
        const int32_t dx = x - layout.column(cell);
        const int32_t dy = y - layout.row(cell);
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
            rescan(cell, step, direction, side);
        }
    }

    // A line that reads differently in the table (`line`, undecided where
    // it needs a scan) than in the snapshot.
    LANTHOR_WASM_INLINE void reread(int32_t cell, int32_t step, int32_t direction, uint8_t side,
                                    line_byte line) {
        const int32_t slot = scratch_.slot_of[cell];
        if (slot >= 0 && scratch_.touched[slot].changed != 0) {
            return; // read in full already
        }
        // A reading from the table differs from the snapshot's already; a
        // scanned one may not.
        if (line == line_undecided) {
            line = read_line(coded_, cell, step, side);
            if (slot < 0 && line == line_of(packs_[cell], direction)) {
                return;
            }
        }
        if (slot >= 0) {
            touched_cell& t = scratch_.touched[slot];
            t.pack = with_line(t.pack, direction, line);
        } else {
            add(cell, with_line(packs_[cell], direction, line), 0);
        }
    }

    // A line that may read differently, read on the board.
    LANTHOR_WASM_INLINE void rescan(int32_t cell, int32_t step, int32_t direction, uint8_t side) {
        const int32_t slot = scratch_.slot_of[cell];
        if (slot >= 0 && scratch_.touched[slot].changed != 0) {
            return; // read in full already
        }
        const line_byte line = read_line(coded_, cell, step, side);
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
        // Where the kept box is narrow for the board, its rows alone: the
        // stretch between them is most of the range on a large board.
        const view_box& kept = frame.kept;
        if (kept.x0 > kept.x1) {
            return;
        }
        const int32_t width = kept.x1 - kept.x0 + 1;
        if (2 * width < frame.layout.stride) {
            for (int32_t y = kept.y0; y <= kept.y1; ++y) {
                fill_in_blocks(scratch.slot_of + frame.layout.at(kept.x0, y), width, int32_t{-1});
            }
            return;
        }
        const int32_t first = frame.layout.at(kept.x0, kept.y0);
        const int32_t last = frame.layout.at(kept.x1, kept.y1);
        fill_in_blocks(scratch.slot_of + first, last - first + 1, int32_t{-1});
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

int32_t collect_viewed_changes(const uint8_t* coded, const eval_frame& frame,
                               const line_pack* packs, const uint64_t* views, const view_box& safe,
                               const cell_change* changes, int32_t change_count,
                               change_scratch& scratch) {
    return collector(coded, frame, packs, scratch).run_viewed(views, safe, changes, change_count);
}

} // namespace lanthor
