/*
 * Checks an incremental search against a plain int32 board and aborts with a printed report at the
 * first difference. start_self_check decodes the root board into the memory and lists its stones,
 * so it must run before either check. Each check lays the path's stones on that board, works out
 * the answer in full, compares, and takes the stones off again on a match. Between checks the
 * board therefore holds the root position, which the saved stone list and box describe.
 */
#include "search/self_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/board_eval.h"
#include "board/board.h"

namespace lanthor {
namespace {

// What a cell of any code but empty, first and second decodes to.
constexpr int32_t decoded_other = 3;

// Boards up to this edge are written in full; on larger ones only the rows
// and columns around the stones.
constexpr int32_t full_report_edge = 32;

char cell_letter(int32_t value) {
    switch (value) {
    case empty_cell:
        return '.';
    case first_player:
        return 'X';
    case second_player:
        return 'O';
    default:
        return '3';
    }
}

// Grows the box by `reach` on each side and clips it to the board. An empty box (x1 below x0) must
// come back as it is: with size 3 and reach 2, {3, 3, -1, -1} would otherwise become {1, 1, 1, 1}
// and pass for a real cell.
cell_box widen(cell_box box, int32_t reach, int32_t size) {
    if (box.x1 < box.x0) {
        return box;
    }
    return {std::max(box.x0 - reach, 0), std::max(box.y0 - reach, 0),
            std::min(box.x1 + reach, size - 1), std::min(box.y1 + reach, size - 1)};
}

// `i` is a row-major host index: at size 15, cell 47 is column 2, row 3. Added to the empty box of
// start_self_check, the first cell becomes the whole box.
cell_box with_cell(cell_box box, int32_t i, int32_t size) {
    const int32_t x = i % size;
    const int32_t y = i / size;
    return {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
}

// The smallest box holding the root board's stones and the path's.
cell_box stone_box(const self_check_memory& memory, const checked_position& pos) {
    // The root's box was found once by start_self_check, so only the few path cells are added
    // here.
    cell_box box = memory.stone_box;
    for (std::size_t k = 0; k < static_cast<std::size_t>(pos.path_count); ++k) {
        box = with_cell(box, pos.path_cells[k], pos.layout.size);
    }
    return box;
}

// Puts the path's stones on the checked board for the length of one check,
// and takes them off again.
class path_on_board {
public:
    // Saves each cell's value before overwriting it. The path may hold at most leaf_depth stones,
    // the room in before_. The memory is const, but the cells its board pointer leads to are still
    // written.
    path_on_board(const self_check_memory& memory, const checked_position& pos)
        : board_(memory.board), pos_(pos) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(pos.path_count); ++k) {
            const int32_t cell = pos.path_cells[k];
            before_[k] = board_[cell];
            board_[cell] = pos.path_values[k];
        }
    }
    ~path_on_board() {
        // Runs backwards so that a cell listed twice would end with its first saved value, not the
        // one the path gave it.
        for (std::size_t k = static_cast<std::size_t>(pos_.path_count); k-- > 0;) {
            board_[pos_.path_cells[k]] = before_[k];
        }
    }
    // A copy would restore the same cells a second time.
    path_on_board(const path_on_board&) = delete;
    path_on_board& operator=(const path_on_board&) = delete;

private:
    int32_t* board_;
    // Held by reference and read again by the destructor, so the path must not change while this
    // object lives.
    const checked_position& pos_;
    std::array<int32_t, leaf_depth> before_{};
};

// Sets the on-board cells of the 5 x 5 block around cell i in `near`.
void mark_block(uint8_t* near, int32_t size, int32_t i) {
    // The block is clipped at the edges: at size 15, cell 16 is (1, 1) and marks columns 0 to 3 of
    // rows 0 to 3. Marks are only set, so blocks may overlap; the caller clears old ones.
    const int32_t x = i % size;
    const int32_t y = i / size;
    const int32_t x0 = x > candidate_reach ? x - candidate_reach : 0;
    const int32_t x1 = x + candidate_reach < size ? x + candidate_reach : size - 1;
    const int32_t y0 = y > candidate_reach ? y - candidate_reach : 0;
    const int32_t y1 = y + candidate_reach < size ? y + candidate_reach : size - 1;
    for (int32_t r = y0; r <= y1; ++r) {
        std::memset(near + r * size + x0, 1, static_cast<std::size_t>(x1 - x0 + 1));
    }
}

// The straightforward rule on the checked board: every non-empty cell marks
// its 5 x 5 block, and the candidates are the empty marked cells, read in
// index order into memory.expected as coded cells. Only the stones' box
// widened by the reach can hold any. Returns their number.
int32_t expected_candidates(const self_check_memory& memory, const checked_position& pos) {
    const int32_t size = pos.layout.size;
    const cell_box box = widen(stone_box(memory, pos), candidate_reach, size);
    // Without stones there are no candidates, and the width below would come out negative.
    if (box.x1 < box.x0) {
        return 0;
    }
    const auto width = static_cast<std::size_t>(box.x1 - box.x0 + 1);
    // Clearing this box is enough, because every block marked below lies inside it and nothing
    // outside it is read.
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        std::memset(memory.near + y * size + box.x0, 0, width);
    }
    for (int32_t k = 0; k < memory.stone_count; ++k) {
        mark_block(memory.near, size, memory.stones[k]);
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(pos.path_count); ++k) {
        mark_block(memory.near, size, pos.path_cells[k]);
    }
    int32_t n = 0;
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        const int32_t* cells = memory.board + y * size;
        const uint8_t* near = memory.near + y * size;
        for (int32_t x = box.x0; x <= box.x1; ++x) {
            // The path's stones must already be on the board, or their own marked cells would pass
            // as empty candidates.
            if (cells[x] == empty_cell && near[x] != 0) {
                memory.expected[n++] = pos.layout.at(x, y);
            }
        }
    }
    return n;
}

