// The coded board as a search position: the move choice the library runs.
//
// The host's board is encoded once (board/coded_board.h). Beside it the
// position keeps, for every cell, the number of non-empty cells in its 5 x 5
// block, so that a candidate is one byte test (the stones placed since the
// root join those counts only when a node looks past its first candidate);
// the root board's candidates in index order, which the root loop walks and
// from whose first every node's first candidate follows; and two scored positions
// (analysis/eval_snapshot.h): the root board, and a trailing snapshot that
// follows the search to where its leaves keep coming back, so that a leaf is
// scored from the changes of one to four stones. Its answers are those of
// board_position on the host's board, which the tests and, in builds with
// LANTHOR_SELF_CHECK, every node and leaf check.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"
#include "analysis/narrow_eval.h"
#include "analysis/one_change.h"
#include "board/coded_board.h"
#include "board/wasm_inline.h"
#include "search/search_tree.h"
#include "search/self_check.h"

namespace lanthor {

// The root move and the three plies below it.
inline constexpr int32_t max_path = leaf_depth;

struct placed_stone {
    int32_t cell;
    uint8_t code;
};

// The edge of a candidate's block.
inline constexpr int32_t block_edge = 2 * candidate_reach + 1;

// The first empty cell among the block_edge cells from `row`, or block_edge
// when none is: the cells are one word, its lowest byte the first cell,
// where the byte order makes it so. Reads a word from `row`, which a board
// cell's block row always has room for before the end of the wall.
inline int32_t first_empty_of_block_row(const uint8_t* row) {
    static_assert(code_empty == 0 && block_edge <= 8);
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t word = 0;
        std::memcpy(&word, row, sizeof word);
        // A byte's top bit, for each zero byte; exact up to the first zero
        // byte, as no code has its top bit set.
        constexpr uint64_t ones = 0x0101010101010101U;
        constexpr uint64_t block_tops = 0x8080808080U; // the first block_edge bytes
        const uint64_t zeros = (word - ones) & ~word & block_tops;
        return zeros == 0 ? block_edge : std::countr_zero(zeros) / 8;
    }
    int32_t x = 0;
    while (x < block_edge && row[x] != code_empty) {
        ++x;
    }
    return x;
}

// Stones placed on the root board, at most one line of the search.
struct stone_set {
    std::array<placed_stone, max_path> stones{};
    int32_t count = 0;

    const placed_stone* find(int32_t cell) const {
        for (int32_t i = 0; i < count; ++i) {
            if (stones[static_cast<std::size_t>(i)].cell == cell) {
                return &stones[static_cast<std::size_t>(i)];
            }
        }
        return nullptr;
    }
};

// Where two positions on one line of the search differ: at most every stone
// of both.
using change_list = std::array<cell_change, 2 * max_path>;

// Every array of the position, carved from the caller's scratch.
struct coded_scratch {
    int32_t* window_place;    // by coded cell: its place in the window, or -1
    int32_t* window_cells;    // the window's cells in index order
    int32_t* bonus;           // by coded cell: the centre bonus
    int32_t* root_candidates; // the root board's candidates, increasing
    change_scratch changes;
    eval_snapshot root_snapshot;     // the root board
    eval_snapshot trailing_snapshot; // where the leaves keep coming back
    uint8_t* coded;                  // the board being searched
    uint8_t* near;                   // non-zero board cells in the 5 x 5 block around each cell
    uint8_t* trailing_codes;         // the trailing snapshot's stones by cell, once it is valid
    self_check_memory checks;        // LANTHOR_SELF_CHECK builds only; null elsewhere
};

class coded_position {
public:
    using stone_type = uint8_t;

    // The scratch bytes of a position on a size x size board (size 1 to
    // max_coded_size).
    static std::size_t scratch_bytes(int32_t size);

    // The position of `board` (only read) for `player` (first_player or
    // second_player), leaves scored over the window of (x, y, scope), in
    // `scratch` of scratch_bytes(size) bytes aligned for int32.
    coded_position(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                   int32_t player, void* scratch);

    stone_type stone_for(bool maximizing) const { return maximizing ? player_ : opponent_; }

