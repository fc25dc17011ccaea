#include "analysis/one_change.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "analysis/exact_fold.h"
#include "analysis/line_pack.h"
#include "analysis/line_views.h"
#include "board/wasm_inline.h"

namespace lanthor {
namespace {

// Four cells beside a cell as states for one side (a line view's half),
// the first `on_board` of them on the board, seen from the other side: the
// two players' stones trade states, the wall beyond them stays blocking.
constexpr std::array<std::array<uint8_t, 256>, 5> make_other_side_half() {
    std::array<std::array<uint8_t, 256>, 5> table{};
    for (uint32_t on_board = 0; on_board < table.size(); ++on_board) {
        for (uint32_t cells = 0; cells < 256; ++cells) {
            uint32_t turned = 0;
            for (uint32_t i = 0; i < 4; ++i) {
                uint32_t state = (cells >> (2 * i)) & 3U;
                if (i < on_board && (state == 1 || state == 2)) {
                    state = 3 - state;
                }
                turned |= state << (2 * i);
            }
            table[on_board][cells] = static_cast<uint8_t>(turned);
        }
    }
    return table;
}
constexpr std::array<std::array<uint8_t, 256>, 5> other_side_half = make_other_side_half();

// Four cells beside a cell as states for one side (a line view's half):
// whether they hold only one side's stones (the view's side's or the other
// side's) but at most one empty cell, so that a cell beyond them may read
// through them to the cell. The wall reads as the other side's stone here,
// which only ever asks for a walk that then finds nothing.
constexpr std::array<bool, 256> make_may_run_on() {
    std::array<bool, 256> table{};
    for (uint32_t cells = 0; cells < table.size(); ++cells) {
        table[cells] =
            side_runs_through(cells) || side_runs_through(other_side_half[room_needed][cells]);
    }
    return table;
}
constexpr std::array<bool, 256> may_run_on = make_may_run_on();

// The step of an empty cell scored `score`: integer_step's, which the
// opponent's threat alone makes.
int32_t threat_step(int32_t score) {
    return score > empty_threat_threshold ? wrap_sub(0, wrap_mul(empty_threat_weight, score)) : 0;
}

// A line cell whose line reads differently with the change: where, which
// line and its reading from the table (line_undecided where it needs a scan).
struct moved_line {
    int32_t offset; // from the change
    uint8_t direction;
    line_byte line;
};

// The per-leaf constants, the lines found to read differently and the stops
// made of them. The walk over the 32 line cells only notes the lines that
// moved, so that it makes no call and keeps its pointers in registers; the
// few it notes are scored after it. The walk's pointers stand at the change,
// so that a line cell's code, view and readings are loads at a constant or a
// per-row offset from them.
struct line_walk {
    const uint8_t* coded;
    const line_pack* packs;
    const int32_t* scores;
    const int32_t* bonus;
    uint8_t player;
    uint8_t opponent;
    int32_t origin;
    int32_t stride;
    // The coded board, and the snapshot's views and readings, at the change.
    const uint8_t* coded_at;
    const uint64_t* views_at;
    const line_pack* packs_at;
    // By the code of a line cell that scores (empty, first, second), how the
    // changed cell's state for that cell's side has moved: the old state
    // exclusive-or the new one. A cell of another value, or the wall, scores
    // nothing and is passed over.
    // Both arrays are the caller's, so that the walk's own fields can live in
    // registers.
    const uint32_t* turn_for;
    touched_cell* next_stop; // where the next stop goes: one register for the stops' end
    moved_line* next_moved;  // where the next moved line goes

    // The line cell `offset` cells from the change, which reads it `k`
    // steps along `direction`, ahead of it or behind it. The field and the
    // shifts are constants, so that a cell whose line reads as before costs
    // a load of its code, view and reading, a few operations and one table
    // lookup.
    template <int32_t direction, int32_t k, bool ahead>
    void visit(std::ptrdiff_t offset) {
        static_assert(code_empty < code_second && code_first < code_second &&
                          code_other > code_second && code_wall > code_second,
                      "the codes that score come first");
        constexpr uint32_t field = ahead ? field_ahead(k) : field_behind(k);
        const uint8_t code = coded_at[offset];
        if (code > code_second) {
            return;
        }
        const uint32_t turn = turn_for[code];
        const uint32_t view = view_along(views_at[offset], direction);
        const line_byte line = line_readings[view ^ turn << field];
        if (line != static_cast<line_byte>(packs_at[offset] >> (8 * direction))) {
            *next_moved++ = {static_cast<int32_t>(offset), static_cast<uint8_t>(direction), line};
        }
    }