// The path and the checked board as text rows (X first player, O second,
// 3 any other value), then abort.
[[noreturn]] void report_position_and_stop(const self_check_memory& memory,
                                           const checked_position& pos) {
    const int32_t size = pos.layout.size;
    std::fprintf(stderr, "  stones placed since the root (x, y):");
    for (std::size_t k = 0; k < static_cast<std::size_t>(pos.path_count); ++k) {
        const int32_t i = pos.path_cells[k];
        std::fprintf(stderr, " (%d, %d) %c", i % size, i / size, cell_letter(pos.path_values[k]));
    }
    // The caller's path_on_board is still alive here, so the rows printed below include the path's
    // stones.
    const cell_box box = size <= full_report_edge
                             ? cell_box{0, 0, size - 1, size - 1}
                             : widen(stone_box(memory, pos), candidate_reach, size);
    std::fprintf(stderr, "\n  board %dx%d, rows %d to %d, columns %d to %d (X 1, O 2, 3 other):\n",
                 size, size, box.y0, box.y1, box.x0, box.x1);
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        std::fputs("    \"", stderr);
        for (int32_t x = box.x0; x <= box.x1; ++x) {
            std::fputc(cell_letter(memory.board[cell_index(size, x, y)]), stderr);
        }
        std::fputs("\",\n", stderr);
    }
    // abort need not flush open streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// `k` is the first differing place and may lie past the end of one list: with 3 expected and 2
// tried that agree so far, k is 2 and the tried line says none.
void print_candidate(const char* label, const int32_t* cells, int32_t count, int32_t k,
                     const coded_layout& layout) {
    if (k >= count) {
        std::fprintf(stderr, "  %s none\n", label);
        return;
    }
    const int32_t c = cells[k];
    std::fprintf(stderr, "  %s (%d, %d), index %d\n", label, layout.column(c), layout.row(c),
                 layout.host_index(c));
}

} // namespace

// Codes up to code_second are copied unchanged, so they must equal the host's cell values. Higher
// codes all become decoded_other, which still counts as a stone.
void decode_board(const uint8_t* coded, const coded_layout& layout, int32_t* board) {
    for (int32_t y = 0; y < layout.size; ++y) {
        for (int32_t x = 0; x < layout.size; ++x) {
            const uint8_t code = coded[layout.at(x, y)];
            board[cell_index(layout.size, x, y)] = code <= code_second ? code : decoded_other;
        }
    }
}

void start_self_check(const uint8_t* coded, const coded_layout& layout, self_check_memory& memory) {
    decode_board(coded, layout, memory.board);
    memory.stone_count = 0;
    // An inverted box stands for no stones; the min and max in with_cell replace all four sides at
    // the first one.
    memory.stone_box = {layout.size, layout.size, -1, -1};
    for (int32_t i = 0; i < cell_count(layout.size); ++i) {
        if (memory.board[i] != empty_cell) {
            // The list fills in index order and needs room for size * size entries, as a full
            // board lists every cell.
            memory.stones[memory.stone_count++] = i;
            memory.stone_box = with_cell(memory.stone_box, i, layout.size);
        }
    }
}

// Only `score` is compared; `changes` and `snapshot` just explain a mismatch. The cells in
// `changes` are coded cells, while the path's are host indexes.
void check_leaf_score(const self_check_memory& memory, const checked_position& pos,
                      const leaf_window& window, int32_t score, const cell_change* changes,
                      int32_t change_count, const char* snapshot) {
    const path_on_board placed(memory, pos);
    const int32_t full = evaluate_board(memory.board, pos.layout.size, window.x, window.y,
                                        window.scope, window.player);
    if (full == score) {
        return;
    }
    std::fprintf(stderr,
                 "lanthor self-check: a leaf's incremental score %d is not its board "
                 "evaluation %d\n  player %d, window (%d, %d) scope %d, scored from the %s\n"
                 "  changed cells (x, y: snapshot -> leaf):",
                 score, full, window.player, window.x, window.y, window.scope, snapshot);
    for (int32_t k = 0; k < change_count; ++k) {
        const int32_t cell = changes[k].cell;
        const int32_t x = pos.layout.column(cell);
        const int32_t y = pos.layout.row(cell);
        // The new value is read from the checked board, which shows the leaf because `placed` is
        // still in force.
        std::fprintf(stderr, " (%d, %d: %c -> %c)", x, y, cell_letter(changes[k].was),
                     cell_letter(memory.board[cell_index(pos.layout.size, x, y)]));
    }
    std::fputc('\n', stderr);
    report_position_and_stop(memory, pos);
}

// The caller leaves the cells it tried in memory.tried, as coded cells in the order tried.
void check_node_candidates(const self_check_memory& memory, const checked_position& pos,
                           int32_t tried_count) {
    const path_on_board placed(memory, pos);
    const int32_t expected_count = expected_candidates(memory, pos);
    int32_t k = 0;
    while (k < tried_count && k < expected_count && memory.tried[k] == memory.expected[k]) {
        ++k;
    }
    // Both lists must end together, so a tried list that is merely a correct beginning of the
    // expected one also fails.
    if (k == tried_count && k == expected_count) {
        return;
    }
    std::fprintf(stderr,
                 "lanthor self-check: a node's candidates are not those of the straightforward "
                 "rule\n  %d expected, %d tried; they differ first at number %d:\n",
                 expected_count, tried_count, k + 1);
    print_candidate("expected", memory.expected, expected_count, k, pos.layout);
    print_candidate("tried   ", memory.tried, tried_count, k, pos.layout);
    report_position_and_stop(memory, pos);
}

} // namespace lanthor