    // A stone placed takes one candidate away (its cell) and adds the empty
    // cells of its 5 x 5 block. So the first candidate after it is the first
    // empty cell of the block before the parent's first candidate, or failing
    // that the parent's first candidate itself; unless the stone filled that
    // one, when it is the next candidate after the stone. The last bound
    // grows to the end of the block. The loops of search_tree.h ask at every
    // node, on the way down, so the parent's answer is at hand. Inline: most
    // nodes look at one candidate, and the call would cost a fair part of
    // what finding it does; WebAssembly's link would still leave it a call
    // (board/wasm_inline.h). The questions are the move choice's, whose
    // levels are fixed when it compiles: a node's depth is the number of
    // stones on the path, known without reading it.
    template <int32_t Depth, bool Maximizing>
    LANTHOR_WASM_INLINE cell_span candidate_span(fixed_level<Depth, Maximizing>) {
        constexpr auto depth = static_cast<std::size_t>(Depth);
        int32_t first = std::numeric_limits<int32_t>::max();
        int32_t last = -1;
        if constexpr (Depth == 0) {
            root_next_ = memory_.root_candidates;
            if (root_candidate_count_ > 0) {
                first = memory_.root_candidates[0];
                last = memory_.root_candidates[root_candidate_count_ - 1];
            }
        } else if (on_first_line<Depth>()) {
            first = first_line_[depth - 1];
            last = lasts_[depth - 1];
        } else {
            const int32_t stone = path_.stones[depth - 1].cell;
            last = std::max(lasts_[depth - 1], stone + block_end_offset());
            first = first_in_block_before(stone, firsts_[depth - 1]);
            if (first == stone) {
                first = first_after(stone, last);
            }
            if constexpr (Depth == 2) {
                learn_first_line(first, last);
            }
        }
        firsts_[depth] = first;
        lasts_[depth] = last;
#if defined(LANTHOR_SELF_CHECK)
        check_candidates({first, last});
#endif
        if constexpr (Depth == 0) {
            root_next_ = memory_.root_candidates; // the self-check may have walked the list
        }
        if constexpr (Depth == leaf_depth - 1) {
            trailing_is_parent_ = false; // a new parent of leaves
        }
        return {first, last};
    }

    // The candidates after the node's first: only these need the near counts
    // of the path's stones. They are asked for after the node's stone on the
    // path, from which they are read (see place).
    template <int32_t Depth, bool Maximizing>
    LANTHOR_WASM_INLINE int32_t candidate_from([[maybe_unused]] int32_t loop_from, int32_t last,
                                               fixed_level<Depth, Maximizing>) {
        const int32_t from = path_.stones[static_cast<std::size_t>(Depth)].cell + 1;
        if constexpr (Depth == 0) {
            return next_root_candidate(from);
        }
        count_path_near();
        return scan_from(from, last);
    }

    // The stone is the level's side's and the cell the node's own on the
    // path, read here: the loop's own copies are then not used after the
    // place, and no register holds them across the node's children.
    template <int32_t Depth, bool Maximizing>
    void place(int32_t cell, [[maybe_unused]] stone_type loop_stone,
               fixed_level<Depth, Maximizing>) {
        const stone_type stone = stone_for(Maximizing);
        memory_.coded[cell] = stone;
        path_.stones[static_cast<std::size_t>(Depth)] = {cell, stone};
        path_.count = Depth + 1;
    }

    template <int32_t Depth, bool Maximizing>
    void remove([[maybe_unused]] int32_t loop_cell, fixed_level<Depth, Maximizing>) {
        const int32_t cell = path_.stones[static_cast<std::size_t>(Depth)].cell;
        memory_.coded[cell] = code_empty;
        path_.count = Depth;
        if (counted_ > Depth) {
            count_near(cell, -1);
            counted_ = Depth;
        }
    }

    // A leaf is scored from the snapshot it differs from least (see the
    // .cpp). Almost every leaf is one stone from the trailing snapshot, and
    // is scored here without a call that would only say so. (The loops
    // name a leaf's level, leaf_depth; they compile the call for others too.)
    template <int32_t Depth, bool Maximizing>
    int32_t evaluate(fixed_level<Depth, Maximizing>) {
        static_assert(leaf_depth > 1);
        ++evaluations_;
        change_list changes; // only the first n are read
        int32_t extra = 0;   // the path's stone the trailing snapshot lacks
        if (leaf_on_first_line()) {
            extra = 0;
        } else if (trailing_is_parent_) {
            extra = leaf_depth - 1;
        } else {
            extra = trailing_valid_ ? one_trailing_change() : -1;
            if (extra < 0) {
                recall_previous_leaf();
                const int32_t score = evaluate_from_snapshots(changes);
                note_trailing_on_first_line(); // the snapshot may have moved
                return score;
            }
            // So are the next leaves of the same node, while the snapshot stays.
            trailing_is_parent_ = extra == leaf_depth - 1;
        }
        // The leaf is the snapshot's stones and this one: so it is kept.
        previous_extra_ = path_.stones[static_cast<std::size_t>(extra)];
        previous_extra_at_ = extra;
        changes[0] = {previous_extra_.cell, code_empty};
        return score_leaf(memory_.trailing_snapshot, changes, 1, "trailing snapshot");
    }

