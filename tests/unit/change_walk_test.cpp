// Leaves several cells away from their snapshot, where the change walk finds
// the cells whose lines read differently: changes laid along one line a few
// cells apart (so that their reaches overlap and a later change's walk
// leaves out what an earlier one read), against the edge, through runs of
// one side's stones longer than four, stray values among them, scored from
// the snapshot and with the snapshot moved, against the board evaluation on
// many random boards; and a large board's deep stones, walked from the views
// the snapshot keeps well past its stones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/change_walk.h"
#include "analysis/eval_snapshot.h"
#include "board/coded_board.h"
#include "evaluation_bench.h"
#include "lanthor_test/board_rows.h"
#include "oracle.h"

namespace {

struct step_xy {
    int32_t dx;
    int32_t dy;
};
constexpr std::array<step_xy, 8> line_steps = {
    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}};

int32_t pick(std::mt19937& rng, int32_t n) {
    return static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
}

// A random board with, often, a run of five to seven of one side's stones
// (one of them left out now and then) along a random line, and a stray
// value now and then.
std::vector<int32_t> board_with_runs(std::mt19937& rng, int32_t size) {
    const double density = std::uniform_real_distribution<double>(0.0, 0.6)(rng);
    std::vector<int32_t> board =
        oracle::random_board(rng, size, density, pick(rng, 3) == 0 ? 0.05 : 0.0);
    for (int32_t runs = pick(rng, 3); runs > 0; --runs) {
        const step_xy s = line_steps[static_cast<std::size_t>(pick(rng, 8))];
        const int32_t length = 5 + pick(rng, 3);
        const int32_t gap = pick(rng, 2) == 0 ? pick(rng, length) : -1;
        const int32_t value = 1 + pick(rng, 2);
        int32_t x = pick(rng, size);
        int32_t y = pick(rng, size);
        for (int32_t k = 0; k < length && x >= 0 && y >= 0 && x < size && y < size; ++k) {
            board[static_cast<std::size_t>(x + y * size)] = k == gap ? 0 : value;
            x += s.dx;
            y += s.dy;
        }
    }
    return board;
}

// Two to four changes, each after the first one to nine cells along a line
// from the one before (or from the first), mostly: stones placed, lifted or
// turned over, and now and then a stray value.
// With `from_edge`, the first change lies on the board's edge, often in a
// corner.
std::vector<std::array<int32_t, 3>> changes_along_lines(std::mt19937& rng, int32_t size,
                                                        const std::vector<int32_t>& board,
                                                        bool from_edge = false) {
    std::vector<std::array<int32_t, 3>> changes; // x, y, the value now
    const int32_t count = 2 + pick(rng, 3);
    int32_t x = pick(rng, size);
    int32_t y = pick(rng, size);
    if (from_edge) {
        x = pick(rng, 2) == 0 ? pick(rng, 2) * (size - 1) : x;
        y = x % (size - 1) != 0 || pick(rng, 2) == 0 ? pick(rng, 2) * (size - 1) : y;
    }
    for (int32_t tries = 0; static_cast<int32_t>(changes.size()) < count && tries < 40; ++tries) {
        if (!changes.empty()) {
            const std::array<int32_t, 3>& from =
                pick(rng, 2) == 0 ? changes.front() : changes.back();
            const step_xy s = line_steps[static_cast<std::size_t>(pick(rng, 8))];
            const int32_t k = 1 + pick(rng, 9);
            x = pick(rng, 5) == 0 ? pick(rng, size) : from[0] + k * s.dx;
            y = pick(rng, 5) == 0 ? pick(rng, size) : from[1] + k * s.dy;
        }
        if (x < 0 || y < 0 || x >= size || y >= size) {
            continue;
        }
        bool seen = false;
        for (const std::array<int32_t, 3>& c : changes) {
            seen = seen || (c[0] == x && c[1] == y);
        }
        const int32_t value = pick(rng, 12) == 0 ? 3 : pick(rng, 3);
        if (seen || value == board[static_cast<std::size_t>(x + y * size)]) {
            continue;
        }
        changes.push_back({x, y, value});
    }
    return changes;
}

