#include "search/coded_position.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "analysis/board_eval.h"
#include "board/board.h"

namespace lanthor {
namespace {

constexpr auto max_changes = static_cast<int32_t>(std::tuple_size_v<change_list>);
// How far from the root's stones a leaf's changes reach: each stone of a
// line lies within candidate_reach of a stone before it, and a change
// alters the readings of cells up to room_needed away along its lines (or
// farther only along a run of stones, whose next cell lies nearer).
constexpr int32_t change_reach = max_path * candidate_reach + room_needed;

// The cells where the board with `from` placed differs from the board with
// `to` placed, with their codes under `from`. Placed cells are empty on the
// root board.
int32_t differences(const stone_set& from, const stone_set& to, change_list& out) {
    int32_t n = 0;
    uint32_t in_from = 0; // bit j: to's stone j is on a cell of `from`
    for (int32_t i = 0; i < from.count; ++i) {
        const placed_stone& s = from.stones[static_cast<std::size_t>(i)];
        bool same = false;
        for (int32_t j = 0; j < to.count; ++j) {
            const placed_stone& t = to.stones[static_cast<std::size_t>(j)];
            if (t.cell == s.cell) {
                in_from |= 1U << j;
                same = t.code == s.code;
                break;
            }
        }
        if (!same) {
            out[static_cast<std::size_t>(n++)] = {s.cell, s.code};
        }
    }
    for (int32_t j = 0; j < to.count; ++j) {
        if ((in_from & (1U << j)) == 0) {
            out[static_cast<std::size_t>(n++)] = {to.stones[static_cast<std::size_t>(j)].cell,
                                                  code_empty};
        }
    }
    return n;
}

stone_set common_stones(const stone_set& a, const stone_set& b) {
    stone_set common;
    for (int32_t i = 0; i < a.count; ++i) {
        const placed_stone& s = a.stones[static_cast<std::size_t>(i)];
        const placed_stone* t = b.find(s.cell);
        if (t != nullptr && t->code == s.code) {
            common.stones[static_cast<std::size_t>(common.count++)] = s;
        }
    }
    return common;
}

// Hands out the pieces of the caller's scratch buffer; without a buffer it
// only counts their bytes, so that the count and the carving are one code.
class scratch_cursor {
public:
    explicit scratch_cursor(void* base) : base_(static_cast<unsigned char*>(base)) {}

    template <typename T>
    T* take(std::size_t count) {
        T* piece = base_ == nullptr ? nullptr : reinterpret_cast<T*>(base_ + used_);
        used_ += (count * sizeof(T) + 7U) & ~std::size_t{7};
        return piece;
    }

