#include "search/self_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "analysis/board_eval.h"
#include "board/board.h"
#include "search/board_position.h"

namespace lanthor {
namespace {

// Boards up to this edge are written in full; on larger ones only the rows
// and columns around the stones.
constexpr int32_t full_report_edge = 32;

// What a cell of any value but 0, 1 and 2 decodes to.
constexpr int32_t decoded_other = 3;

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

struct host_cell {
    int32_t x;
    int32_t y;
};

host_cell host_of(const coded_layout& layout, int32_t coded_cell) {
    return {layout.column(coded_cell), layout.row(coded_cell)};
}

// The part of the board that is written: all of it when it is small, else
// the stones' bounding box widened by the candidate reach.
struct report_box {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

report_box box_to_report(const std::vector<int32_t>& board, int32_t size) {
    if (size <= full_report_edge) {
        return {0, 0, size - 1, size - 1};
    }
    report_box box{size, size, -1, -1};
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            if (board[static_cast<std::size_t>(cell_index(size, x, y))] != empty_cell) {
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x),
                       std::max(box.y1, y)};
            }
        }
    }
    if (box.x1 < 0) {
        return {0, 0, -1, -1};
    }
    return {std::max(box.x0 - candidate_reach, 0), std::max(box.y0 - candidate_reach, 0),
            std::min(box.x1 + candidate_reach, size - 1),
            std::min(box.y1 + candidate_reach, size - 1)};
}

// The position as text rows (X first player, O second, 3 any other value),
// with the stones placed since the root, then abort.
[[noreturn]] void report_position_and_stop(const checked_position& pos,
                                           const std::vector<int32_t>& board) {
    const int32_t size = pos.layout.size;
    std::fprintf(stderr, "  stones placed since the root (x, y):");
    for (int32_t i = 0; i < pos.path_count; ++i) {
        const host_cell c = host_of(pos.layout, pos.path[i]);
        std::fprintf(stderr, " (%d, %d)", c.x, c.y);
    }
    const report_box box = box_to_report(board, size);
    std::fprintf(stderr, "\n  board %dx%d, rows %d to %d, columns %d to %d (X 1, O 2, 3 other):\n",
                 size, size, box.y0, box.y1, box.x0, box.x1);
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        std::fputs("    \"", stderr);
        for (int32_t x = box.x0; x <= box.x1; ++x) {
            std::fputc(cell_letter(board[static_cast<std::size_t>(cell_index(size, x, y))]),
                       stderr);
        }
        std::fputs("\",\n", stderr);
    }
    std::fflush(stderr);
    std::abort();
}

// The straightforward scan: every empty cell with a stone in its block.
std::vector<int32_t> scanned_candidates(const std::vector<int32_t>& board, int32_t size) {
    std::vector<int32_t> found;
    for (int32_t i = 0; i < cell_count(size); ++i) {
        if (board[static_cast<std::size_t>(i)] == empty_cell &&
            is_candidate(board.data(), size, i) != 0) {
            found.push_back(i);
        }
    }
    return found;
}

void print_candidate(const char* label, const std::vector<int32_t>& cells, std::size_t k,
                     int32_t size) {
    if (k >= cells.size()) {
        std::fprintf(stderr, "  %s: none\n", label);
        return;
    }
    const int32_t i = cells[k];
    std::fprintf(stderr, "  %s: (%d, %d), index %d\n", label, i % size, i / size, i);
}

} // namespace

std::vector<int32_t> decode_board(const uint8_t* coded, const coded_layout& layout) {
    std::vector<int32_t> board(static_cast<std::size_t>(cell_count(layout.size)));
    for (int32_t y = 0; y < layout.size; ++y) {
        for (int32_t x = 0; x < layout.size; ++x) {
            const uint8_t code = coded[layout.at(x, y)];
            board[static_cast<std::size_t>(cell_index(layout.size, x, y))] =
                code <= code_second ? code : decoded_other;
        }
    }
    return board;
}

void check_leaf_score(const checked_position& pos, const leaf_window& window, int32_t score,
                      const cell_change* changes, int32_t change_count, const char* snapshot) {
    const std::vector<int32_t> board = decode_board(pos.coded, pos.layout);
    const int32_t full = evaluate_board(board.data(), pos.layout.size, window.x, window.y,
                                        window.scope, window.player);
    if (full == score) {
        return;
    }
    std::fprintf(stderr,
                 "lanthor self-check: a leaf's incremental score %d is not its board "
                 "evaluation %d\n  player %d, window (%d, %d) scope %d, scored from the %s\n"
                 "  changed cells (x, y: snapshot -> leaf):",
                 score, full, window.player, window.x, window.y, window.scope, snapshot);
    for (int32_t i = 0; i < change_count; ++i) {
        const host_cell c = host_of(pos.layout, changes[i].cell);
        std::fprintf(stderr, " (%d, %d: %c -> %c)", c.x, c.y, cell_letter(changes[i].was),
                     cell_letter(pos.coded[changes[i].cell]));
    }
    std::fputc('\n', stderr);
    report_position_and_stop(pos, board);
}

void check_node_candidates(const checked_position& pos, const int32_t* tried, int32_t tried_count) {
    const int32_t size = pos.layout.size;
    const std::vector<int32_t> board = decode_board(pos.coded, pos.layout);
    const std::vector<int32_t> expected = scanned_candidates(board, size);
    std::vector<int32_t> actual;
    for (int32_t k = 0; k < tried_count; ++k) {
        actual.push_back(pos.layout.host_index(tried[k]));
    }
    if (actual == expected) {
        return;
    }
    const auto k = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
        actual.begin());
    std::fprintf(stderr,
                 "lanthor self-check: a node's candidates are not the straightforward scan's\n"
                 "  %zu candidates expected, %zu tried; they differ first at number %zu:\n",
                 expected.size(), actual.size(), k + 1);
    print_candidate("expected", expected, k, size);
    print_candidate("tried   ", actual, k, size);
    report_position_and_stop(pos, board);
}

} // namespace lanthor