std::string describe(int32_t size, const std::vector<int32_t>& board,
                     const std::vector<std::array<int32_t, 3>>& changes) {
    std::ostringstream out;
    out << lanthor_test::to_text(lanthor_test::test_board{size, board}) << "changes:";
    for (const std::array<int32_t, 3>& c : changes) {
        out << " (" << c[0] << ", " << c[1] << ") now " << c[2];
    }
    return out.str();
}

// A board after `changes`: the host's cells, the coded cells and the
// changes as a leaf gives them, each with the code its cell held before.
struct changed_board {
    std::vector<int32_t> now;
    std::vector<uint8_t> coded;
    std::vector<lanthor::cell_change> cells;

    int32_t count() const { return static_cast<int32_t>(cells.size()); }
};

changed_board apply_changes(const lanthor_test::evaluation_bench& bench,
                            const std::vector<int32_t>& board, int32_t size,
                            const std::vector<std::array<int32_t, 3>>& changes) {
    changed_board b{board, bench.coded, {}};
    for (const std::array<int32_t, 3>& c : changes) {
        const int32_t cell = bench.layout.at(c[0], c[1]);
        b.cells.push_back({cell, b.coded[static_cast<std::size_t>(cell)]});
        b.now[static_cast<std::size_t>(c[0] + c[1] * size)] = c[2];
        b.coded[static_cast<std::size_t>(cell)] = lanthor::code_of(c[2]);
    }
    return b;
}

TEST(ChangeWalk, ChangesAlongSharedLinesScoreAsTheBoardEvaluation) {
    int64_t compared = 0;
    for (uint32_t n = 0; n < 1200; ++n) {
        std::mt19937 rng(n * 2654435761u + 17u);
        const int32_t size = 5 + pick(rng, 26);
        const std::vector<int32_t> board = board_with_runs(rng, size);
        const int32_t player = 1 + pick(rng, 2);
        const int32_t scope = pick(rng, 6) == 0 ? 3 : 9;
        const int32_t cx = pick(rng, size);
        const int32_t cy = pick(rng, size);
        lanthor_test::evaluation_bench bench(board, size, cx, cy, scope, player);
        for (int trial = 0; trial < 4; ++trial) {
            const std::vector<std::array<int32_t, 3>> changes =
                changes_along_lines(rng, size, board);
            if (changes.size() < 2) {
                continue;
            }
            const changed_board b = apply_changes(bench, board, size, changes);
            SCOPED_TRACE(describe(size, b.now, changes));
            SCOPED_TRACE(testing::Message() << "player " << player << " scope " << scope
                                            << " window (" << cx << ", " << cy << ")");
            const int32_t expected =
                lanthor::evaluate_board(b.now.data(), size, cx, cy, scope, player);
            lanthor::change_scratch scratch = bench.scratch();
            ASSERT_EQ(lanthor::evaluate_from(b.coded.data(), bench.frame, bench.snap,
                                             b.cells.data(), b.count(), scratch),
                      expected);
            ++compared;
        }
        // The snapshot moved by the last set of changes of this board, as the
        // search moves its trailing snapshot, then a leaf from it.
        const std::vector<std::array<int32_t, 3>> changes = changes_along_lines(rng, size, board);
        const changed_board b = apply_changes(bench, board, size, changes);
        bench.coded = b.coded;
        SCOPED_TRACE(describe(size, b.now, changes));
        lanthor::change_scratch scratch = bench.scratch();
        lanthor::advance_snapshot(bench.coded.data(), bench.frame, bench.snap, b.cells.data(),
                                  b.count(), scratch);
        ASSERT_EQ(bench.snap.total,
                  lanthor::evaluate_board(b.now.data(), size, cx, cy, scope, player));
        ++compared;
    }
    EXPECT_GT(compared, 3000);
}

// A touched cell as the two walks give it, for comparing them.
using found_cell = std::array<int64_t, 3>; // cell, readings, whether a change