    int32_t host_index(int32_t cell) const {
        return layout_.host_index(cell);
    }
    int64_t evaluations() const {
        return evaluations_;
    }

private:
    bool candidate(int32_t cell) const {
        return memory_.coded[cell] == code_empty && memory_.near[cell] != 0;
    }

    // The first line: the root's first candidate, the first candidate after
    // it, and the first after those two. A root move whose 5 x 5 block lies
    // wholly past the line's cells (after line_start_) leaves the line's
    // candidates first: it adds candidates only after them, and takes away
    // only itself. So below such a root move the first reply is the line's
    // first cell, the first answer to that its second, and the first reply
    // to those its third, and the last bounds stay the root move's: the
    // depth-1 node finds them as ever, and the nodes below it read them
    // here. Most root moves are such (all but those in the first rows of
    // the stones), and their leaves are one stone from a trailing snapshot
    // of the line itself, the root move.
    static_assert(leaf_depth == 4, "the first line is the three stones below a root move");
    template <int32_t Depth>
    bool on_first_line() {
        if constexpr (Depth == 2) {
            follows_first_line_ =
                path_.stones[0].cell > line_start_ && path_.stones[1].cell == first_line_[0];
            return follows_first_line_;
        } else if constexpr (Depth == 3) {
            return follows_first_line_ && path_.stones[2].cell == first_line_[1];
        } else {
            return false;
        }
    }

    // The first line is learnt on the first root move, whose first reply's
    // node finds its third cell.
    void learn_first_line(int32_t first, int32_t last) {
        if (line_start_ != std::numeric_limits<int32_t>::max() ||
            path_.stones[0].cell != firsts_[0] || path_.stones[1].cell != firsts_[1] ||
            first > last) {
            return;
        }
        first_line_ = {firsts_[0], firsts_[1], first};
        line_start_ =
            *std::max_element(first_line_.begin(), first_line_.end()) + block_end_offset();
        note_trailing_on_first_line();
    }

    // A leaf below such a root move, whose last stone is the line's third
    // cell, is the trailing snapshot and the root move when the snapshot is
    // the line with the replies' and the answer's stones.
    bool leaf_on_first_line() const {
        return follows_first_line_ && trailing_on_first_line_ &&
               path_.stones[leaf_depth - 1].cell == first_line_[2];
    }

    // (The line's stones: a reply, an answer, a reply.)
    void note_trailing_on_first_line() {
        constexpr auto cells = static_cast<int32_t>(std::tuple_size_v<decltype(first_line_)>);
        trailing_on_first_line_ = trailing_valid_ && trailing_stones_.count == cells;
        for (int32_t i = 0; i < cells && trailing_on_first_line_; ++i) {
            const placed_stone& t = trailing_stones_.stones[static_cast<std::size_t>(i)];
            trailing_on_first_line_ = t.cell == first_line_[static_cast<std::size_t>(i)] &&
                                      t.code == stone_for(i % 2 == 1);
        }
    }

    // The leaf before, when it was one stone from the trailing snapshot,
    // was kept as that stone and its place on the path (the first, or the
    // last after the snapshot's): the snapshot has not moved since, so its
    // stones with that one put back are the leaf's.
    void recall_previous_leaf() {
        if (previous_extra_at_ < 0) {
            return;
        }
        stone_set leaf;
        const int32_t shared = trailing_stones_.count;
        const int32_t from = previous_extra_at_ == 0 ? 1 : 0;
        for (int32_t i = 0; i < shared; ++i) {
            leaf.stones[static_cast<std::size_t>(from + i)] =
                trailing_stones_.stones[static_cast<std::size_t>(i)];
        }
        leaf.stones[static_cast<std::size_t>(previous_extra_at_)] = previous_extra_;
        leaf.count = shared + 1;
        previous_leaf_ = leaf;
        previous_extra_at_ = -1;
    }

