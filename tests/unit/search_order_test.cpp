// Both positions under the one search visit the same nodes in the same
// order: every stone placed (its cell and the depth it is placed at) and
// every leaf scored (its depth and score), one after the other, on the
// benchmark's positions, for both players and both scopes. A position that
// found the same moves by another route (a candidate tried out of order, a
// leaf scored from another line) passes the result checks and fails here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "positions.h"
#include "search/board_position.h"
#include "search/coded_position.h"
#include "search/incremental_search.h"
#include "search/search_tree.h"

namespace {

struct visit {
    int32_t cell;  // host index of the stone placed, or -1 for a leaf
    int32_t depth; // stones on the board below it
    int32_t score; // the leaf's score; 0 for a stone

    bool operator==(const visit&) const = default;
};

// A position that does what `Position` does and writes down every visit.
template <typename Position>
class traced {
public:
    using stone_type = typename Position::stone_type;

    traced(Position& inner, std::vector<visit>& log) : inner_(inner), log_(log) {}

    stone_type stone_for(bool maximizing) const { return inner_.stone_for(maximizing); }
    template <typename Level>
    lanthor::cell_span candidate_span(Level level) const {
        return inner_.candidate_span(level);
    }
    template <typename Level>
    int32_t candidate_from(int32_t from, int32_t last, Level level) const {
        return inner_.candidate_from(from, last, level);
    }
    template <typename Level>
    void place(int32_t cell, stone_type stone, Level level) {
        log_.push_back({inner_.host_index(cell), depth_++, 0});
        inner_.place(cell, stone, level);
    }
    template <typename Level>
    void remove(int32_t cell, Level level) {
        inner_.remove(cell, level);
        --depth_;
    }
    template <typename Level>
    int32_t evaluate(Level level) {
        const int32_t score = inner_.evaluate(level);
        log_.push_back({-1, depth_, score});
        return score;
    }
    int32_t host_index(int32_t cell) const { return inner_.host_index(cell); }
    int64_t evaluations() const { return inner_.evaluations(); }

private:
    Position& inner_;
    std::vector<visit>& log_;
    int32_t depth_ = 0;
};

struct search_call {
    const lanthor::bench::position* pos;
    int32_t scope;
    int32_t player;
};

std::vector<visit> plain_visits(const search_call& call) {
    std::vector<int32_t> board = call.pos->board;
    std::vector<int32_t> ties(board.size());
    std::vector<visit> log;
    lanthor::board_position inner(board.data(), call.pos->size, call.pos->last_x, call.pos->last_y,
                                  call.scope, call.player);
    traced<lanthor::board_position> pos(inner, log);
    lanthor::search_root(pos, ties.data(), nullptr);
    EXPECT_EQ(board, call.pos->board);
    return log;
}

std::vector<visit> incremental_visits(const search_call& call) {
    const int32_t size = call.pos->size;
    std::vector<uint64_t> scratch((lanthor::incremental_scratch_bytes(size, call.player) + 7) / 8);
    std::vector<int32_t> ties(call.pos->board.size());
    std::vector<visit> log;
    lanthor::coded_position inner(call.pos->board.data(), size, call.pos->last_x, call.pos->last_y,
                                  call.scope, call.player, scratch.data());
    traced<lanthor::coded_position> pos(inner, log);
    lanthor::search_root(pos, ties.data(), nullptr);
    return log;
}

// The first visit in which the two logs part, with the line leading to it.
void expect_same_visits(const std::vector<visit>& plain, const std::vector<visit>& fast) {
    std::size_t k = 0;
    while (k < plain.size() && k < fast.size() && plain[k] == fast[k]) {
        ++k;
    }
    if (k == plain.size() && k == fast.size()) {
        return;
    }
    testing::Message line;
    for (std::size_t i = 0; i < k; ++i) {
        if (plain[i].cell >= 0) {
            line << " " << plain[i].cell << "@" << plain[i].depth;
        }
    }
    const auto show = [](const std::vector<visit>& log, std::size_t i) {
        testing::Message m;
        if (i >= log.size()) {
            m << "the end";
        } else if (log[i].cell < 0) {
            m << "a leaf at depth " << log[i].depth << " scoring " << log[i].score;
        } else {
            m << "cell " << log[i].cell << " at depth " << log[i].depth;
        }
        return m;
    };
    ADD_FAILURE() << "the forms part at visit " << k << " of " << plain.size() << ": plain "
                  << show(plain, k) << ", incremental " << show(fast, k)
                  << "\nstones placed so far, cell@depth:" << line;
}

void expect_same_order(const std::vector<lanthor::bench::position>& table, bool include_heavy) {
    for (const lanthor::bench::position& p : table) {
        if (p.heavy && !include_heavy) {
            continue;
        }
        for (int32_t scope : {100, 3}) {
            for (int32_t player : {1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << p.name << " scope " << scope << " player " << player);
                const search_call call{&p, scope, player};
                const std::vector<visit> plain = plain_visits(call);
                ASSERT_FALSE(plain.empty());
                expect_same_visits(plain, incremental_visits(call));
            }
        }
    }
}

TEST(SearchOrder, SameVisitsOnTheFixedPositions) {
    expect_same_order(lanthor::bench::fixed_positions(), true);
}

TEST(SearchOrder, SameVisitsOnTheScalingPositions) {
    expect_same_order(lanthor::bench::scaling_positions(), false);
}

// A node's first candidate is found a block row at a time: the first empty
// cell of five, read as one word. Codes past the fifth cell, walls and other
// values must not count; a row with no empty cell says so.
TEST(CandidateBlock, FirstEmptyCellOfARow) {
    using lanthor::code_empty;
    using lanthor::code_first;
    using lanthor::code_other;
    using lanthor::code_second;
    using lanthor::code_wall;
    struct row_case {
        std::array<uint8_t, 8> cells;
        int32_t first_empty;
    };
    constexpr uint8_t e = code_empty;
    for (const row_case& r : {
             row_case{{e, e, e, e, e, e, e, e}, 0},
             row_case{{code_first, e, e, e, e, e, e, e}, 1},
             row_case{{code_wall, code_wall, code_second, code_other, e, e, e, e}, 4},
             row_case{{code_first, code_second, e, code_first, e, e, e, e}, 2},
             row_case{{code_wall, code_wall, code_wall, code_wall, code_wall, e, e, e}, 5},
             row_case{{code_first, code_first, code_second, code_other, code_wall, e, e, e}, 5},
             row_case{{code_other, code_other, code_other, code_other, code_other, code_other,
                       code_other, code_other},
                      5},
         }) {
        EXPECT_EQ(lanthor::first_empty_of_block_row(r.cells.data()), r.first_empty);
    }
}

} // namespace
