// The brain's time guard in process: the budget, the measured cost table and
// its bounds, and the level a move is planned at. Whole games against the
// clock are in CMakeLists.txt (match_driver with turn and match times).
#include <gtest/gtest.h>

#include <vector>

#include "lanthor_f32.h"
#include "lanthor_f32_ops.h"
#include "lanthor_test/board_rows.h"
#include "pbrain/time_guard.h"

namespace {

using namespace lanthor::pbrain;
using lanthor_test::board_from_rows;

constexpr int32_t whole = LANTHOR_WHOLE_SCOPE;
constexpr int32_t narrow = LANTHOR_NARROW_SCOPE;

TEST(time_budget, from_turn_and_match_time) {
    EXPECT_EQ(move_budget_ms(0, std::nullopt), std::nullopt);
    EXPECT_EQ(move_budget_ms(5000, std::nullopt), 5000);
    EXPECT_EQ(move_budget_ms(5000, 20000), 2000);
    EXPECT_EQ(move_budget_ms(0, 20000), 2000);
    EXPECT_EQ(move_budget_ms(1000, 2147483647), 1000);
    EXPECT_EQ(move_budget_ms(1000, -5), 0);
    // The reserve: a tenth of the turn and one millisecond.
    EXPECT_DOUBLE_EQ(engine_budget_ns(5), 3.5e6);
    EXPECT_DOUBLE_EQ(engine_budget_ns(1000), 899e6);
    EXPECT_DOUBLE_EQ(engine_budget_ns(1), 0.0);
}

TEST(time_costs, a_measured_edge_rises_at_once_and_falls_by_a_quarter) {
    cost_table costs;
    EXPECT_EQ(costs.per_candidate_ns(15, whole), std::nullopt);
    const auto ns = [&](int32_t edge, int32_t scope) {
        return costs.per_candidate_ns(edge, scope).value().ns;
    };
    costs.record(15, whole, 9, 1000.0); // ten parts: the candidates and the scan
    EXPECT_DOUBLE_EQ(ns(15, whole), 100.0);
    costs.record(15, whole, 9, 3000.0);
    EXPECT_DOUBLE_EQ(ns(15, whole), 300.0);
    costs.record(15, whole, 9, 1000.0);
    EXPECT_DOUBLE_EQ(ns(15, whole), 250.0);
    costs.record(15, whole, 0, 1e9); // an empty board measures nothing
    EXPECT_DOUBLE_EQ(ns(15, whole), 250.0);
    EXPECT_TRUE(costs.per_candidate_ns(15, whole)->measured);
    EXPECT_DOUBLE_EQ(*costs.predict_ns(15, whole, 3), 1000.0);
    // Any scope above the narrow one is the whole-board scope.
    EXPECT_DOUBLE_EQ(ns(15, narrow + 1), 250.0);
}

TEST(time_costs, unmeasured_levels_take_the_tightest_bound_and_a_premium) {
    cost_table costs;
    costs.record(20, whole, 9, 4000.0);  // 400 ns a candidate on 20 x 20
    costs.record(10, whole, 9, 3000.0);  // 300 on 10 x 10
    costs.record(30, narrow, 9, 1000.0); // 100 at the narrow scope on 30 x 30
    struct query {
        int32_t edge;
        int32_t scope;
        double ns;
    };
    for (const query& q : std::vector<query>{
             {15, whole, 400.0},  // at most what the bigger board cost; 300 * 2.25 is looser
             {40, whole, 1600.0}, // 400 * (40/20)^2, tighter than 300 * 16
             {5, whole, 300.0},
             {20, narrow, 100.0},  // a part of the narrow 30 x 30, tighter than the wide 20 x 20
             {60, narrow, 3600.0}, // no narrow bound upwards: 400 * 9 from the wide 20 x 20
         }) {
        const auto got = costs.per_candidate_ns(q.edge, q.scope);
        ASSERT_TRUE(got) << q.edge << " " << q.scope;
        EXPECT_DOUBLE_EQ(got->ns, q.ns) << q.edge << " " << q.scope;
        EXPECT_FALSE(got->measured);
    }
    EXPECT_DOUBLE_EQ(*costs.predict_ns(40, whole, 9), 1600.0 * 10 * unmeasured_premium);
    // The narrow scope says nothing about the whole-board one.
    cost_table narrow_only;
    narrow_only.record(20, narrow, 9, 500.0);
    EXPECT_EQ(narrow_only.per_candidate_ns(20, whole), std::nullopt);
    EXPECT_EQ(narrow_only.per_candidate_ns(21, narrow), std::nullopt);
    EXPECT_DOUBLE_EQ(narrow_only.per_candidate_ns(19, narrow)->ns, 50.0);
}

TEST(time_levels, best_first_down_to_the_smallest_narrow_window) {
    const auto edges_and_scopes = [](int32_t size, int32_t scope) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const engine_area& area : levels_for(size, scope)) {
            out.emplace_back(area.edge, area.scope);
        }
        return out;
    };
    using levels = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(
        edges_and_scopes(15, whole),
        (levels{{15, whole}, {15, narrow}, {12, whole}, {9, whole}, {12, narrow}, {9, narrow}}));
    EXPECT_EQ(edges_and_scopes(15, 3), (levels{{15, 3}, {12, 3}, {9, 3}}));
    EXPECT_EQ(edges_and_scopes(9, whole), (levels{{9, whole}, {9, narrow}}));
    EXPECT_EQ(window_edges(100), (std::vector<int32_t>{80, 64, 51, 40, 32, 25, 20, 16, 12, 9}));
    EXPECT_EQ(window_edges(22), (std::vector<int32_t>{17, 13, 10, 9}));
    EXPECT_EQ(window_edges(10), std::vector<int32_t>{9});
}