    // A candidate after the node's first: the root's from its list, any
    // other node's by a scan with the path's stones counted.
    int32_t later_candidate(int32_t from, int32_t last) {
        if (path_.count == 0) {
            return next_root_candidate(from);
        }
        count_path_near();
        return scan_from(from, last);
    }

    // The root's candidates are its list, asked for in order by the root
    // loop after its candidate_span; past the last one stands int32 maximum.
    int32_t next_root_candidate(int32_t from) {
        const int32_t* next = root_next_;
        while (*next < from) {
            ++next;
        }
        root_next_ = next;
        return *next;
    }

    int32_t scan_from(int32_t from, int32_t last) const {
        while (from <= last && !candidate(from)) {
            ++from;
        }
        return from;
    }

    // Most nodes stop at their first candidate, found without the near
    // counts; so the path's stones join the counts only when a node looks
    // further (the wide node, or a first candidate past a full block).
    void count_path_near() {
        for (; counted_ < path_.count; ++counted_) {
            count_near(path_.stones[static_cast<std::size_t>(counted_)].cell, 1);
        }
    }

    void count_near(int32_t cell, int delta) {
        // Four bytes of a block row in one word and the fifth alone: a count
        // is at most 25 + max_path, and a decrease only undoes an increase,
        // so no byte carries into its neighbour.
        const uint32_t step = static_cast<uint32_t>(delta) * 0x01010101U;
        uint8_t* row = memory_.near + cell - candidate_reach * layout_.stride - candidate_reach;
        for (int32_t dy = -candidate_reach; dy <= candidate_reach; ++dy, row += layout_.stride) {
            uint32_t word = 0;
            std::memcpy(&word, row, sizeof word);
            word += step;
            std::memcpy(row, &word, sizeof word);
            row[4] = static_cast<uint8_t>(row[4] + delta);
        }
    }

    // From a cell to the last cell of its 5 x 5 block.
    int32_t block_end_offset() const {
        return block_end_;
    }

    // The first empty cell of the block around `stone` that comes before
    // `bound`, or `bound` when there is none. The block may reach into the
    // wall, which is never empty and at least candidate_reach wide, so it
    // needs no clipping to the board.
    int32_t first_in_block_before(int32_t stone, int32_t bound) const {
        int32_t row = stone - block_end_offset();
        for (int32_t dy = -candidate_reach; dy <= candidate_reach; ++dy, row += layout_.stride) {
            if (row >= bound) {
                return bound;
            }
            const int32_t x = first_empty_of_block_row(memory_.coded + row);
            if (x < block_edge) {
                return std::min(row + x, bound);
            }
        }
        return bound;
    }

    // The first candidate after `stone`, the first candidate just placed. The
    // two cells right of it are in its block: the first of them that is empty
    // comes before any other candidate. They need no clipping: the wall is
    // never empty and at least candidate_reach wide. Inlined in WebAssembly
    // too, where most calls would end at one of those two cells.
    LANTHOR_WASM_INLINE int32_t first_after(int32_t stone, int32_t last) {
        for (int32_t c = stone + 1; c <= stone + candidate_reach; ++c) {
            if (memory_.coded[c] == code_empty) {
                return c;
            }
        }
        count_path_near();
        return scan_from(stone + 1, last);
    }
    void find_root_candidates(const stone_box& stones);
    // Kept apart from the search's loops in WebAssembly, which take it for
    // about one leaf in ten (board/wasm_inline.h).
    LANTHOR_WASM_APART int32_t evaluate_from_snapshots(change_list& changes);
    bool follow_previous_leaf();
    bool leaves_come_back_to(const stone_set& shared) const;

    // The leaf's score from `from`, whose position differs from the board in
    // the first n of `changes` (`snapshot` names it for the self-check).
    int32_t score_leaf(const eval_snapshot& from, const change_list& changes, int32_t n,
                       [[maybe_unused]] const char* snapshot) {
        int32_t score = 0;
        if (!narrow_.block) {
            score = evaluate_leaf(memory_.coded, frame_, from, changes.data(), n, memory_.changes);
        } else if (n == 1 && narrow_untouched(frame_, narrow_, changes[0].cell)) {
            score = from.total;
        } else {
            score = evaluate_narrow(memory_.coded, frame_, narrow_, from, changes.data(), n);
        }
#if defined(LANTHOR_SELF_CHECK)
        check_leaf(score, changes, n, snapshot);
#endif
        return score;
    }

