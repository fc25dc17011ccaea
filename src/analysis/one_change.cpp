#include "analysis/one_change.h"

#include <algorithm>
#include <array>

#include "analysis/exact_fold.h"
#include "analysis/line_pack.h"

namespace lanthor {
namespace {

// Four cells beside a cell as states for one side (a line view's half):
// whether they hold only one side's stones but at most one empty cell, so
// that a cell beyond them may read through them to the cell. The wall reads
// as the other side's stone here, which only ever asks for a walk that then
// finds nothing.
constexpr std::array<bool, 256> make_may_run_on() {
    std::array<bool, 256> table{};
    for (uint32_t cells = 0; cells < table.size(); ++cells) {
        int32_t empties = 0;
        uint32_t kinds = 0; // bit s: a cell of state s
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t state = (cells >> (2 * i)) & 3U;
            empties += state == 0 ? 1 : 0;
            kinds |= 1U << state;
        }
        const uint32_t stones = kinds & ~1U;
        table[cells] = empties <= 1 && (stones == 1U << 1 || stones == 1U << 2);
    }
    return table;
}
constexpr std::array<bool, 256> may_run_on = make_may_run_on();

constexpr int32_t view_bits = 16;
constexpr uint32_t view_mask = 0xffffU;
constexpr uint32_t half_view_bits = 8;
constexpr uint32_t state_mask = 3U;

// The bits of a line view that hold the cell `k` steps along the line
// (ahead) or against it (behind).
constexpr uint32_t field_ahead(int32_t k) {
    return static_cast<uint32_t>(2 * (k - 1));
}
constexpr uint32_t field_behind(int32_t k) {
    return half_view_bits + field_ahead(k);
}

// The per-leaf constants and the stops found so far.
struct line_walk {
    const uint8_t* coded;
    const line_pack* packs;
    const int32_t* scores;
    const uint64_t* views;
    const int32_t* bonus;
    uint8_t player;
    uint8_t opponent;
    // The changed cell's state now, for the opponent's side and the player's.
    std::array<uint32_t, 2> now_state;
    touched_cell* stops;
    int32_t count;