    std::size_t used() const { return used_; }

private:
    unsigned char* base_;
    std::size_t used_ = 0;
};

void carve_snapshot(scratch_cursor& cursor, std::size_t cells, std::size_t board_cells,
                    eval_snapshot& snap) {
    snap.packs = cursor.take<line_pack>(cells);
    snap.scores = cursor.take<int32_t>(cells);
    snap.steps = cursor.take<int32_t>(board_cells);
    snap.sums = cursor.take<uint32_t>(board_cells + 1);
    snap.own = cursor.take<int32_t>(board_cells);
    snap.own_before = cursor.take<int32_t>(board_cells);
    snap.shift_low = cursor.take<int32_t>(board_cells);
    snap.shift_high = cursor.take<int32_t>(board_cells);
    snap.views = cursor.take<uint64_t>(cells);
}

coded_scratch carve(scratch_cursor& cursor, int32_t size) {
    const auto cells = static_cast<std::size_t>(make_layout(size).cells);
    const std::size_t board_cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    coded_scratch p{};
    p.window_place = cursor.take<int32_t>(cells);
    p.window_cells = cursor.take<int32_t>(board_cells);
    p.bonus = cursor.take<int32_t>(cells);
    p.root_candidates = cursor.take<int32_t>(board_cells);
    p.changes.slot_of = cursor.take<int32_t>(cells);
    p.changes.touched = cursor.take<touched_cell>(cells);
    carve_snapshot(cursor, cells, board_cells, p.root_snapshot);
    carve_snapshot(cursor, cells, board_cells, p.trailing_snapshot);
    p.coded = cursor.take<uint8_t>(cells);
    p.near = cursor.take<uint8_t>(cells);
#if defined(LANTHOR_SELF_CHECK)
    p.checks.board = cursor.take<int32_t>(board_cells);
    p.checks.stones = cursor.take<int32_t>(board_cells);
    p.checks.near = cursor.take<uint8_t>(board_cells);
    p.checks.expected = cursor.take<int32_t>(board_cells);
    p.checks.tried = cursor.take<int32_t>(board_cells);
#endif
    return p;
}

coded_scratch carve_from(void* scratch, int32_t size) {
    scratch_cursor cursor(scratch);
    return carve(cursor, size);
}

} // namespace

std::size_t coded_position::scratch_bytes(int32_t size) {
    scratch_cursor counter(nullptr);
    carve(counter, size);
    return counter.used();
}

coded_position::coded_position(const int32_t* board, int32_t size, int32_t x, int32_t y,
                               int32_t scope, int32_t player, void* scratch)
    : layout_(make_layout(size)), player_(code_of(player)), opponent_(code_of(opponent_of(player))),
      x_(x), y_(y), scope_(scope), memory_(carve_from(scratch, size)) {
    const stone_box stones = encode_board(board, layout_, memory_.coded);
    find_root_candidates(stones);
    const view_box reached = stones.empty()
                                 ? view_box{0, -1, 0, -1}
                                 : view_box{stones.x0 - change_reach, stones.x1 + change_reach,
                                            stones.y0 - change_reach, stones.y1 + change_reach};
    frame_ = make_eval_frame(layout_, x, y, scope, player,
                             {memory_.window_cells, memory_.window_place, memory_.bonus}, reached);
    describe_narrow_window(frame_, narrow_);
    clear_change_slots(frame_, memory_.changes);
    take_snapshot(memory_.coded, memory_.near, frame_, memory_.root_snapshot, reached);
#if defined(LANTHOR_SELF_CHECK)
    start_self_check(memory_.coded, layout_, memory_.checks);
#endif
}

// The near counts of the root board, and its candidates in index order:
// only the box of the stones is looked at for them, widened by
// candidate_reach for the candidates.
void coded_position::find_root_candidates(const stone_box& stones) {
    fill_by_rows(memory_.near, layout_.cells, uint8_t{0}, layout_);
    if (stones.empty()) {
        return;
    }
    for (int32_t r = stones.y0; r <= stones.y1; ++r) {
        for (int32_t c = layout_.at(stones.x0, r), end = layout_.at(stones.x1, r); c <= end; ++c) {
            if (memory_.coded[c] != code_empty) {
                count_near(c, 1);
            }
        }
    }
    const int32_t edge = layout_.size - 1;
    const int32_t x0 = std::max(stones.x0 - candidate_reach, 0);
    const int32_t x1 = std::min(stones.x1 + candidate_reach, edge);
    const int32_t y1 = std::min(stones.y1 + candidate_reach, edge);
    for (int32_t r = std::max(stones.y0 - candidate_reach, 0); r <= y1; ++r) {
        for (int32_t c = layout_.at(x0, r), end = layout_.at(x1, r); c <= end; ++c) {
            if (candidate(c)) {
                memory_.root_candidates[root_candidate_count_++] = c;
            }
        }
    }
}

// Stones placed since the root only take candidates away (the cells they
// fill) and add the empty cells of their own 5 x 5 blocks, so the first
// candidate is the first root candidate still empty or the first empty cell
// of such a block, whichever comes first, and the last lies no further than
// the last root candidate or the end of such a block.
cell_span coded_position::candidate_span() const {
    int32_t first = first_root_candidate_left();
    int32_t last =
        root_candidate_count_ > 0 ? memory_.root_candidates[root_candidate_count_ - 1] : -1;
    const int32_t reach = candidate_reach * layout_.stride + candidate_reach;
    const int32_t edge = layout_.size - 1;
    for (int32_t i = 0; i < path_.count; ++i) {
        const int32_t stone = path_.stones[static_cast<std::size_t>(i)].cell;
        last = std::max(last, stone + reach);
        if (stone - reach >= first) {
            continue;
        }
        // The block's cells on the board, row by row, up to the first found.
        const int32_t x = layout_.column(stone);
        const int32_t y = layout_.row(stone);
        const int32_t x0 = std::max(x - candidate_reach, 0);
        const int32_t width = std::min(x + candidate_reach, edge) - x0;
        const int32_t y1 = std::min(y + candidate_reach, edge);
        for (int32_t r = std::max(y - candidate_reach, 0); r <= y1; ++r) {
            const int32_t row = layout_.at(x0, r);
            if (row >= first) {
                break;
            }
            for (int32_t c = row; c <= row + width && c < first; ++c) {
                if (memory_.coded[c] == code_empty) {
                    first = c;
                }
            }
        }
    }
#if defined(LANTHOR_SELF_CHECK)
    check_candidates({first, last});
#endif
    return {first, last};
}

// The first root candidate that no stone placed since the root fills, or
// int32 maximum.
int32_t coded_position::first_root_candidate_left() const {
    for (int32_t i = 0; i < root_candidate_count_; ++i) {
        if (memory_.coded[memory_.root_candidates[i]] == code_empty) {
            return memory_.root_candidates[i];
        }
    }
    return std::numeric_limits<int32_t>::max();
}

// A leaf is scored from the snapshot it differs from least. When two leaves
// in a row differ in one stone only (the wide node's replies, or root moves
// whose lines below are the same), the trailing snapshot moves to what they
// share, so the leaves after them differ from it in one stone too.
int32_t coded_position::evaluate() {
    ++evaluations_;
    change_list changes; // written by differences before anything reads it
    const int32_t from_root = path_.count;
    int32_t from_trailing =
        trailing_valid_ ? differences(trailing_stones_, path_, changes) : max_changes;
    if (std::min(from_root, from_trailing) >= 2 && have_previous_leaf_) {
        const stone_set shared = common_stones(previous_leaf_, path_);
        if (path_.count - shared.count == 1) {
            move_trailing_snapshot(shared);
            from_trailing = differences(trailing_stones_, path_, changes);
        }
    }
    previous_leaf_ = path_;
    have_previous_leaf_ = true;
    const bool trailing = from_trailing < from_root;
    const int32_t n = trailing ? from_trailing : differences(stone_set{}, path_, changes);
    const eval_snapshot& from = trailing ? memory_.trailing_snapshot : memory_.root_snapshot;
    const int32_t score =
        narrow_.block
            ? evaluate_narrow(memory_.coded, frame_, narrow_, from, changes.data(), n)
            : evaluate_from(memory_.coded, frame_, from, changes.data(), n, memory_.changes);
#if defined(LANTHOR_SELF_CHECK)
    check_leaf(score, changes, n, trailing ? "trailing snapshot" : "root snapshot");
#endif
    return score;
}

void coded_position::copy_root_snapshot() {
    const eval_snapshot& root = memory_.root_snapshot;
    eval_snapshot& trailing = memory_.trailing_snapshot;
    const auto places = static_cast<std::size_t>(frame_.window_size);
    if (frame_.window_size > max_window_lines * max_window_lines) {
        // The whole board: the snapshot keeps only the cells of its box.
        // A box as wide as the board goes in one block (the wall cells
        // between its rows come along unread), a narrower one row by row;
        // the sums also at 0 and the window's size.
        const view_box& r = root.reached;
        const auto copy_rows = [&](int32_t y0, int32_t y1) {
            const int32_t from = layout_.at(r.x0, y0);
            const auto span = static_cast<std::size_t>(layout_.at(r.x1, y1) - from + 1);
            std::memcpy(trailing.packs + from, root.packs + from, span * sizeof(line_pack));
            std::memcpy(trailing.scores + from, root.scores + from, span * sizeof(int32_t));
            const int32_t place = y0 * layout_.size + r.x0;
            const auto steps = static_cast<std::size_t>(y1 * layout_.size + r.x1 - place + 1);
            std::memcpy(trailing.steps + place, root.steps + place, steps * sizeof(int32_t));
            std::memcpy(trailing.sums + place, root.sums + place, (steps + 1) * sizeof(uint32_t));
        };
        if (r.x0 == 0 && r.x1 == layout_.size - 1) {
            copy_rows(r.y0, r.y1);
        } else {
            for (int32_t y = r.y0; r.x0 <= r.x1 && y <= r.y1; ++y) {
                copy_rows(y, y);
            }
        }
        trailing.sums[0] = root.sums[0];
        trailing.sums[places] = root.sums[places];
        if (root.viewed.x0 <= root.viewed.x1) {
            const int32_t from = layout_.at(root.viewed.x0, root.viewed.y0);
            const auto viewed =
                static_cast<std::size_t>(layout_.at(root.viewed.x1, root.viewed.y1) - from + 1);
            std::memcpy(trailing.views + from, root.views + from, viewed * sizeof(uint64_t));
        }
    } else {
        for (std::size_t k = 0; k < places; ++k) {
            const int32_t cell = memory_.window_cells[k];
            trailing.packs[cell] = root.packs[cell];
            trailing.scores[cell] = root.scores[cell];
        }
        std::memcpy(trailing.steps, root.steps, places * sizeof(int32_t));
        std::memcpy(trailing.sums, root.sums, (places + 1) * sizeof(uint32_t));
    }
    const auto own_bytes = static_cast<std::size_t>(root.own_count) * sizeof(int32_t);
    std::memcpy(trailing.own, root.own, own_bytes);
    std::memcpy(trailing.own_before, root.own_before, own_bytes);
    std::memcpy(trailing.shift_low, root.shift_low, own_bytes);
    std::memcpy(trailing.shift_high, root.shift_high, own_bytes);
    trailing.own_count = root.own_count;
    trailing.total = root.total;
    trailing.reached = root.reached;
    trailing.viewed = root.viewed;
    trailing.safe = root.safe;
}

void coded_position::move_trailing_snapshot(const stone_set& target) {
    // The coded board holds the path; the snapshot is taken of `target`.
    stone_set lifted;
    for (int32_t i = 0; i < path_.count; ++i) {
        const placed_stone& s = path_.stones[static_cast<std::size_t>(i)];
        if (target.find(s.cell) == nullptr) {
            memory_.coded[s.cell] = code_empty;
            lifted.stones[static_cast<std::size_t>(lifted.count++)] = s;
        }
    }
    change_list changes{};
    int32_t n = trailing_valid_ ? differences(trailing_stones_, target, changes) : max_changes;
    if (n > target.count) {
        copy_root_snapshot();
        n = differences(stone_set{}, target, changes);
    }
    advance_snapshot(memory_.coded, frame_, memory_.trailing_snapshot, changes.data(), n,
                     memory_.changes);
    trailing_stones_ = target;
    trailing_valid_ = true;
    for (int32_t i = 0; i < lifted.count; ++i) {
        const placed_stone& s = lifted.stones[static_cast<std::size_t>(i)];
        memory_.coded[s.cell] = s.code;
    }
}

#if defined(LANTHOR_SELF_CHECK)
checked_position coded_position::checked() const {
    checked_position pos{layout_, {}, {}, path_.count};
    for (std::size_t k = 0; k < static_cast<std::size_t>(path_.count); ++k) {
        pos.path_cells[k] = layout_.host_index(path_.stones[k].cell);
        pos.path_values[k] = path_.stones[k].code; // a player's code is its value
    }
    return pos;
}

// Every candidate the node will try, as the loop of search_tree.h walks the
// span (the board is the same at each step: the children restore it).
void coded_position::check_candidates(const cell_span& span) const {
    int32_t n = 0;
    for (int32_t c = candidate_from(span.first, span.last); c <= span.last;
         c = candidate_from(c + 1, span.last)) {
        memory_.checks.tried[n++] = c;
    }
    check_node_candidates(memory_.checks, checked(), n);
}

void coded_position::check_leaf(int32_t score, const change_list& changes, int32_t change_count,
                                const char* snapshot) const {
    const int32_t player = player_ == code_first ? first_player : second_player;
    check_leaf_score(memory_.checks, checked(), {x_, y_, scope_, player}, score, changes.data(),
                     change_count, snapshot);
}
#endif

} // namespace lanthor