std::vector<found_cell> found_cells(const lanthor::change_scratch& scratch, int32_t count) {
    std::vector<found_cell> found;
    for (int32_t i = 0; i < count; ++i) {
        const lanthor::touched_cell& t = scratch.touched[i];
        scratch.slot_of[t.cell] = -1;
        found.push_back({t.cell, t.pack, t.changed});
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The walk from the views and the walk along the board find the same cells
// and readings for the leaf `b`, and the leaf scores as the board
// evaluation at the whole-board scope.
void expect_walks_agree(lanthor_test::evaluation_bench& bench, const changed_board& b, int32_t size,
                        int32_t cx, int32_t cy, int32_t player) {
    lanthor::change_scratch scratch = bench.scratch();
    const std::vector<found_cell> along_board =
        found_cells(scratch, lanthor::collect_changes(b.coded.data(), bench.frame, bench.snap.packs,
                                                      b.cells.data(), b.count(), scratch));
    const std::vector<found_cell> from_views =
        found_cells(scratch, lanthor::collect_viewed_changes(
                                 b.coded.data(), bench.frame, bench.snap.packs, bench.snap.views,
                                 bench.snap.safe, b.cells.data(), b.count(), scratch));
    ASSERT_EQ(from_views, along_board);
    ASSERT_EQ(lanthor::evaluate_from(b.coded.data(), bench.frame, bench.snap, b.cells.data(),
                                     b.count(), scratch),
              lanthor::evaluate_board(b.now.data(), size, cx, cy, 9, player));
}

bool in_safe_box(const lanthor::eval_snapshot& snap, const std::array<int32_t, 3>& change) {
    const lanthor::view_box& b = snap.safe;
    return change[0] >= b.x0 && change[0] <= b.x1 && change[1] >= b.y0 && change[1] <= b.y1;
}

// Where the snapshot keeps the views the changes reach, the walk from them
// must find exactly the cells, and readings, that the walk along the board
// finds: two to four changes along shared and crossing lines, from the
// edges and corners too, stones placed, lifted and turned, stray values,
// both players; and the leaf scores as the board evaluation.
TEST(ChangeWalk, WalkFromStoredViewsFindsWhatTheBoardWalkFinds) {
    int64_t compared = 0;
    for (uint32_t n = 0; n < 1500; ++n) {
        std::mt19937 rng(n * 2246822519u + 3u);
        const int32_t size = 5 + pick(rng, 26);
        const std::vector<int32_t> board = board_with_runs(rng, size);
        const int32_t player = 1 + pick(rng, 2);
        const int32_t cx = pick(rng, size);
        const int32_t cy = pick(rng, size);
        lanthor_test::evaluation_bench bench(board, size, cx, cy, 9, player);
        if (bench.snap.safe.x0 > bench.snap.safe.x1) {
            continue; // no views kept for this board
        }
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<std::array<int32_t, 3>> changes =
                changes_along_lines(rng, size, board, trial % 2 == 1);
            bool viewed = changes.size() >= 2;
            for (const std::array<int32_t, 3>& c : changes) {
                viewed = viewed && in_safe_box(bench.snap, c);
            }
            if (!viewed) {
                continue;
            }
            const changed_board b = apply_changes(bench, board, size, changes);
            SCOPED_TRACE(describe(size, b.now, changes));
            SCOPED_TRACE(testing::Message() << "player " << player);
            ASSERT_NO_FATAL_FAILURE(expect_walks_agree(bench, b, size, cx, cy, player));
            ++compared;
        }
    }
    EXPECT_GT(compared, 2000);
}

// A change outside the box the snapshot keeps views for: the walk from the
// views takes none of the changes and answers not_viewed, leaving the slots
// as they were, so that the walk along the board can take them at once; two to four
// changes, the outside one first, last or between, on large boards whose
// views end short of the edge.
TEST(ChangeWalk, ChangesOutsideTheSafeBoxAreLeftToTheBoardWalk) {
    int64_t compared = 0;
    for (uint32_t n = 0; n < 120; ++n) {
        std::mt19937 rng(n * 2654435761u + 29u);
        const int32_t size = 40 + pick(rng, 21);
        std::vector<int32_t> board(static_cast<std::size_t>(size * size), 0);
        const int32_t x0 = size / 2 - 3;
        for (int32_t k = 0; k < 12; ++k) {
            board[static_cast<std::size_t>(x0 + pick(rng, 6) + (x0 + pick(rng, 6)) * size)] =
                1 + pick(rng, 2);
        }
        const int32_t player = 1 + pick(rng, 2);
        lanthor_test::evaluation_bench bench(board, size, size / 2, size / 2, 9, player);
        const lanthor::view_box& safe = bench.snap.safe;
        if (safe.x0 > safe.x1 || safe.x0 == 0 || safe.y0 == 0) {
            continue; // no views, or views to the board's edge
        }
        const int32_t count = 2 + pick(rng, 3);
        const int32_t outside = pick(rng, count);
        std::vector<std::array<int32_t, 3>> changes;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = i == outside ? safe.x0 - 1 - pick(rng, safe.x0) : safe.x0 + i;
            const int32_t y = i == outside ? pick(rng, size) : safe.y0 + pick(rng, 3);
            changes.push_back({x, y, 1 + pick(rng, 2)});
        }
        const changed_board b = apply_changes(bench, board, size, changes);
        SCOPED_TRACE(describe(size, b.now, changes));
        lanthor::change_scratch scratch = bench.scratch();
        const std::vector<int32_t> slots_before = bench.slot_of;
        ASSERT_EQ(lanthor::collect_viewed_changes(b.coded.data(), bench.frame, bench.snap.packs,
                                                  bench.snap.views, safe, b.cells.data(), b.count(),
                                                  scratch),
                  lanthor::not_viewed);
        ASSERT_EQ(bench.slot_of, slots_before);
        ASSERT_EQ(lanthor::evaluate_from(b.coded.data(), bench.frame, bench.snap, b.cells.data(),
                                         b.count(), scratch),
                  lanthor::evaluate_board(b.now.data(), size, size / 2, size / 2, 9, player));
        ++compared;
    }
    EXPECT_GT(compared, 60);
}