    // The noted lines from `from` to `to`, in the order they were found.
    // Inlined in WebAssembly, where a call would put the walk's fields back
    // in memory.
    LANTHOR_WASM_INLINE void rescore(const moved_line* from, const moved_line* to) {
        for (const moved_line* at = from; at != to; ++at) {
            const moved_line& moved_at = *at;
            rescore(origin + moved_at.offset, moved_at.direction, moved_at.line);
        }
    }

    // A line cell whose line may read differently now: `line` from the
    // table, undecided where it needs a scan (rarely: the step along the
    // line is worked out only then).
    // The fold reads no stop's readings, so the stops leave them out.
    // Inlined in WebAssembly too: about six lines a leaf come here, and a
    // call for each saved and reloaded the walk's values around it.
    LANTHOR_WASM_INLINE void rescore(int32_t cell, int32_t direction, line_byte line) {
        const uint8_t code = coded[cell];
        const bool own = code == player;
        const line_pack pack = packs[cell];
        if (line == line_undecided) {
            const std::array<int32_t, 4> steps = coded_layout{0, stride, 0}.steps();
            line = scan_line(coded, cell, steps[static_cast<std::size_t>(direction)],
                             own ? player : opponent);
        }
        const int32_t score_was = scores[cell];
        int32_t score = 0;
        const auto shift = static_cast<uint32_t>(8 * direction);
        const auto was = static_cast<line_byte>(pack >> shift);
        if (quiet_with_line(pack, line)) {
            // Two quiet readings that differ differ in class, and so in
            // score (a cell past four may read as before: its stop then
            // steps as the snapshot's does).
            score = quiet_score_with_line(score_was, was, line);
        } else {
            score =
                point_score(with_line(pack, direction, line), own ? player : opponent, bonus[cell]);
            if (score == score_was) {
                return;
            }
        }
        if (own) {
            *next_stop++ = {cell, 0, score, 1, 0};
            return;
        }
        if (code == opponent) {
            *next_stop++ = {cell, 0, wrap_sub(0, score), 0, 0};
            return;
        }
        const int32_t value = threat_step(score);
        if (value != threat_step(score_was)) {
            *next_stop++ = {cell, 0, value, 0, 0};
        }
    }

