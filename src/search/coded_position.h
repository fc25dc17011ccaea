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

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"
#include "analysis/narrow_eval.h"
#include "board/coded_board.h"
#include "search/search_tree.h"
#include "search/self_check.h"

namespace lanthor {

// The root move and the three plies below it.
inline constexpr int32_t max_path = leaf_depth;

struct placed_stone {
    int32_t cell;
    uint8_t code;
};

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

    // The first candidate comes from the parent node's first candidate and
    // the stone placed since (see the .cpp): the loops of search_tree.h ask
    // at every node, on the way down, so the parent's answer is at hand.
    cell_span candidate_span();

    int32_t candidate_from(int32_t from, int32_t last) {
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

    int32_t evaluate();

    int32_t host_index(int32_t cell) const { return layout_.host_index(cell); }
    int64_t evaluations() const { return evaluations_; }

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

    int32_t first_in_block_before(int32_t stone, int32_t bound) const;
    int32_t first_after(int32_t stone, int32_t last);
    void find_root_candidates(const stone_box& stones);
    void count_root_stones_near(const stone_box& stones);
    [[gnu::always_inline]] inline void clear_near(const stone_box& stones);
    int32_t trailing_changes(change_list& out) const;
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