// A leaf's stones on a large board: a root move among the cells near the
// stones, then each reply within a candidate step of the stone before it,
// mostly up and left (the way the first candidates lie), two to four in all.
std::vector<std::array<int32_t, 3>> path_from_near_cell(std::mt19937& rng,
                                                        const lanthor::view_box& near_box,
                                                        const std::vector<int32_t>& board,
                                                        int32_t size) {
    std::vector<std::array<int32_t, 3>> changes;
    int32_t x = near_box.x0 + pick(rng, near_box.x1 - near_box.x0 + 1);
    int32_t y = near_box.y0 + pick(rng, near_box.y1 - near_box.y0 + 1);
    const int32_t count = 2 + pick(rng, 3);
    for (int32_t tries = 0; static_cast<int32_t>(changes.size()) < count && tries < 40; ++tries) {
        if (!changes.empty()) {
            const bool drift = pick(rng, 2) == 0;
            x = changes.back()[0] + (drift ? -2 : pick(rng, 5) - 2);
            y = changes.back()[1] + (drift ? -2 : pick(rng, 5) - 2);
        }
        bool seen = x < 0 || y < 0 || x >= size || y >= size;
        for (const std::array<int32_t, 3>& c : changes) {
            seen = seen || (c[0] == x && c[1] == y);
        }
        if (seen || board[static_cast<std::size_t>(x + y * size)] != 0) {
            continue;
        }
        changes.push_back({x, y, 1 + static_cast<int32_t>(changes.size() % 2)});
    }
    return changes;
}