    // The cells `k` rows above the change and `k` rows below it, each row's
    // in index order: the up-left diagonal, the column, the up-right
    // diagonal (the other way round below).
    template <int32_t k>
    void row_above(std::ptrdiff_t row) {
        const std::ptrdiff_t above = -k * row;
        visit<2, k, true>(above - k);
        visit<1, k, true>(above);
        visit<3, k, false>(above + k);
    }
    template <int32_t k>
    void row_below(std::ptrdiff_t row) {
        const std::ptrdiff_t below = k * row;
        visit<3, k, true>(below - k);
        visit<1, k, false>(below);
        visit<2, k, false>(below + k);
    }
};

// Whether every line through `cell` has its four cells each way on the
// board: the wall, as deep as the walk reaches, holds a corner of the 9 x 9
// block around the cell otherwise, and no board cell's code has its bit.
static_assert(wall_width == room_needed, "the wall is as deep as a line's reach");
static_assert((code_wall & (code_first | code_second | code_other)) == 0,
              "the wall's code has a bit of its own");
bool lines_on_board(const uint8_t* coded, int32_t cell, std::ptrdiff_t row) {
    const uint8_t* at = coded + cell;
    const std::ptrdiff_t far = room_needed * row;
    const uint32_t corners = uint32_t{at[-far - room_needed]} | at[-far + room_needed] |
                             at[far - room_needed] | at[far + room_needed];
    return (corners & code_wall) == 0;
}

// The halves of the change's lines along which cells more than four steps
// from it may read it: bit 2 d for the way ahead along direction d, bit
// 2 d + 1 for the way behind. `views` are the change's own views, taken on
// the snapshot's board: they show the four cells beside it each way. Where
// the wall lies within four cells the way is closed, so the wall's reading
// as the other side's stone (see may_run_on) matters only where the fourth
// cell that way is on the board: the wall is four cells deep, so that one
// load tells.
uint32_t halves_running_on(const uint8_t* coded, uint64_t views, int32_t cell,
                           const coded_layout& layout) {
    if (!some_half_nearly_full(views)) {
        return 0;
    }
    const std::array<int32_t, 4> steps = layout.steps();
    const uint8_t* at = coded + cell;
    uint32_t halves = 0;
    for (std::size_t d = 0; d < steps.size(); ++d) {
        const auto view = static_cast<uint32_t>(views >> (view_bits * d));
        const std::ptrdiff_t far = std::ptrdiff_t{room_needed} * steps[d];
        if (may_run_on[view & 0xffU] && at[far] != code_wall) {
            halves |= 1U << (2 * d);
        }
        if (may_run_on[(view >> half_view_bits) & 0xffU] && at[-far] != code_wall) {
            halves |= 2U << (2 * d);
        }
    }
    return halves;
}

// The changed cell's views for the side it has gone over to, from its views
// for the side it had (`views`): the two players' stones trade states, the
// wall stays blocking.
uint64_t turned_views(const uint8_t* coded, int32_t cell, const coded_layout& layout,
                      uint64_t views) {
    if (lines_on_board(coded, cell, layout.stride)) {
        return with_sides_traded(views);
    }
    const line_room room = room_around(cell, layout);
    uint64_t turned = 0;
    for (std::size_t d = 0; d < room.ahead.size(); ++d) {
        const auto was = static_cast<uint32_t>(views >> (view_bits * d));
        const uint32_t view =
            other_side_half[static_cast<std::size_t>(room.ahead[d])][was & 0xffU] |
            uint32_t{other_side_half[static_cast<std::size_t>(room.behind[d])]
                                    [(was >> half_view_bits) & 0xffU]}
                << half_view_bits;
        turned |= uint64_t{view} << (view_bits * d);
    }
    return turned;
}

// The changed cell's readings for the side it has gone over to, from its
// views for the side it had (`views`).
line_pack turned_lines(const uint8_t* coded, int32_t cell, const coded_layout& layout, uint8_t side,
                       uint64_t views) {
    const uint64_t turned = turned_views(coded, cell, layout, views);
    const std::array<int32_t, 4> steps = layout.steps();
    line_pack pack = 0;
    for (std::size_t d = 0; d < steps.size(); ++d) {
        line_byte line = line_readings[static_cast<uint16_t>(turned >> (view_bits * d))];
        if (line == line_undecided) {
            line = scan_line(coded, cell, steps[d], side);
        }
        pack |= line_pack{line} << (8 * d);
    }
    return pack;
}

// The cells past the fourth along `step` (direction `direction`) from the
// change that a run of one side's stones, with at most one empty cell, may
// carry it to: a cell reads through the cells between only while they hold
// no value other than the players', no stone of the other side and at most
// one empty cell. Their lines are read in full; the stops go after the
// walk's, out of order.
void walk_past_four(line_walk& walk, int32_t direction, int32_t step) {
    constexpr uint32_t both_players = 1U << code_first | 1U << code_second;
    uint32_t seen = 0; // the codes in between, one bit each
    int32_t empties = 0;
    int32_t k = 1;
    for (int32_t cell = walk.origin + step; walk.coded[cell] != code_wall; cell += step, ++k) {
        const uint8_t code = walk.coded[cell];
        if (k > room_needed && code != code_other) {
            const uint8_t side = code == walk.player ? walk.player : walk.opponent;
            if ((seen & (1U << (3 - side))) == 0) {
                walk.rescore(cell, direction, read_line(walk.coded, cell, step, side));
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

// The stops from `sorted` on, put in cell order among those before them,
// which are in order: few, so one at a time.
void sort_in(touched_cell* stops, int32_t sorted, int32_t count) {
    for (int32_t i = sorted; i < count; ++i) {
        const touched_cell stop = stops[i];
        int32_t j = i;
        while (j > 0 && stops[j - 1].cell > stop.cell) {
            stops[j] = stops[j - 1];
            --j;
        }
        stops[j] = stop;
    }
}

// The fields of `walk` that the cells past the fourth need: not its
// pointers at the change, so that those need not live past the walk.
line_walk past_four_walk(const line_walk& walk) {
    return {walk.coded,    walk.packs,  walk.scores,    walk.bonus, walk.player,
            walk.opponent, walk.origin, walk.stride,    nullptr,    nullptr,
            nullptr,       nullptr,     walk.next_stop, nullptr};
}

// The walk's stops with those of the cells past the fourth along the
// halves `running_on` (see halves_running_on) put in among them: their
// number. The walk comes as a copy, so that the walk before can keep its
// fields in registers.
int32_t add_past_four(line_walk walk, uint32_t running_on, const std::array<int32_t, 4>& steps,
                      touched_cell* stops) {
    const auto near_count = static_cast<int32_t>(walk.next_stop - stops);
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t step = steps[static_cast<std::size_t>(d)];
        if ((running_on & (1U << (2 * d))) != 0) {
            walk_past_four(walk, d, step);
        }
        if ((running_on & (2U << (2 * d))) != 0) {
            walk_past_four(walk, d, -step);
        }
    }
    const auto count = static_cast<int32_t>(walk.next_stop - stops);
    sort_in(stops, near_count, count);
    return count;
}

// The changed cell's own step: its value (the point score of an own stone,
// else the integer step), whether it is an own stone, and whether it makes
// a stop at all.
struct change_step {
    int32_t value;
    uint8_t own;
    bool stops;
};

// The changed cell itself. Its own lines do not read it, so while its side
// stays (an empty cell taking the opponent's stone, or giving it back) its
// readings and score stay too and only its step changes. Scored before the
// walk, and kept in a few scalars, so that little of it is live across the
// walk and its rescoring.
change_step change_stop(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                        const cell_change& change, uint64_t views) {
    const int32_t cell = change.cell;
    const uint8_t now = coded[cell];
    const uint8_t side = side_of(now, frame);
    const int32_t score_was = snap.scores[cell];
    int32_t score = score_was;
    if (side != side_of(change.was, frame)) {
        score = side == no_side ? 0
                                : point_score(turned_lines(coded, cell, frame.layout, side, views),
                                              side, frame.bonus[cell]);
    }
    const bool own = now == frame.player;
    const bool own_was = change.was == frame.player;
    const int32_t value = own ? score : integer_step(now, score, frame.opponent);
    const bool same =
        own == own_was &&
        (own ? score == score_was : value == integer_step(change.was, score_was, frame.opponent));
    return {value, static_cast<uint8_t>(own ? 1 : 0), !same};
}

} // namespace

int32_t evaluate_one_change(const uint8_t* coded, const eval_frame& frame,
                            const eval_snapshot& snap, const cell_change& change,
                            touched_cell* stops) {
    const int32_t origin = change.cell;
    const coded_layout& layout = frame.layout;
    const uint64_t origin_views = snap.views[origin];
    // Empty cells and the opponent's stones are scored for the opponent.
    const uint8_t now = coded[origin];
    const uint8_t opponent = frame.opponent;
    const uint32_t turn_opponent = cell_state[opponent][change.was] ^ cell_state[opponent][now];
    std::array<uint32_t, 3> turn_for = {turn_opponent, turn_opponent, turn_opponent};
    turn_for[frame.player] = cell_state[frame.player][change.was] ^ cell_state[frame.player][now];
    const change_step changed = change_stop(coded, frame, snap, change, origin_views);
    std::array<moved_line, 8 * room_needed> moved;
    line_walk walk{coded,
                   snap.packs,
                   snap.scores,
                   frame.bonus,
                   frame.player,
                   opponent,
                   origin,
                   layout.stride,
                   coded + origin,
                   snap.views + origin,
                   snap.packs + origin,
                   turn_for.data(),
                   stops,
                   moved.data()};
    static_assert(room_needed == 4, "the walk is written out for four cells each way");
    const std::ptrdiff_t row = frame.layout.stride;
    walk.row_above<4>(row);
    walk.row_above<3>(row);
    walk.row_above<2>(row);
    walk.row_above<1>(row);
    walk.visit<0, 4, true>(-4);
    walk.visit<0, 3, true>(-3);
    walk.visit<0, 2, true>(-2);
    walk.visit<0, 1, true>(-1);
    const moved_line* const before_change = walk.next_moved;
    walk.visit<0, 1, false>(1);
    walk.visit<0, 2, false>(2);
    walk.visit<0, 3, false>(3);
    walk.visit<0, 4, false>(4);
    walk.row_below<1>(row);
    walk.row_below<2>(row);
    walk.row_below<3>(row);
    walk.row_below<4>(row);
    // The stops in cell order, the changed cell's among them.
    walk.rescore(moved.data(), before_change);
    if (changed.stops) {
        *walk.next_stop++ = {origin, 0, changed.value, changed.own, 1};
    }
    walk.rescore(before_change, walk.next_moved);
    const uint32_t running_on = halves_running_on(coded, origin_views, origin, layout);
    const int32_t count =
        running_on == 0 ? static_cast<int32_t>(walk.next_stop - stops)
                        : add_past_four(past_four_walk(walk), running_on, layout.steps(), stops);
    return fold_from(frame, snap, stops, count);
}

int32_t evaluate_leaf(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                      const cell_change* changes, int32_t change_count, change_scratch& scratch) {
    if (change_count == 1) {
        const view_box& safe = snap.safe;
        const int32_t x = frame.layout.column(changes[0].cell);
        const int32_t y = frame.layout.row(changes[0].cell);
        if (x >= safe.x0 && x <= safe.x1 && y >= safe.y0 && y <= safe.y1 &&
            one_change_walks(frame, changes[0])) {
            return evaluate_one_change(coded, frame, snap, changes[0], scratch.touched);
        }
    }
    return evaluate_from(coded, frame, snap, changes, change_count, scratch);
}

} // namespace lanthor