TEST(time_candidates, squares_count_what_the_engine_counts) {
    auto board = board_from_rows(12, {"............", "............", "............",
                                      "...X........", "....O.......", "............",
                                      "............", "............", "..........X."});
    const candidate_map map(board.data(), 12);
    int32_t size = 12;
    const auto engine_count = [&](int32_t x0, int32_t y0, int32_t edge) {
        int32_t count = 0;
        for (int32_t y = y0; y < y0 + edge; ++y) {
            for (int32_t x = x0; x < x0 + edge; ++x) {
                int32_t i = x + y * size;
                count += board.cells[static_cast<std::size_t>(i)] == 0 &&
                                 __lanthor_ai_MOD_is_candidate(board.data(), &size, &i) != 0
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(map.total(), engine_count(0, 0, 12));
    for (const auto& [x0, y0, edge] : std::vector<std::array<int32_t, 3>>{
             {0, 0, 5}, {2, 2, 5}, {3, 3, 9}, {7, 3, 5}, {0, 0, 1}, {11, 11, 1}}) {
        EXPECT_EQ(map.in_square(x0, y0, edge), engine_count(x0, y0, edge))
            << x0 << "," << y0 << " edge " << edge;
    }
    ASSERT_TRUE(map.nearest({10, narrow}));
    // One step away, and the first such cell in index order: two rows above
    // the stone at 10,8.
    EXPECT_EQ(map.nearest({10, narrow})->x, 9);
    EXPECT_EQ(map.nearest({10, narrow})->y, 6);
    const auto empty = board_from_rows(9, {});
    EXPECT_FALSE(candidate_map(empty.data(), 9).nearest({4, 4}));
}

// A 40 x 40 board with a cluster of stones, and a cost known for every level.
class time_plan : public testing::Test {
protected:
    time_plan() : board(board_from_rows(40, {})), map_holder() {
        for (const auto& [x, y, v] : std::vector<std::array<int32_t, 3>>{
                 {20, 20, 1}, {21, 21, 2}, {19, 21, 1}, {22, 19, 2}, {30, 30, 1}}) {
            board.at(x, y) = v;
        }
        map_holder.emplace(board.data(), 40);
        for (const engine_area& area : levels_for(40, whole)) {
            // Dearer with the area, the narrow scope at two thirds.
            const double ns = area.edge * area.edge * (area.scope == whole ? 3.0 : 2.0);
            costs.record(area.edge, area.scope, 99, ns * 100);
        }
    }

    const candidate_map& map() const { return *map_holder; }
    move_plan plan(std::optional<double> budget, std::size_t first = 0) const {
        return plan_move(map(), 40, {20, 20}, whole, costs, budget, first);
    }
    // The budget at which the level just fits.
    double fitting(int32_t edge, int32_t scope) const {
        const std::size_t level = [&] {
            const auto levels = levels_for(40, whole);
            for (std::size_t i = 0; i < levels.size(); ++i) {
                if (levels[i].edge == edge && levels[i].scope == scope) {
                    return i;
                }
            }
            return levels.size();
        }();
        const move_plan p = plan_move(map(), 40, {20, 20}, whole, costs, std::nullopt, level);
        return *costs.predict_ns(edge, scope, p.candidates) * prediction_margin;
    }

    lanthor_test::test_board board;
    std::optional<candidate_map> map_holder;
    cost_table costs;
};

TEST_F(time_plan, the_first_level_that_fits) {
    struct row {
        std::optional<double> budget;
        int32_t edge;
        int32_t scope;
        bool fits;
    };
    const std::vector<row> rows{
        {std::nullopt, 40, whole, true},
        {fitting(40, whole), 40, whole, true},
        {fitting(40, whole) * 0.99, 40, narrow, true},
        {fitting(40, narrow) * 0.99, 32, whole, true},
        {fitting(20, whole), 20, whole, true},
        {fitting(20, whole) * 0.99, 16, whole, true},
        {fitting(9, whole) * 0.99, 9, narrow, true},
        {0.0, 9, narrow, false},
    };
    for (const row& r : rows) {
        const move_plan p = plan(r.budget);
        EXPECT_EQ(p.area.edge, r.edge) << (r.budget ? *r.budget : -1);
        EXPECT_EQ(p.area.scope, r.scope) << (r.budget ? *r.budget : -1);
        EXPECT_EQ(p.fits, r.fits) << (r.budget ? *r.budget : -1);
    }
}

TEST_F(time_plan, windows_stay_on_the_board_and_count_their_own_candidates) {
    const move_plan p = plan_move(map(), 40, {38, 1}, whole, costs, 0.0);
    EXPECT_EQ(p.area.edge, 9);
    EXPECT_EQ(p.area.x0, 31);
    EXPECT_EQ(p.area.y0, 0);
    EXPECT_EQ(p.candidates, map().in_square(31, 0, 9));
    const move_plan centred = plan(fitting(20, whole));
    EXPECT_EQ(centred.area.x0, 10);
    EXPECT_EQ(centred.area.y0, 10);
}

TEST_F(time_plan, a_later_plan_never_starts_above_an_earlier_one) {
    const move_plan first = plan(fitting(20, whole));
    const move_plan again = plan(1e18, first.level);
    EXPECT_EQ(again.area.edge, 20);
    EXPECT_EQ(again.area.scope, whole);
}

} // namespace