    void count_root_stones_near(const stone_box& stones);
    [[gnu::always_inline]] inline void clear_near(const stone_box& stones);
    int32_t trailing_changes(change_list& out) const;

    // Almost every leaf holds the trailing snapshot's stones as its first or
    // its last stones but one, in the same order (the snapshot is what it
    // shares with the leaf before it): then its other stone is the one
    // change, on a cell the snapshot leaves empty, and this is its place on
    // the path. -1 for any other leaf, which trailing_changes serves.
    int32_t one_trailing_change() const {
        const int32_t shared = trailing_stones_.count;
        if (shared != path_.count - 1) {
            return -1;
        }
        if (path_stones_from(trailing_stones_, 0)) {
            return shared;
        }
        return path_stones_from(trailing_stones_, 1) ? 0 : -1;
    }
    // Whether the path's stones from `from` on are `stones`, in their order.
    bool path_stones_from(const stone_set& stones, int32_t from) const {
        for (int32_t i = 0; i < stones.count; ++i) {
            const placed_stone& t = stones.stones[static_cast<std::size_t>(i)];
            const placed_stone& s = path_.stones[static_cast<std::size_t>(from + i)];
            if (s.cell != t.cell || s.code != t.code) {
                return false;
            }
        }
        return true;
    }
    int32_t root_changes(change_list& out) const;
    void move_trailing_snapshot(const stone_set& target);
    void clear_rows(uint8_t* map, const view_box& box) const;
    void copy_root_snapshot();
    // The self-check's hooks (LANTHOR_SELF_CHECK builds only).
    checked_position checked() const;
    void check_candidates(const cell_span& span);
    void check_leaf(int32_t score, const change_list& changes, int32_t change_count,
                    const char* snapshot) const;

    coded_layout layout_;
    // From a cell to the last cell of its 5 x 5 block, asked at every node.
    int32_t block_end_ = candidate_reach * layout_.stride + candidate_reach;
    uint8_t player_;
    uint8_t opponent_;
    // The window, for the self-check's full evaluation.
    [[maybe_unused]] int32_t x_;
    [[maybe_unused]] int32_t y_;
    [[maybe_unused]] int32_t scope_;
    coded_scratch memory_;
    int32_t root_candidate_count_ = 0;
    near_cells root_near_{{0, -1, 0, -1}, 0}; // the root's cells near a stone, on a large board
    const int32_t* root_next_ = nullptr;      // where the root loop's walk of the list stands
    view_box path_box_{0, -1, 0, -1};         // where the path's stones can be
    eval_frame frame_{};
    narrow_window narrow_;      // the window as a block, when it is one (narrow_.block)
    stone_set trailing_stones_; // the trailing snapshot's position, once valid
    bool trailing_valid_ = false;

    stone_set path_;      // the stones placed since the root
    int32_t counted_ = 0; // the path's first stones counted in memory_.near
    // By path length: the first candidate and the last bound of the node
    // there, as its candidate_span found them.
    std::array<int32_t, max_path> firsts_{};
    std::array<int32_t, max_path> lasts_{};
    // The first line (see on_first_line), once learnt; until then no root
    // move lies past line_start_.
    std::array<int32_t, max_path - 1> first_line_{};
    int32_t line_start_ = std::numeric_limits<int32_t>::max();
    // The path's first stones are a root move past the line and the line's
    // first cell; the trailing snapshot is the line below such a move.
    bool follows_first_line_ = false;
    bool trailing_on_first_line_ = false;
    // The trailing snapshot is the path's first stones, those of the node
    // whose leaves are being scored: each of them is one stone from it.
    bool trailing_is_parent_ = false;
    stone_set previous_leaf_;         // the leaf before, unless kept as below
    bool have_previous_leaf_ = false; // (true from the first leaf on)
    placed_stone previous_extra_{};   // the leaf before, one stone from the trailing snapshot:
    int32_t previous_extra_at_ = -1;  // that stone and its place on the path, or -1
    int64_t evaluations_ = 0;
};

} // namespace lanthor
