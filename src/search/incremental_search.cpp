#include "search/incremental_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"
#include "analysis/point_eval.h"
#include "board/board.h"
#include "board/coded_board.h"

namespace lanthor {
namespace {

// The root move and the three plies below it.
constexpr int32_t max_path = leaf_depth;

struct placed {
    int32_t cell;
    uint8_t code;
};

// Stones placed on the root board, at most one line of the search.
struct stone_set {
    std::array<placed, max_path> stones{};
    int32_t count = 0;

    const placed* find(int32_t cell) const {
        for (int32_t i = 0; i < count; ++i) {
            if (stones[static_cast<std::size_t>(i)].cell == cell) {
                return &stones[static_cast<std::size_t>(i)];
            }
        }
        return nullptr;
    }
};

constexpr int32_t max_changes = 2 * max_path;
using change_list = std::array<cell_change, max_changes>;

// The cells where the board with `from` placed differs from the board with
// `to` placed, with their codes under `from`. Placed cells are empty on the
// root board.
int32_t differences(const stone_set& from, const stone_set& to, change_list& out) {
    int32_t n = 0;
    for (int32_t i = 0; i < from.count; ++i) {
        const placed& s = from.stones[static_cast<std::size_t>(i)];
        const placed* t = to.find(s.cell);
        if (t == nullptr || t->code != s.code) {
            out[static_cast<std::size_t>(n++)] = {s.cell, s.code};
        }
    }
    for (int32_t i = 0; i < to.count; ++i) {
        const placed& t = to.stones[static_cast<std::size_t>(i)];
        if (from.find(t.cell) == nullptr) {
            out[static_cast<std::size_t>(n++)] = {t.cell, code_empty};
        }
    }
    return n;
}

stone_set common_stones(const stone_set& a, const stone_set& b) {
    stone_set common;
    for (int32_t i = 0; i < a.count; ++i) {
        const placed& s = a.stones[static_cast<std::size_t>(i)];
        const placed* t = b.find(s.cell);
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

// Every array of the move search.
struct scratch_pieces {
    int32_t* window_place;    // by coded cell: its place in the window, or -1
    int32_t* window_cells;    // the window's cells in index order
    int32_t* bonus;           // by coded cell: the centre bonus
    int32_t* root_candidates; // the root board's candidates, increasing
    change_scratch changes;
    std::array<eval_snapshot, 2> snapshots;
    uint8_t* coded; // the board being searched
    uint8_t* near;  // non-zero board cells in the 5 x 5 block around each cell
};

scratch_pieces carve(scratch_cursor& cursor, int32_t size) {
    const auto cells = static_cast<std::size_t>(make_layout(size).cells);
    const std::size_t board_cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    scratch_pieces p{};
    p.window_place = cursor.take<int32_t>(cells);
    p.window_cells = cursor.take<int32_t>(board_cells);
    p.bonus = cursor.take<int32_t>(cells);
    p.root_candidates = cursor.take<int32_t>(board_cells);
    p.changes.slot_of = cursor.take<int32_t>(cells);
    p.changes.touched = cursor.take<touched_cell>(cells);
    for (eval_snapshot& snap : p.snapshots) {
        snap.packs = cursor.take<line_pack>(cells);
        snap.scores = cursor.take<int32_t>(cells);
        snap.steps = cursor.take<int32_t>(board_cells);
        snap.sums = cursor.take<uint32_t>(board_cells + 1);
        snap.own = cursor.take<int32_t>(board_cells);
        snap.own_before = cursor.take<int32_t>(board_cells);
        snap.shift_low = cursor.take<int32_t>(board_cells);
        snap.shift_high = cursor.take<int32_t>(board_cells);
    }
    p.coded = cursor.take<uint8_t>(cells);
    p.near = cursor.take<uint8_t>(cells);
    return p;
}

scratch_pieces carve_from(void* scratch, int32_t size) {
    scratch_cursor cursor(scratch);
    return carve(cursor, size);
}

bool serves(int32_t size, int32_t player) {
    return (player == first_player || player == second_player) && size >= 1 &&
           size <= max_coded_size;
}

class move_search {
public:
    move_search(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                int32_t player, void* scratch);

    root_scores run(int32_t* tie_list, int32_t* scores);

private:
    // The first and last cells a candidate can lie in; first is past last
    // when there is none.
    struct cell_span {
        int32_t first;
        int32_t last;
    };

    void place(int32_t cell, uint8_t code, bool counts_near);
    void take_back(int32_t cell, bool counts_near);
    void count_near(int32_t cell, int delta);
    bool candidate(int32_t cell) const {
        return memory_.coded[cell] == code_empty && memory_.near[cell] != 0;
    }
    cell_span candidate_span() const;
    int32_t node(int32_t depth, bool maximizing);
    int32_t leaf();
    void move_second_snapshot(const stone_set& target);
    void copy_root_snapshot();

    coded_layout layout_;
    uint8_t player_;
    uint8_t opponent_;
    // The arrays, in the caller's scratch. Snapshot 0 is the root board;
    // snapshot 1 follows the search to where the leaves keep coming back.
    scratch_pieces memory_;
    int32_t root_candidate_count_ = 0;
    eval_frame frame_{};
    stone_set second_stones_;
    bool second_valid_ = false;

    stone_set path_;
    stone_set previous_leaf_;
    bool have_previous_leaf_ = false;
    int32_t alpha_ = -score_bound;
    int32_t beta_ = score_bound;
    int64_t evaluations_ = 0;
};

move_search::move_search(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                         int32_t player, void* scratch)
    : layout_(make_layout(size)), player_(code_of(player)), opponent_(code_of(opponent_of(player))),
      memory_(carve_from(scratch, size)) {

    encode_board(board, layout_, memory_.coded);
    std::memset(memory_.near, 0, static_cast<std::size_t>(layout_.cells));
    for (int32_t r = 0; r < size; ++r) {
        for (int32_t c = layout_.at(0, r), end = c + size; c < end; ++c) {
            if (memory_.coded[c] != code_empty) {
                count_near(c, 1);
            }
        }
    }
    for (int32_t r = 0; r < size; ++r) {
        for (int32_t c = layout_.at(0, r), end = c + size; c < end; ++c) {
            if (candidate(c)) {
                memory_.root_candidates[root_candidate_count_++] = c;
            }
        }
    }
    frame_ = make_eval_frame(layout_, x, y, scope, player,
                             {memory_.window_cells, memory_.window_place, memory_.bonus});
    clear_change_slots(frame_, memory_.changes);
    take_snapshot(memory_.coded, memory_.near, frame_, memory_.snapshots[0]);
}

void move_search::count_near(int32_t cell, int delta) {
    const int32_t stride = layout_.stride;
    for (int32_t dy = -candidate_reach; dy <= candidate_reach; ++dy) {
        uint8_t* row = memory_.near + cell + dy * stride;
        for (int32_t dx = -candidate_reach; dx <= candidate_reach; ++dx) {
            row[dx] = static_cast<uint8_t>(row[dx] + delta);
        }
    }
}

void move_search::place(int32_t cell, uint8_t code, bool counts_near) {
    memory_.coded[cell] = code;
    if (counts_near) {
        count_near(cell, 1);
    }
    path_.stones[static_cast<std::size_t>(path_.count++)] = {cell, code};
}

void move_search::take_back(int32_t cell, bool counts_near) {
    memory_.coded[cell] = code_empty;
    if (counts_near) {
        count_near(cell, -1);
    }
    --path_.count;
}

// Stones placed since the root only take candidates away (the cells
// they fill) and add the empty cells of their own 5 x 5 blocks, so the first
// candidate is the first root candidate still empty or the first empty cell
// of such a block, whichever comes first.
move_search::cell_span move_search::candidate_span() const {
    constexpr int32_t none = std::numeric_limits<int32_t>::max();
    int32_t first = none;
    int32_t last =
        root_candidate_count_ > 0 ? memory_.root_candidates[root_candidate_count_ - 1] : -1;
    for (int32_t i = 0; i < root_candidate_count_; ++i) {
        if (memory_.coded[memory_.root_candidates[i]] == code_empty) {
            first = memory_.root_candidates[i];
            break;
        }
    }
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
    return {first, last};
}

int32_t move_search::node(int32_t depth, bool maximizing) {
    if (depth >= leaf_depth) {
        return leaf();
    }
    const uint8_t stone = maximizing ? player_ : opponent_;
    int32_t best = maximizing ? -score_bound : score_bound;
    const cell_span span = candidate_span();
    // Below the last ply nobody looks for candidates again.
    const bool counts_near = depth + 1 < leaf_depth;
    for (int32_t c = span.first; c <= span.last; ++c) {
        if (!candidate(c)) {
            continue;
        }
        place(c, stone, counts_near);
        const int32_t v = node(depth + 1, !maximizing);
        take_back(c, counts_near);
        // The bounds are the move choice's two cells: once beta <= alpha has
        // held it holds for the rest of the call.
        if (maximizing) {
            best = std::max(best, v);
            alpha_ = std::max(alpha_, best);
        } else {
            best = std::min(best, v);
            beta_ = std::min(beta_, best);
        }
        if (beta_ <= alpha_) {
            break;
        }
    }
    return best;
}

// A leaf is scored from the snapshot it differs from least. When two leaves
// in a row differ in one stone only (the wide node's replies, or root moves
// whose lines below are the same), the second snapshot moves to what they
// share, so the leaves after them differ from it in one stone too.
int32_t move_search::leaf() {
    ++evaluations_;
    change_list changes{};
    const int32_t from_root = path_.count;
    int32_t from_second = second_valid_ ? differences(second_stones_, path_, changes) : max_changes;
    if (std::min(from_root, from_second) >= 2 && have_previous_leaf_) {
        const stone_set shared = common_stones(previous_leaf_, path_);
        if (path_.count - shared.count == 1) {
            move_second_snapshot(shared);
            from_second = differences(second_stones_, path_, changes);
        }
    }
    previous_leaf_ = path_;
    have_previous_leaf_ = true;
    if (from_second < from_root) {
        return evaluate_from(memory_.coded, frame_, memory_.snapshots[1], changes.data(),
                             from_second, memory_.changes);
    }
    const int32_t n = differences(stone_set{}, path_, changes);
    return evaluate_from(memory_.coded, frame_, memory_.snapshots[0], changes.data(), n,
                         memory_.changes);
}

void move_search::copy_root_snapshot() {
    const eval_snapshot& root = memory_.snapshots[0];
    eval_snapshot& second = memory_.snapshots[1];
    const auto places = static_cast<std::size_t>(frame_.window_size);
    for (std::size_t k = 0; k < places; ++k) {
        const int32_t cell = memory_.window_cells[k];
        second.packs[cell] = root.packs[cell];
        second.scores[cell] = root.scores[cell];
    }
    std::memcpy(second.steps, root.steps, places * sizeof(int32_t));
    std::memcpy(second.sums, root.sums, (places + 1) * sizeof(uint32_t));
    const auto own_bytes = static_cast<std::size_t>(root.own_count) * sizeof(int32_t);
    std::memcpy(second.own, root.own, own_bytes);
    std::memcpy(second.own_before, root.own_before, own_bytes);
    std::memcpy(second.shift_low, root.shift_low, own_bytes);
    std::memcpy(second.shift_high, root.shift_high, own_bytes);
    second.own_count = root.own_count;
    second.total = root.total;
}

void move_search::move_second_snapshot(const stone_set& target) {
    // The coded board holds the path; the snapshot is taken of `target`.
    stone_set lifted;
    for (int32_t i = 0; i < path_.count; ++i) {
        const placed& s = path_.stones[static_cast<std::size_t>(i)];
        if (target.find(s.cell) == nullptr) {
            memory_.coded[s.cell] = code_empty;
            lifted.stones[static_cast<std::size_t>(lifted.count++)] = s;
        }
    }
    change_list changes{};
    int32_t n = second_valid_ ? differences(second_stones_, target, changes) : max_changes;
    if (n > target.count) {
        copy_root_snapshot();
        n = differences(stone_set{}, target, changes);
    }
    advance_snapshot(memory_.coded, frame_, memory_.snapshots[1], changes.data(), n,
                     memory_.changes);
    second_stones_ = target;
    second_valid_ = true;
    for (int32_t i = 0; i < lifted.count; ++i) {
        const placed& s = lifted.stones[static_cast<std::size_t>(i)];
        memory_.coded[s.cell] = s.code;
    }
}

root_scores move_search::run(int32_t* tie_list, int32_t* scores) {
    root_scores root{-score_bound, 0, 0, 0};
    for (int32_t i = 0; i < root_candidate_count_; ++i) {
        const int32_t c = memory_.root_candidates[i];
        place(c, player_, true);
        const int32_t v = node(1, false);
        take_back(c, true);
        record_root_move(root, tie_list, scores, layout_.host_index(c), v);
    }
    root.evaluations = evaluations_;
    return root;
}

} // namespace

std::size_t incremental_scratch_bytes(int32_t size, int32_t player) {
    if (!serves(size, player)) {
        return 0;
    }
    scratch_cursor counter(nullptr);
    carve(counter, size);
    return counter.used();
}

root_scores score_root_moves_incremental(const int32_t* board, int32_t size, int32_t x, int32_t y,
                                         int32_t scope, int32_t player, int32_t* tie_list,
                                         void* scratch, int32_t* scores) {
    move_search search(board, size, x, y, scope, player, scratch);
    return search.run(tie_list, scores);
}

} // namespace lanthor
