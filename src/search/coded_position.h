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
    // (board/wasm_inline.h).
    LANTHOR_WASM_INLINE cell_span candidate_span() {
        const auto depth = static_cast<std::size_t>(path_.count);
        int32_t first = std::numeric_limits<int32_t>::max();
        int32_t last = -1;
        if (depth == 0) {
            if (root_candidate_count_ > 0) {
                first = memory_.root_candidates[0];
                last = memory_.root_candidates[root_candidate_count_ - 1];
            }
        } else {
            const int32_t stone = path_.stones[depth - 1].cell;
            last = std::max(lasts_[depth - 1], stone + block_end_offset());
            first = first_in_block_before(stone, firsts_[depth - 1]);
            if (first == stone) {
                first = first_after(stone, last);
            }
        }
        firsts_[depth] = first;
        lasts_[depth] = last;
#if defined(LANTHOR_SELF_CHECK)
        check_candidates({first, last});
#endif
        if (depth == 0) {
            root_cursor_ = 0; // the self-check may have walked the list
        }
        return {first, last};
    }

    LANTHOR_WASM_INLINE int32_t candidate_from(int32_t from, int32_t last) {
        // The loop's first call starts at the first candidate, known to be
        // one; only the calls after it need the near counts of the path.
        if (from == firsts_[static_cast<std::size_t>(path_.count)]) {
            return from;
        }
        if (path_.count == 0) {
            return next_root_candidate(from);
        }
        count_path_near();
        return scan_from(from, last);
    }

    void place(int32_t cell, stone_type stone) {
        memory_.coded[cell] = stone;
        path_.stones[static_cast<std::size_t>(path_.count++)] = {cell, stone};
    }

    void remove(int32_t cell) {
        memory_.coded[cell] = code_empty;
        --path_.count;
        if (counted_ > path_.count) {
            count_near(cell, -1);
            counted_ = path_.count;
        }
    }

    // A leaf is scored from the snapshot it differs from least (see the
    // .cpp). Almost every leaf is one stone from the trailing snapshot, and
    // is scored here without a call that would only say so.
    int32_t evaluate() {
        ++evaluations_;
        change_list changes; // only the first n are read
        if (trailing_valid_ && path_.count > 1 && one_trailing_change(changes)) {
            previous_leaf_ = path_;
            have_previous_leaf_ = true;
            return score_leaf(memory_.trailing_snapshot, changes, 1, "trailing snapshot");
        }
        return evaluate_from_snapshots(changes);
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

    // The root's candidates are its list, asked for in order by the root
    // loop after its candidate_span; past the last one stands int32 maximum.
    int32_t next_root_candidate(int32_t from) {
        while (memory_.root_candidates[root_cursor_] < from) {
            ++root_cursor_;
        }
        return memory_.root_candidates[root_cursor_];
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
    // change, on a cell the snapshot leaves empty, written to out[0]. False
    // for any other leaf, which trailing_changes serves.
    bool one_trailing_change(change_list& out) const {
        const int32_t shared = trailing_stones_.count;
        if (shared != path_.count - 1) {
            return false;
        }
        const int32_t extra = path_stones_from(trailing_stones_, 0)
                                  ? shared
                                  : (path_stones_from(trailing_stones_, 1) ? 0 : -1);
        if (extra < 0) {
            return false;
        }
        out[0] = {path_.stones[static_cast<std::size_t>(extra)].cell, code_empty};
        return true;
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
    int32_t root_cursor_ = 0;                 // where the root loop's walk of the list stands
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
    stone_set previous_leaf_;
    bool have_previous_leaf_ = false;
    int64_t evaluations_ = 0;
};

} // namespace lanthor