    // Cell `cell`, which reads the change along `direction` (`step`) in the
    // field at bit `field` of its view.
    void visit(int32_t cell, int32_t direction, int32_t step, uint32_t field) {
        const uint8_t code = coded[cell];
        if (code > code_second) {
            return; // another value or the wall: it scores nothing
        }
        const bool own = code == player;
        const auto view_shift = static_cast<uint32_t>(view_bits * direction);
        const uint32_t view = (static_cast<uint32_t>(views[cell] >> view_shift) & view_mask &
                               ~(state_mask << field)) |
                              now_state[own ? 1 : 0] << field;
        const line_pack pack = packs[cell];
        const auto was_line = static_cast<line_byte>(pack >> (8 * direction));
        line_byte line = line_readings[view];
        if (line == was_line) {
            return;
        }
        const uint8_t side = own ? player : opponent;
        if (line == line_undecided) {
            line = scan_line(coded, cell, step, side);
            if (line == was_line) {
                return;
            }
        }
        const line_pack now_pack = with_line(pack, direction, line);
        const int32_t score = point_score(now_pack, side, bonus[cell]);
        const int32_t score_was = scores[cell];
        if (score == score_was) {
            return;
        }
        if (own) {
            stops[count++] = {cell, now_pack, score, 1, 0};
            return;
        }
        const int32_t value = integer_step(code, score, opponent);
        if (value != integer_step(code, score_was, opponent)) {
            stops[count++] = {cell, now_pack, value, 0, 0};
        }
    }
};

// Whether cells more than four steps from the change along one of its
// lines may read it. `views` are the change's own views, taken on the
// snapshot's board: they show the four cells beside it each way. Where the
// wall lies within four cells the way is closed, so the wall's reading as
// the other side's stone (see may_run_on) matters only on the board.
bool may_run_on_past_four(uint64_t views, int32_t x, int32_t y, int32_t size) {
    const int32_t edge = size - 1;
    const int32_t left = x;
    const int32_t right = edge - x;
    const int32_t up = y;
    const int32_t down = edge - y;
    // Per direction, the cells on the board ahead along the line's step and
    // behind it.
    const std::array<int32_t, 4> ahead = {right, down, std::min(right, down), std::min(right, up)};
    const std::array<int32_t, 4> behind = {left, up, std::min(left, up), std::min(left, down)};
    for (std::size_t d = 0; d < ahead.size(); ++d) {
        const auto view = static_cast<uint32_t>(views >> (view_bits * d));
        if ((ahead[d] >= room_needed && may_run_on[view & 0xffU]) ||
            (behind[d] >= room_needed && may_run_on[(view >> half_view_bits) & 0xffU])) {
            return true;
        }
    }
    return false;
}

// The changed cell itself. Its own lines do not read it, so while its side
// stays (an empty cell taking the opponent's stone, or giving it back) its
// readings and score stay too and only its step changes.
void visit_change(line_walk& walk, const uint8_t* coded, const eval_frame& frame,
                  const cell_change& change) {
    const int32_t cell = change.cell;
    const uint8_t now = coded[cell];
    const uint8_t side = side_of(now, frame);
    const int32_t score_was = walk.scores[cell];
    int32_t score = score_was;
    if (side != side_of(change.was, frame)) {
        score = side == no_side ? 0
                                : point_score(read_lines(coded, cell, frame.layout, side), side,
                                              walk.bonus[cell]);
    }
    const bool own = now == frame.player;
    const bool own_was = change.was == frame.player;
    const int32_t value = own ? score : integer_step(now, score, frame.opponent);
    if (own == own_was &&
        (own ? score == score_was : value == integer_step(change.was, score_was, frame.opponent))) {
        return;
    }
    walk.stops[walk.count++] = {cell, 0, value, static_cast<uint8_t>(own ? 1 : 0), 1};
}

} // namespace

bool evaluate_one_change(const uint8_t* coded, const eval_frame& frame, const eval_snapshot& snap,
                         const cell_change& change, touched_cell* stops, int32_t& score) {
    const int32_t origin = change.cell;
    const coded_layout& layout = frame.layout;
    const int32_t x = layout.column(origin);
    const int32_t y = layout.row(origin);
    if (side_of(change.was, frame) == no_side ||
        may_run_on_past_four(snap.views[origin], x, y, layout.size)) {
        return false;
    }
    const uint8_t now = coded[origin];
    line_walk walk{coded,          snap.packs,
                   snap.scores,    snap.views,
                   frame.bonus,    frame.player,
                   frame.opponent, {cell_state[frame.opponent][now], cell_state[frame.player][now]},
                   stops,          0};
    const int32_t row = frame.layout.stride;
    const int32_t down_right = row + 1; // the diagonal's step
    const int32_t up_right = 1 - row;   // the other diagonal's step
    for (int32_t k = room_needed; k >= 1; --k) {
        const int32_t above = origin - k * row;
        walk.visit(above - k, 2, down_right, field_ahead(k));
        walk.visit(above, 1, row, field_ahead(k));
        walk.visit(above + k, 3, up_right, field_behind(k));
    }
    for (int32_t k = room_needed; k >= 1; --k) {
        walk.visit(origin - k, 0, 1, field_ahead(k));
    }
    visit_change(walk, coded, frame, change);
    for (int32_t k = 1; k <= room_needed; ++k) {
        walk.visit(origin + k, 0, 1, field_behind(k));
    }
    for (int32_t k = 1; k <= room_needed; ++k) {
        const int32_t below = origin + k * row;
        walk.visit(below - k, 3, up_right, field_ahead(k));
        walk.visit(below, 1, row, field_behind(k));
        walk.visit(below + k, 2, down_right, field_behind(k));
    }
    score = fold_from(frame, snap, stops, walk.count);
    return true;
}

} // namespace lanthor