// On a large board the snapshot keeps views well past the cells near the
// stones: every stone of a leaf, up to three candidate steps past the root
// move, lies in its safe box, and the walk from the views finds what the
// walk along the board finds.
TEST(ChangeWalk, DeepStonesOfALargeBoardAreWalkedFromTheViews) {
    int64_t compared = 0;
    for (uint32_t n = 0; n < 300; ++n) {
        std::mt19937 rng(n * 2654435761u + 7u);
        const int32_t size = 40 + pick(rng, 31);
        // A cluster of stones somewhere, the edges included now and then.
        const int32_t edge = 5 + pick(rng, 5);
        const int32_t x0 = pick(rng, size - edge + 1);
        const int32_t y0 = pick(rng, size - edge + 1);
        std::vector<int32_t> board(static_cast<std::size_t>(size * size), 0);
        lanthor::view_box stones{size, -1, size, -1};
        for (int32_t y = y0; y < y0 + edge; ++y) {
            for (int32_t x = x0; x < x0 + edge; ++x) {
                if (pick(rng, 5) < 2) {
                    board[static_cast<std::size_t>(x + y * size)] = 1 + pick(rng, 2);
                    stones = {std::min(stones.x0, x), std::max(stones.x1, x),
                              std::min(stones.y0, y), std::max(stones.y1, y)};
                }
            }
        }
        if (stones.x0 > stones.x1) {
            continue;
        }
        const int32_t player = 1 + pick(rng, 2);
        const int32_t cx = pick(rng, size);
        const int32_t cy = pick(rng, size);
        lanthor_test::evaluation_bench bench(board, size, cx, cy, 9, player);
        if (bench.snap.safe.x0 > bench.snap.safe.x1) {
            continue; // too few candidates for views
        }
        const lanthor::view_box near_box = {
            std::max(stones.x0 - 2, 0), std::min(stones.x1 + 2, size - 1),
            std::max(stones.y0 - 2, 0), std::min(stones.y1 + 2, size - 1)};
        for (int trial = 0; trial < 4; ++trial) {
            const std::vector<std::array<int32_t, 3>> changes =
                path_from_near_cell(rng, near_box, board, size);
            if (changes.size() < 2) {
                continue;
            }
            for (const std::array<int32_t, 3>& c : changes) {
                ASSERT_TRUE(in_safe_box(bench.snap, c)) << describe(size, board, changes);
            }
            const changed_board b = apply_changes(bench, board, size, changes);
            SCOPED_TRACE(describe(size, b.now, changes));
            SCOPED_TRACE(testing::Message() << "player " << player);
            ASSERT_NO_FATAL_FAILURE(expect_walks_agree(bench, b, size, cx, cy, player));
            ++compared;
        }
    }
    EXPECT_GT(compared, 400);
}

// A change's line walks on its own when no other change lies within eight
// cells along it, and turns the other changes' fields in where one does: a
// second change exactly one to ten cells along each of the eight ways from
// the first, now and then a third near them, through boards with runs and
// both players; the two walks agree at every distance, the boundary at
// eight and nine included.
TEST(ChangeWalk, ALineWalksAloneOnlyWhereNoOtherChangeIsWithinReach) {
    int64_t compared = 0;
    for (uint32_t n = 0; n < 60; ++n) {
        std::mt19937 rng(n * 2246822519u + 11u);
        const int32_t size = 23;
        const std::vector<int32_t> board = board_with_runs(rng, size);
        const int32_t player = 1 + static_cast<int32_t>(n % 2);
        lanthor_test::evaluation_bench bench(board, size, 11, 11, 9, player);
        if (bench.snap.safe.x0 > bench.snap.safe.x1) {
            continue;
        }
        for (const step_xy s : line_steps) {
            for (int32_t k = 1; k <= 10; ++k) {
                const int32_t x0 = 11 - (k / 2) * s.dx;
                const int32_t y0 = 11 - (k / 2) * s.dy;
                std::vector<std::array<int32_t, 3>> changes = {
                    {x0, y0, 1 + pick(rng, 2)}, {x0 + k * s.dx, y0 + k * s.dy, pick(rng, 3)}};
                if (pick(rng, 2) == 0) {
                    changes.push_back({x0 + 2 * s.dy + s.dx, y0 + 2 * s.dx - s.dy, 1});
                }
                bool usable = true;
                for (const std::array<int32_t, 3>& c : changes) {
                    usable = usable && in_safe_box(bench.snap, c) &&
                             board[static_cast<std::size_t>(c[0] + c[1] * size)] != c[2];
                }
                if (!usable) {
                    continue;
                }
                const changed_board b = apply_changes(bench, board, size, changes);
                SCOPED_TRACE(describe(size, b.now, changes));
                SCOPED_TRACE(testing::Message() << "player " << player);
                ASSERT_NO_FATAL_FAILURE(expect_walks_agree(bench, b, size, 11, 11, player));
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

} // namespace
