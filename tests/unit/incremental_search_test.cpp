// The move choice by difference against the plain engine: line readings on
// the coded board against the point evaluation, leaves scored from a
// snapshot against the board evaluation, and whole move choices against the
// plain form, on random boards (stray cell values included) and on clusters
// of stones on large boards, where the evaluation's running total goes far
// past the range in which single precision is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"
#include "analysis/exact_fold.h"
#include "analysis/line_pack.h"
#include "analysis/line_views.h"
#include "analysis/one_change.h"
#include "analysis/point_eval.h"
#include "board/coded_board.h"
#include "evaluation_bench.h"
#include "lanthor_test/board_rows.h"
#include "oracle.h"
#include "search/incremental_search.h"
#include "search/move_selection.h"

namespace {

struct random_position {
    int32_t size;
    std::vector<int32_t> cells;
};

random_position make_board(uint32_t stream, int n, int32_t min_size, int32_t max_size,
                           double max_density) {
    std::mt19937 rng(stream * 100003u + static_cast<uint32_t>(n));
    const int32_t size =
        min_size + static_cast<int32_t>(rng() % static_cast<uint32_t>(max_size - min_size + 1));
    const double density = std::uniform_real_distribution<double>(0.0, max_density)(rng);
    const double stray = (rng() % 4 == 0) ? 0.05 : 0.0;
    return {size, oracle::random_board(rng, size, density, stray)};
}

// `stones` stones of both players on random cells of the box of `width` x
// `height` cells from (left, top), as in a game played in one part of a big
// board.
random_position make_cluster(std::mt19937& rng, int32_t size, int32_t stones, int32_t left,
                             int32_t top, int32_t width, int32_t height) {
    random_position p{size, std::vector<int32_t>(static_cast<std::size_t>(size * size), 0)};
    for (int32_t placed = 0; placed < stones;) {
        const int32_t x = left + static_cast<int32_t>(rng() % static_cast<uint32_t>(width));
        const int32_t y = top + static_cast<int32_t>(rng() % static_cast<uint32_t>(height));
        int32_t& cell = p.cells[static_cast<std::size_t>(x + y * size)];
        if (cell == 0) {
            cell = 1 + placed % 2;
            ++placed;
        }
    }
    return p;
}

// A cluster of width x width cells at a board's edge, its centre or
// anywhere, with 1 to `most` stones, and where it lies.
struct spotted_cluster {
    random_position p;
    int32_t left;
    int32_t top;
};

spotted_cluster cluster_at_a_spot(std::mt19937& rng, int32_t size, int32_t width, int32_t most) {
    const int32_t spots[] = {0, size - width, (size - width) / 2,
                             static_cast<int32_t>(rng() % static_cast<uint32_t>(size - width + 1))};
    const int32_t left = spots[rng() % 4];
    const int32_t top = spots[rng() % 4];
    const int32_t stones = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(most));
    return {make_cluster(rng, size, stones, left, top, width, width), left, top};
}

std::string describe(const random_position& p) {
    lanthor_test::test_board b{p.size, p.cells};
    return lanthor_test::to_text(b);
}

// The window as the board evaluation reads it, written plainly: every cell
// for a wide scope, else the cells whose row and column lie within one of
// the centre under 32-bit wrapping, where a distance of 2^31 stays -2^31.
bool plainly_in_window(int32_t c, int32_t r, int32_t x, int32_t y, int32_t scope) {
    const auto near_line = [](int32_t a, int32_t b) {
        const auto d = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
        return d == INT32_MIN || (d >= -1 && d <= 1);
    };
    return scope > 5 || (near_line(c, x) && near_line(r, y));
}

// The frame of a move choice: its window in index order, every other coded
// cell (the wall included) outside it, the centre bonus of each window cell,
// the two codes. Window centres off the board and 2^31 away from a line too.
TEST(EvalFrame, HoldsTheWindowTheBoardEvaluationReads) {
    struct frame_case {
        int32_t size;
        int32_t x;
        int32_t y;
        int32_t scope;
        int32_t player;
    };
    constexpr int32_t far = INT32_MIN; // 2^31 away from line 0
    for (const frame_case& f :
         {frame_case{15, 7, 7, 9, 1}, frame_case{15, 7, 7, 3, 2}, frame_case{15, 0, 14, 5, 1},
          frame_case{15, -1, 15, 3, 2}, frame_case{15, -2, 7, 3, 1}, frame_case{1, 0, 0, 3, 2},
          frame_case{2, 5, 5, 100, 1}, frame_case{20, far, 3, 3, 1},
          frame_case{20, far + 1, far, -7, 2}, frame_case{1024, 512, 1023, 6, 1}}) {
        SCOPED_TRACE(testing::Message() << "size " << f.size << " window (" << f.x << ", " << f.y
                                        << ") scope " << f.scope << " player " << f.player);
        const lanthor::coded_layout layout = lanthor::make_layout(f.size);
        const auto cells = static_cast<std::size_t>(layout.cells);
        std::vector<int32_t> window_cells(static_cast<std::size_t>(f.size * f.size), -2);
        std::vector<int32_t> window_place(cells, -2);
        std::vector<int32_t> bonus(cells, 0);
        const lanthor::eval_frame frame =
            lanthor::make_eval_frame(layout, f.x, f.y, f.scope, f.player,
                                     {window_cells.data(), window_place.data(), bonus.data()});
        EXPECT_EQ(frame.player, f.player);
        EXPECT_EQ(frame.opponent, 3 - f.player);
        EXPECT_EQ(frame.window_cells, window_cells.data());
        std::vector<int32_t> expected;
        for (int32_t r = 0; r < f.size; ++r) {
            for (int32_t c = 0; c < f.size; ++c) {
                if (plainly_in_window(c, r, f.x, f.y, f.scope)) {
                    expected.push_back(layout.at(c, r));
                    ASSERT_EQ(bonus[static_cast<std::size_t>(layout.at(c, r))],
                              lanthor::centre_bonus(f.size, c, r))
                        << "(" << c << ", " << r << ")";
                }
            }
        }
        ASSERT_EQ(
            std::vector<int32_t>(window_cells.begin(), window_cells.begin() + frame.window_size),
            expected);
        int32_t outside = 0;
        for (int32_t cell = 0; cell < layout.cells; ++cell) {
            const int32_t place = window_place[static_cast<std::size_t>(cell)];
            if (place < 0) {
                ASSERT_EQ(place, -1) << "cell " << cell;
                ++outside;
            } else {
                ASSERT_EQ(window_cells[static_cast<std::size_t>(place)], cell);
            }
        }
        EXPECT_EQ(outside, layout.cells - frame.window_size);
    }
}

// A whole-board frame kept over a box: every board cell of the box (clipped
// to the board) has its place and centre bonus, at the coded limit too where
// the bonus runs past 2^31, and the window's first and last cells are there
// for its span. A narrow window ignores the box, and so does a board small
// enough to be read as a list of cells.
TEST(EvalFrame, KeptOverABoxHoldsEveryCellOfIt) {
    struct box_case {
        int32_t size;
        lanthor::view_box box;
        lanthor::view_box kept;
    };
    for (const box_case& b :
         {box_case{15, {3, 9, 2, 4}, {3, 9, 2, 4}}, box_case{15, {-5, 20, -1, 30}, {0, 14, 0, 14}},
          box_case{16, {14, 40, -9, 0}, {14, 15, 0, 0}},
          box_case{15, {20, 30, 2, 4}, {0, -1, 0, -1}}, box_case{15, {4, 3, 2, 4}, {0, -1, 0, -1}},
          box_case{1024, {1000, 1030, 500, 530}, {1000, 1023, 500, 530}},
          box_case{1023, {-3, 5, 1018, 1030}, {0, 5, 1018, 1022}},
          box_case{4, {1, 2, 1, 2}, {0, 3, 0, 3}}}) {
        SCOPED_TRACE(testing::Message() << "size " << b.size << " box " << b.box.x0 << ".."
                                        << b.box.x1 << " x " << b.box.y0 << ".." << b.box.y1);
        const lanthor::coded_layout layout = lanthor::make_layout(b.size);
        const auto cells = static_cast<std::size_t>(layout.cells);
        std::vector<int32_t> window_cells(static_cast<std::size_t>(b.size * b.size), -2);
        std::vector<int32_t> window_place(cells, -2);
        std::vector<int32_t> bonus(cells, 0);
        const lanthor::frame_arrays arrays{window_cells.data(), window_place.data(), bonus.data()};
        const lanthor::eval_frame frame =
            lanthor::make_eval_frame(layout, 0, 0, 9, 2, arrays, b.box);
        EXPECT_EQ(frame.window_size, b.size * b.size);
        EXPECT_EQ(std::make_tuple(frame.kept.x0, frame.kept.x1, frame.kept.y0, frame.kept.y1),
                  std::make_tuple(b.kept.x0, b.kept.x1, b.kept.y0, b.kept.y1));
        EXPECT_EQ(window_cells.front(), layout.at(0, 0));
        EXPECT_EQ(window_cells.back(), layout.at(b.size - 1, b.size - 1));
        for (int32_t y = b.kept.y0; y <= b.kept.y1; ++y) {
            for (int32_t x = b.kept.x0; x <= b.kept.x1; ++x) {
                const auto cell = static_cast<std::size_t>(layout.at(x, y));
                ASSERT_EQ(window_place[cell], x + y * b.size) << "(" << x << ", " << y << ")";
                ASSERT_EQ(bonus[cell], lanthor::centre_bonus(b.size, x, y))
                    << "(" << x << ", " << y << ")";
            }
        }
        // A narrow window: its own cells hold their places wherever they
        // lie, every other cell of the kept box and of the four columns
        // either side of it (into the wall at an edge) -1.
        const lanthor::eval_frame narrow =
            lanthor::make_eval_frame(layout, 5, 5, 3, 1, arrays, b.box);
        EXPECT_EQ(std::make_tuple(narrow.kept.x0, narrow.kept.x1, narrow.kept.y0, narrow.kept.y1),
                  std::make_tuple(b.kept.x0, b.kept.x1, b.kept.y0, b.kept.y1));
        const auto window_end = window_cells.begin() + narrow.window_size;
        for (int32_t k = 0; k < narrow.window_size; ++k) {
            ASSERT_EQ(
                window_place[static_cast<std::size_t>(window_cells[static_cast<std::size_t>(k)])],
                k);
        }
        for (int32_t y = b.kept.y0; y <= b.kept.y1; ++y) {
            for (int32_t x = b.kept.x0 - lanthor::wall_width; x <= b.kept.x1 + lanthor::wall_width;
                 ++x) {
                const int32_t cell = layout.at(x, y);
                if (std::find(window_cells.begin(), window_end, cell) == window_end) {
                    ASSERT_EQ(window_place[static_cast<std::size_t>(cell)], -1)
                        << "(" << x << ", " << y << ")";
                }
            }
        }
    }
}

TEST(LineReadings, MatchThePointEvaluation) {
    for (int n = 0; n < 2000; ++n) {
        const random_position p = make_board(11, n, 1, 14, 1.0);
        SCOPED_TRACE(describe(p));
        const lanthor::coded_layout layout = lanthor::make_layout(p.size);
        std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells));
        lanthor::encode_board(p.cells.data(), layout, coded.data());
        for (int32_t y = 0; y < p.size; ++y) {
            for (int32_t x = 0; x < p.size; ++x) {
                for (uint8_t player : {lanthor::code_first, lanthor::code_second}) {
                    const lanthor::line_pack pack =
                        lanthor::read_lines(coded.data(), layout.at(x, y), layout, player);
                    ASSERT_EQ(
                        lanthor::point_score(pack, player, lanthor::centre_bonus(p.size, x, y)),
                        lanthor::evaluate_point(p.cells.data(), p.size, x, y, player))
                        << "(" << x << ", " << y << ") player " << int{player};
                }
            }
        }
    }
}

// The reading of a line as the point rules take it, from the slow model's
// line scan: the rule that scores the line, its threes and its fours.
lanthor::line_byte plain_reading(const std::vector<int32_t>& board, int32_t size, int32_t x,
                                 int32_t y, int32_t dx, int32_t dy, int32_t player) {
    const oracle::board_view b{board.data(), size};
    const oracle::line_info info = oracle::get_line_info(b, x, y, dx, dy, player);
    const bool room = oracle::get_line_five(b, x, y, dx, dy, player) != 0;
    lanthor::line_byte cls = lanthor::line_class_nothing;
    if (info.count == 5) {
        cls = lanthor::line_class_five;
    } else if (info.count > 5) {
        cls = lanthor::line_class_overline;
    } else if (info.count == 4 && info.open_ends > 0) {
        cls = lanthor::line_class_5000;
    } else if (info.fours == 1 || (info.count == 3 && info.open_ends == 2)) {
        cls = lanthor::line_class_500;
    } else if (info.threes == 1 || (info.count == 2 && room && info.open_ends == 2)) {
        cls = lanthor::line_class_50;
    } else if (info.count == 2 && room && info.open_ends == 1) {
        cls = lanthor::line_class_10;
    }
    return static_cast<lanthor::line_byte>(cls | info.threes << lanthor::line_threes_shift |
                                           info.fours << lanthor::line_fours_shift);
}

// The scan that reads the lines the table leaves open, against the slow
// model's line scan, for every cell, line and player of random boards
// crossed by long runs of one side's stones (one cell of a run left empty
// now and then), stray values among them: runs and gap runs of every length
// past four cells, against the edges too.
TEST(LineReadings, ScanMatchesThePlainLineScan) {
    std::mt19937 rng(5);
    constexpr std::array<std::array<int32_t, 2>, 4> steps = {{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
    for (int n = 0; n < 600; ++n) {
        const auto size = static_cast<int32_t>(1 + rng() % 16);
        std::vector<int32_t> board = oracle::random_board(
            rng, size, std::uniform_real_distribution<double>(0.0, 0.5)(rng), 0.03);
        for (int runs = 0; runs < 4; ++runs) {
            const std::array<int32_t, 2>& s = steps[rng() % 4];
            const int32_t sign = rng() % 2 == 0 ? 1 : -1;
            const auto value = static_cast<int32_t>(1 + rng() % 2);
            const auto length = static_cast<int32_t>(3 + rng() % 8);
            const auto gap = static_cast<int32_t>(rng() % static_cast<uint32_t>(2 * length));
            auto x = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
            auto y = static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
            for (int32_t k = 0; k < length && x >= 0 && y >= 0 && x < size && y < size; ++k) {
                board[static_cast<std::size_t>(x + y * size)] = k == gap ? 0 : value;
                x += sign * s[0];
                y += sign * s[1];
            }
        }
        const lanthor::coded_layout layout = lanthor::make_layout(size);
        std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells));
        lanthor::encode_board(board.data(), layout, coded.data());
        const std::array<int32_t, 4> coded_steps = layout.steps();
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                for (std::size_t d = 0; d < steps.size(); ++d) {
                    for (uint8_t player : {lanthor::code_first, lanthor::code_second}) {
                        ASSERT_EQ(
                            lanthor::scan_line(coded.data(), layout.at(x, y), coded_steps[d],
                                               player),
                            plain_reading(board, size, x, y, steps[d][0], steps[d][1], player))
                            << describe({size, board}) << "(" << x << ", " << y << ") direction "
                            << d << " player " << int{player};
                    }
                }
            }
        }
    }
}

// Every view of the table against a scan of a line holding it, with the
// cells beyond the view drawn at random: a decided view must not depend on
// them. A blocking cell is the opponent's stone or the wall, both tried.
// Beyond the view the player's stones often go on for a few cells, so that
// runs and gap runs reaching past the view end at every length.
TEST(LineReadings, TableMatchesTheScanForEveryView) {
    std::mt19937 rng(99);
    constexpr int32_t centre = 10;
    int decided = 0;
    for (uint32_t view = 0; view < 65536; ++view) {
        for (uint8_t player : {lanthor::code_first, lanthor::code_second}) {
            const auto opponent = static_cast<uint8_t>(3 - player);
            for (int fill = 0; fill < 3; ++fill) {
                std::array<uint8_t, 2 * centre + 1> line{};
                for (uint8_t& code : line) {
                    code = static_cast<uint8_t>(rng() % 4); // anything but the wall
                }
                line.front() = lanthor::code_wall;
                line.back() = lanthor::code_wall;
                if (fill > 0) {
                    for (int32_t way : {1, -1}) {
                        const auto stones = static_cast<int32_t>(rng() % 6);
                        for (int32_t k = 5; k < 5 + stones; ++k) {
                            line[static_cast<std::size_t>(centre + way * k)] = player;
                        }
                    }
                }
                for (int32_t i = 0; i < 4; ++i) {
                    for (int32_t side = 0; side < 2; ++side) {
                        const uint32_t state = (view >> (8 * side + 2 * i)) & 3U;
                        const uint8_t blocker = (rng() % 2 == 0) ? opponent : lanthor::code_wall;
                        const uint8_t code = state == 0   ? lanthor::code_empty
                                             : state == 1 ? player
                                             : state == 2 ? blocker
                                                          : lanthor::code_other;
                        line[static_cast<std::size_t>(centre + (side == 0 ? 1 : -1) * (i + 1))] =
                            code;
                    }
                }
                const lanthor::line_byte table = lanthor::line_readings[view];
                if (table == lanthor::line_undecided) {
                    continue;
                }
                ++decided;
                ASSERT_EQ(table, lanthor::scan_line(line.data(), centre, 1, player))
                    << "view " << std::hex << view << " player " << int{player};
            }
        }
    }
    // Most views are decided; the rest are scanned.
    EXPECT_GT(decided, 3 * 65536);
}

// Codes `board` (size x size cells) and checks every cell's code, the wall
// around it, and (above small_board) the tight box of its stones and their
// number.
void expect_coded_board_matches(std::span<const int32_t> board, int32_t size) {
    const lanthor::coded_layout layout = lanthor::make_layout(size);
    std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells), 0xee);
    const lanthor::stone_box box = lanthor::encode_board(board.data(), layout, coded.data());
    lanthor::stone_box tight{size, -1, size, -1, 0};
    for (int32_t y = -lanthor::wall_width; y < size + lanthor::wall_width; ++y) {
        for (int32_t x = -lanthor::wall_width; x < size + lanthor::wall_width; ++x) {
            const bool on_board = x >= 0 && x < size && y >= 0 && y < size;
            const int32_t value = on_board ? board[static_cast<std::size_t>(x + y * size)] : 0;
            ASSERT_EQ(coded[static_cast<std::size_t>(layout.at(x, y))],
                      on_board ? lanthor::code_of(value) : lanthor::code_wall)
                << "size " << size << " cell (" << x << ", " << y << ")";
            if (value != 0) {
                tight = {std::min(tight.x0, x), std::max(tight.x1, x), std::min(tight.y0, y),
                         std::max(tight.y1, y), tight.stones + 1};
            }
        }
    }
    if (size > lanthor::small_board) {
        EXPECT_EQ(std::tie(box.x0, box.x1, box.y0, box.y1, box.stones),
                  std::tie(tight.x0, tight.x1, tight.y0, tight.y1, tight.stones))
            << "size " << size;
    } else {
        EXPECT_EQ(std::make_tuple(box.x0, box.x1, box.y0, box.y1),
                  std::make_tuple(0, size - 1, 0, size - 1))
            << "size " << size;
    }
}

// The coded board of a host board. The boards' few stones lie anywhere, at
// the ends of rows and of the blocks the host's board is read in among
// them, and some boards are crowded. The host's cells start at every offset
// from the alignment its blocks are read at.
TEST(CodedBoard, HoldsEveryCellTheWallAndTheStonesBox) {
    for (int n = 0; n < 400; ++n) {
        std::mt19937 rng(static_cast<uint32_t>(n) * 17u + 5u);
        const int32_t size = n % 100 == 99 ? 1024 : 1 + static_cast<int32_t>(rng() % 140);
        const auto cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
        constexpr std::size_t offsets = lanthor::host_block_align / sizeof(int32_t);
        std::vector<int32_t> storage(cells + offsets - 1);
        const std::span<int32_t> board(storage.data() + static_cast<std::size_t>(n) % offsets,
                                       cells);
        const int32_t stones = n % 5 == 0 ? size * size / 3 : static_cast<int32_t>(rng() % 4);
        for (int32_t k = 0; k < stones; ++k) {
            const int32_t i = static_cast<int32_t>(rng() % board.size());
            const int32_t at = k % 3 == 0 ? (i / size) * size + (k % 2 == 0 ? 0 : size - 1) : i;
            // Values around each width a wide coding may narrow them to.
            constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
            constexpr int32_t highest = std::numeric_limits<int32_t>::max();
            constexpr std::array<int32_t, 14> values = {
                1, 2, 7, -3, 3, -1, 128, 255, 256, 32767, 32768, 65536, lowest, highest};
            board[static_cast<std::size_t>(at)] = values[rng() % values.size()];
        }
        expect_coded_board_matches(board, size);
    }
}

// One row of a large board holding stones at the given columns (negative:
// from the row's end), the rest empty: a row whose only stone is its first
// or its last cell, stones at both ends, stretches between two stones
// around the length where a stretch is counted as it is coded rather than
// in a loop of its own, lone stones around the row's last run of sixteen
// cells (which ends at the row's end), on rows around the length cleared in
// blocks.
TEST(CodedBoard, CodesEachShapeOfAStoneRow) {
    const std::vector<std::vector<int32_t>> shapes = {
        {0},      {-1},     {0, -1},  {1, -2},       {20},         {20, 35},
        {20, 36}, {20, 37}, {20, 52}, {3, 4, 5, 40}, {-17, -1, 0}, {16, 31, 32, 47},
        {-16},    {-15},    {-18},    {17, -9},
    };
    for (const int32_t size : {33, 40, 63, 64, 65, 100, 1024}) {
        for (const std::vector<int32_t>& shape : shapes) {
            for (const int32_t y : {0, size / 2, size - 1}) {
                std::vector<int32_t> board(static_cast<std::size_t>(size) *
                                           static_cast<std::size_t>(size));
                for (const int32_t column : shape) {
                    const int32_t x = column < 0 ? size + column : column;
                    if (x >= size) {
                        continue; // a shape wider than a short row
                    }
                    const int32_t values[] = {1, 2, -3, 7};
                    board[static_cast<std::size_t>(y * size + x)] =
                        values[static_cast<std::size_t>(x) % 4];
                }
                SCOPED_TRACE("size " + std::to_string(size) + " row " + std::to_string(y) +
                             " first column " + std::to_string(shape[0]));
                expect_coded_board_matches(board, size);
            }
        }
    }
}

// The four line views of a cell as a leaf reads them, line by line: 0 for a
// cell of another value.
uint64_t views_by_line(const std::vector<uint8_t>& coded, const lanthor::coded_layout& layout,
                       uint8_t player, int32_t cell) {
    const uint8_t code = coded[static_cast<std::size_t>(cell)];
    if (code == lanthor::code_other) {
        return 0;
    }
    const uint8_t side = code == player ? player : static_cast<uint8_t>(3 - player);
    uint64_t views = 0;
    const std::array<int32_t, 4> steps = layout.steps();
    for (std::size_t d = 0; d < steps.size(); ++d) {
        views |= uint64_t{lanthor::line_view(coded.data(), cell, steps[d], side)} << (16 * d);
    }
    return views;
}

// The views of a box taken in one pass, against each line read alone: on
// boards of 1 to 1024 cells a side, boxes at every edge and corner, of one
// cell up to the whole board, with the stones looked for anywhere and in
// their box.
TEST(LineViews, AreTheLineViewsOfEachCell) {
    int64_t compared = 0;
    for (int n = 0; n < 300; ++n) {
        std::mt19937 rng(static_cast<uint32_t>(n) * 31u + 11u);
        const int32_t size = n % 50 == 49 ? 1024 : 1 + static_cast<int32_t>(rng() % 70);
        const double density = std::uniform_real_distribution<double>(0.0, 0.8)(rng);
        const std::vector<int32_t> board = oracle::random_board(rng, size, density, 0.05);
        const lanthor::coded_layout layout = lanthor::make_layout(size);
        std::vector<uint8_t> coded(static_cast<std::size_t>(layout.cells));
        lanthor::encode_board(board.data(), layout, coded.data());
        const auto pick = [&](int32_t limit) {
            return static_cast<int32_t>(rng() % static_cast<uint32_t>(limit));
        };
        // Most boxes touch an edge; a large board's stay small.
        const int32_t span = std::min(size, 90);
        const int32_t x0 = rng() % 3 == 0 ? 0 : pick(size);
        const int32_t y0 = rng() % 3 == 0 ? 0 : pick(size);
        const int32_t x1 = rng() % 3 == 0 ? std::min(size - 1, x0 + span - 1)
                                          : std::min(size - 1, x0 + pick(span));
        const int32_t y1 = rng() % 3 == 0 ? std::min(size - 1, y0 + span - 1)
                                          : std::min(size - 1, y0 + pick(span));
        const auto player = static_cast<uint8_t>(1 + rng() % 2);
        // The tight box of the stones, as a caller may know it.
        lanthor::view_box stones{size, -1, size, -1};
        for (int32_t i = 0; i < size * size; ++i) {
            if (board[static_cast<std::size_t>(i)] != 0) {
                stones = {std::min(stones.x0, i % size), std::max(stones.x1, i % size),
                          std::min(stones.y0, i / size), std::max(stones.y1, i / size)};
            }
        }
        const std::pair<const char*, lanthor::view_box> ways[] = {
            {"stones anywhere", lanthor::every_cell}, {"stones in their box", stones}};
        for (const auto& [way, stones_box] : ways) {
            std::vector<uint64_t> views(coded.size(), ~uint64_t{0});
            lanthor::fill_line_views(coded.data(), layout, player, {x0, x1, y0, y1}, views.data(),
                                     stones_box);
            for (int32_t y = y0; y <= y1; ++y) {
                for (int32_t x = x0; x <= x1; ++x) {
                    const int32_t cell = layout.at(x, y);
                    ASSERT_EQ(views[static_cast<std::size_t>(cell)],
                              views_by_line(coded, layout, player, cell))
                        << way << ": size " << size << " box [" << x0 << ", " << x1 << "] x [" << y0
                        << ", " << y1 << "] cell (" << x << ", " << y << ") player " << int{player};
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// A snapshot of one board, and boards that differ from it in up to five
// cells (stones added, taken away or changed), scored from it.
TEST(SnapshotDifference, MatchesTheBoardEvaluation) {
    int compared = 0;
    for (int n = 0; n < 1500; ++n) {
        random_position p = make_board(12, n, 1, 20, 0.8);
        std::mt19937 rng(static_cast<uint32_t>(n) * 7u + 3u);
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t scope = (rng() % 3 == 0) ? 3 : 9;
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 2)) - 1;
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 2)) - 1;
        lanthor_test::evaluation_bench bench(p.cells, p.size, x, y, scope, player);
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<int32_t> board = p.cells;
            std::vector<lanthor::cell_change> changes;
            const int count = 1 + static_cast<int>(rng() % 5);
            for (int k = 0; k < count; ++k) {
                const int32_t i =
                    static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size * p.size));
                const int32_t cell = bench.layout.at(i % p.size, i / p.size);
                bool seen = false;
                for (const lanthor::cell_change& c : changes) {
                    seen = seen || c.cell == cell;
                }
                const int32_t value = static_cast<int32_t>(rng() % 3);
                if (seen || value == board[static_cast<std::size_t>(i)]) {
                    continue;
                }
                changes.push_back({cell, bench.coded[static_cast<std::size_t>(cell)]});
                board[static_cast<std::size_t>(i)] = value;
            }
            std::vector<uint8_t> coded(bench.coded.size());
            lanthor::encode_board(board.data(), bench.layout, coded.data());
            lanthor::change_scratch scratch = bench.scratch();
            SCOPED_TRACE(describe({p.size, board}));
            SCOPED_TRACE(testing::Message()
                         << "scope " << scope << " player " << player << " window (" << x << ", "
                         << y << "), " << changes.size() << " changes");
            const int32_t expected =
                lanthor::evaluate_board(board.data(), p.size, x, y, scope, player);
            const auto change_count = static_cast<int32_t>(changes.size());
            ASSERT_EQ(lanthor::evaluate_from(coded.data(), bench.frame, bench.snap, changes.data(),
                                             change_count, scratch),
                      expected);
            // The search's leaf entry, which sends the one-stone leaf it can
            // to the walk without evaluate_from's choice.
            ASSERT_EQ(lanthor::evaluate_leaf(coded.data(), bench.frame, bench.snap, changes.data(),
                                             change_count, scratch),
                      expected);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// Leaves one cell away from the snapshot, on boards whose lines hold runs
// of one side's stones longer than four (broken by one empty cell or not),
// runs against the edge and a stray value: every cell of the board given
// every other value, for both players, against the board evaluation. The
// views are kept on these boards, so the one-stone walk serves every change
// and walks the runs past four itself; on the third board runs meet from
// several lines at once, so the farther cells of different lines interleave.
TEST(SnapshotDifference, OneCellLeavesMatchTheBoardEvaluation) {
    const std::vector<lanthor_test::test_board> boards = {
        lanthor_test::board_from_rows(
            {"XXXX.XX......", ".............", "..OOOOO.O....", "......X......", "X.....X.....O",
             "X.....X....O.", "X.....X...O..", "X.....3..O...", "X........O...", ".....XX.XXX..",
             "..X.........O", "...X........O", "....X.X.....O"}),
        lanthor_test::board_from_rows(
            {"O...........X", ".O.........X.", "..O.......X..", "...O.....X...", "....O...X....",
             ".....O.......", "......O.X....", "...XX.XO.....", "..X.....O....", ".X...OO.OO...",
             "X............", "...........OO", "XXXXX.OOOO..X"}),
        lanthor_test::board_from_rows({"X......X......X", ".X.....X.....X.", "..X....X....X..",
                                       "...X...X...X...", "....X..X..X....", ".....X.X.X.....",
                                       "......X.X......", "OOO.OO...XX.XXX", "......O.O......",
                                       ".....O.O.O.....", "....O..O..O....", "...O.......O...",
                                       "..O....O....O..", ".O.....O.....O.", "O......O......O"}),
    };
    for (const lanthor_test::test_board& drawn : boards) {
        for (int32_t player = 1; player <= 2; ++player) {
            lanthor_test::evaluation_bench bench(drawn.cells, drawn.size, 0, 0, 9, player);
            ASSERT_LE(bench.snap.safe.x0, bench.snap.safe.x1) << "no views kept";
            for (int32_t i = 0; i < drawn.size * drawn.size; ++i) {
                const int32_t cell = bench.layout.at(i % drawn.size, i / drawn.size);
                for (int32_t value = 0; value <= 2; ++value) {
                    std::vector<int32_t> board = drawn.cells;
                    if (board[static_cast<std::size_t>(i)] == value) {
                        continue;
                    }
                    board[static_cast<std::size_t>(i)] = value;
                    const lanthor::cell_change change{cell,
                                                      bench.coded[static_cast<std::size_t>(cell)]};
                    std::vector<uint8_t> coded = bench.coded;
                    coded[static_cast<std::size_t>(cell)] = lanthor::code_of(value);
                    lanthor::change_scratch scratch = bench.scratch();
                    SCOPED_TRACE(testing::Message() << describe({drawn.size, board}) << "player "
                                                    << player << ", cell (" << i % drawn.size
                                                    << ", " << i / drawn.size << ") now " << value);
                    const int32_t expected =
                        lanthor::evaluate_board(board.data(), drawn.size, 0, 0, 9, player);
                    ASSERT_EQ(lanthor::evaluate_from(coded.data(), bench.frame, bench.snap, &change,
                                                     1, scratch),
                              expected);
                    ASSERT_EQ(lanthor::evaluate_leaf(coded.data(), bench.frame, bench.snap, &change,
                                                     1, scratch),
                              expected);
                }
            }
        }
    }
}

// The shifts the fold carries through an own-stone step without replaying
// it: every one of them must give the step's result shifted, at totals on
// both sides of the range where single precision is exact.
TEST(SnapshotDifference, CarriedShiftsLeaveTheOwnStoneStepExact) {
    std::mt19937 rng(7);
    int64_t carried = 0;
    for (int n = 0; n < 20000; ++n) {
        const int32_t magnitude = 1 << (rng() % 27); // up to 2^26
        const int32_t before = static_cast<int32_t>(rng() % static_cast<uint32_t>(magnitude)) *
                               (rng() % 2 == 0 ? 1 : -1);
        const int32_t score = static_cast<int32_t>(rng() % 30001) - 15000;
        int64_t low = -(int64_t{1} << 30);
        int64_t high = int64_t{1} << 30;
        lanthor::narrow_to_exact_shifts(before, score, low, high);
        const int32_t result = lanthor::add_one_and_a_half(before, score);
        for (int trial = 0; trial < 8 && low <= high; ++trial) {
            const int64_t shift =
                trial == 0 ? low
                : trial == 1
                    ? high
                    : low + static_cast<int64_t>(rng() % static_cast<uint64_t>(high - low + 1));
            const auto d = static_cast<int32_t>(shift);
            ASSERT_EQ(lanthor::add_one_and_a_half(before + d, score), result + d)
                << "total " << before << " score " << score << " shift " << d;
            ++carried;
        }
    }
    // Totals of ordinary boards are carried over most shifts.
    int64_t low = -1000;
    int64_t high = 1000;
    lanthor::narrow_to_exact_shifts(1234, 7, low, high); // 1234 + 10.5 > 0
    EXPECT_EQ(low, -1000);
    EXPECT_EQ(high, 1000);
    EXPECT_GT(carried, 0);
}

// Stretches of own-stone steps at totals where every step rounds (2^23 to
// 2^30 either way), with integer steps between them: wherever a shift of
// the first total is said to be carried through the stretch, replaying the
// stretch from the shifted total must end at the end shifted. Scores go up
// to the largest of the board size, shifts are multiples of powers of two
// up to the spacing and beyond.
TEST(SnapshotDifference, ShiftsCarriedPastRoundingLeaveTheFoldExact) {
    std::mt19937 rng(11);
    int carried = 0;
    for (int n = 0; n < 20000; ++n) {
        const int32_t size = std::array<int32_t, 3>{15, 100, 1024}[rng() % 3];
        const int64_t half = size / 2;
        const int64_t largest = 5 * half * half + 0xffff;
        const int32_t stones = 1 + static_cast<int32_t>(rng() % 16);
        std::vector<int32_t> scores(static_cast<std::size_t>(stones));
        std::vector<int32_t> gaps(static_cast<std::size_t>(stones));
        for (int32_t k = 0; k < stones; ++k) {
            scores[static_cast<std::size_t>(k)] = static_cast<int32_t>(
                static_cast<int64_t>(rng() % static_cast<uint32_t>(2 * largest + 1)) - largest);
            gaps[static_cast<std::size_t>(k)] = static_cast<int32_t>(rng() % 200001) - 100000;
        }
        const auto fold = [&](int32_t total, std::vector<int32_t>* befores) {
            for (int32_t k = 0; k < stones; ++k) {
                if (befores != nullptr) {
                    befores->push_back(total);
                }
                total = lanthor::add_one_and_a_half(total, scores[static_cast<std::size_t>(k)]) +
                        gaps[static_cast<std::size_t>(k)];
            }
            return total;
        };
        const int32_t magnitude = 1 << (23 + rng() % 7);
        const int32_t start =
            (magnitude + static_cast<int32_t>(rng() % static_cast<uint32_t>(magnitude))) *
            (rng() % 2 == 0 ? 1 : -1);
        std::vector<int32_t> befores;
        const int32_t end = fold(start, &befores);
        const auto [low, high] = std::minmax_element(befores.begin(), befores.end());
        for (int trial = 0; trial < 4; ++trial) {
            const int32_t unit = 1 << (rng() % 9);
            const int32_t shift = unit * (static_cast<int32_t>(rng() % 201) - 100);
            if (lanthor::carried_past_rounding(shift, *low, *high, lanthor::step_reach(size))) {
                ASSERT_EQ(fold(start + shift, nullptr), end + shift)
                    << "start " << start << " shift " << shift << ", " << stones << " stones";
                ++carried;
            }
        }
    }
    EXPECT_GT(carried, 1000);
}

// A window of `places` cells (each cell its own place) with an own stone or
// an integer step at each place, folded by the snapshot and then from it
// with `stops` changed, against the fold replayed step by step.
struct synthetic_fold {
    int32_t size; // the board edge the point scores are bounded by
    std::vector<int32_t> place_of;
    std::vector<int32_t> scores;
    std::vector<int32_t> steps;
    std::vector<uint32_t> sums;
    std::vector<int32_t> own;
    std::vector<int32_t> own_before;
    std::vector<int32_t> shift_low;
    std::vector<int32_t> shift_high;
    lanthor::eval_frame frame{};
    lanthor::eval_snapshot snap{};

    synthetic_fold(int32_t edge, std::vector<int32_t> own_scores, std::vector<int32_t> step_values,
                   const std::vector<bool>& is_own)
        : size(edge), scores(std::move(own_scores)), steps(std::move(step_values)) {
        const auto places = static_cast<int32_t>(steps.size());
        for (int32_t p = 0; p < places; ++p) {
            place_of.push_back(p);
            if (is_own[static_cast<std::size_t>(p)]) {
                own.push_back(p);
                steps[static_cast<std::size_t>(p)] = 0;
            }
        }
        sums.assign(static_cast<std::size_t>(places) + 1, 0);
        for (int32_t p = 0; p < places; ++p) {
            sums[static_cast<std::size_t>(p) + 1] =
                sums[static_cast<std::size_t>(p)] +
                static_cast<uint32_t>(steps[static_cast<std::size_t>(p)]);
        }
        own_before.resize(own.size());
        shift_low.resize(own.size());
        shift_high.resize(own.size());
        frame.layout = {size, size + 2 * lanthor::wall_width, 0};
        frame.window_place = place_of.data();
        frame.window_size = places;
        snap.scores = scores.data();
        snap.steps = steps.data();
        snap.sums = sums.data();
        snap.own = own.data();
        snap.own_count = static_cast<int32_t>(own.size());
        snap.own_before = own_before.data();
        snap.shift_low = shift_low.data();
        snap.shift_high = shift_high.data();
        lanthor::finish_snapshot(frame, snap);
    }

    // The fold with the stops' steps in place of the snapshot's, one step at
    // a time.
    int32_t replayed(const std::vector<lanthor::touched_cell>& stops) const {
        int32_t total = 0;
        std::size_t s = 0;
        for (int32_t p = 0; p < frame.window_size; ++p) {
            const auto i = static_cast<std::size_t>(p);
            const bool stopped = s < stops.size() && stops[s].cell == p;
            const bool own_now =
                stopped ? stops[s].own != 0 : std::binary_search(own.begin(), own.end(), p);
            const int32_t value = stopped ? stops[s].value : own_now ? scores[i] : steps[i];
            total = own_now ? lanthor::add_one_and_a_half(total, value)
                            : static_cast<int32_t>(static_cast<uint32_t>(total) +
                                                   static_cast<uint32_t>(value));
            s += stopped ? 1 : 0;
        }
        return total;
    }
};

// The fold from a snapshot against the fold replayed in full, with the
// running total led to each edge of single precision's exact range (2^22,
// 2^23, 2^24, either sign) or across zero, and left to wander around it:
// own stones with scores up to the largest of the board size, odd and even,
// and stops that change a step, turn an own stone into an integer step or
// back, or change an own stone's score, one to eight of them anywhere.
TEST(SnapshotDifference, FoldFromStopsMatchesTheStepByStepFold) {
    std::mt19937 rng(23);
    const std::array<int32_t, 4> edges = {0, 1 << 22, 1 << 23, 1 << 24};
    for (int n = 0; n < 4000; ++n) {
        const int32_t size = std::array<int32_t, 3>{15, 100, 1024}[rng() % 3];
        const int32_t largest = static_cast<int32_t>(
            std::min<int64_t>(5 * int64_t{size / 2} * (size / 2) + 0xffff, (1 << 22) - 1));
        const auto score = [&] {
            return static_cast<int32_t>(rng() % (2 * static_cast<uint32_t>(largest) + 1)) - largest;
        };
        const int32_t places = 8 + static_cast<int32_t>(rng() % 120);
        const int32_t wander = 1 << (rng() % 16);
        std::vector<int32_t> scores(static_cast<std::size_t>(places));
        std::vector<int32_t> steps(static_cast<std::size_t>(places));
        std::vector<bool> is_own(static_cast<std::size_t>(places));
        for (int32_t p = 0; p < places; ++p) {
            const auto i = static_cast<std::size_t>(p);
            scores[i] = score();
            steps[i] =
                static_cast<int32_t>(rng() % (2 * static_cast<uint32_t>(wander) + 1)) - wander;
            is_own[i] = p > 0 && rng() % 3 == 0;
        }
        // The first place leads the total to the edge, give or take.
        const int32_t edge = edges[rng() % edges.size()] * (rng() % 2 == 0 ? 1 : -1);
        steps[0] = edge + static_cast<int32_t>(rng() % 2001) - 1000;
        const synthetic_fold fold(size, scores, steps, is_own);
        ASSERT_EQ(fold.snap.total, fold.replayed({}));
        std::vector<int32_t> cells;
        const int32_t count = 1 + static_cast<int32_t>(rng() % 8);
        for (int32_t k = 0; k < count; ++k) {
            cells.push_back(static_cast<int32_t>(rng() % static_cast<uint32_t>(places)));
        }
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        std::vector<lanthor::touched_cell> stops;
        for (const int32_t cell : cells) {
            const bool own = rng() % 2 == 0;
            const int32_t value =
                own ? score()
                    : static_cast<int32_t>(rng() % (2 * static_cast<uint32_t>(wander) + 1)) -
                          wander;
            stops.push_back({cell, 0, value, static_cast<uint8_t>(own ? 1 : 0), 0});
        }
        ASSERT_EQ(lanthor::fold_from(fold.frame, fold.snap, stops.data(),
                                     static_cast<int32_t>(stops.size())),
                  fold.replayed(stops))
            << "size " << size << ", " << places << " places, edge " << edge << ", wander "
            << wander << ", " << stops.size() << " stops, the first at " << stops[0].cell;
    }
}

// Leaves one to four stones from a snapshot of a game in the middle of a big
// board, where the running total passes 2^24 and every own-stone step
// rounds: against the board evaluation, for both players, with stones put
// down, taken away and changed in and around the cluster.
TEST(SnapshotDifference, LeavesOfBigBoardsMatchTheBoardEvaluation) {
    std::mt19937 rng(77);
    int rounding = 0;
    for (int n = 0; n < 16; ++n) {
        const int32_t size = n % 2 == 0 ? 100 : 61;
        const int32_t stones = 30 + static_cast<int32_t>(rng() % 60);
        const int32_t left = size / 2 - 8;
        const random_position p = make_cluster(rng, size, stones, left, left, 16, 16);
        const int32_t player = 1 + (n / 2) % 2;
        lanthor_test::evaluation_bench bench(p.cells, size, 0, 0, 9, player);
        const int32_t total = bench.snap.total;
        rounding += (total <= -(1 << 24) || total >= (1 << 24)) ? 1 : 0;
        for (int trial = 0; trial < 10; ++trial) {
            std::vector<int32_t> board = p.cells;
            std::vector<uint8_t> coded = bench.coded;
            std::vector<lanthor::cell_change> changes;
            const int count = 1 + static_cast<int>(rng() % 4);
            while (static_cast<int>(changes.size()) < count) {
                const int32_t x = left - 4 + static_cast<int32_t>(rng() % 24);
                const int32_t y = left - 4 + static_cast<int32_t>(rng() % 24);
                const auto i = static_cast<std::size_t>(x + y * size);
                const int32_t value = static_cast<int32_t>(rng() % 3);
                const int32_t cell = bench.layout.at(x, y);
                if (value == board[i] || board[i] != p.cells[i]) {
                    continue;
                }
                changes.push_back({cell, bench.coded[static_cast<std::size_t>(cell)]});
                board[i] = value;
                coded[static_cast<std::size_t>(cell)] = lanthor::code_of(value);
            }
            lanthor::change_scratch scratch = bench.scratch();
            ASSERT_EQ(lanthor::evaluate_from(coded.data(), bench.frame, bench.snap, changes.data(),
                                             count, scratch),
                      lanthor::evaluate_board(board.data(), size, 0, 0, 9, player))
                << describe({size, board}) << "player " << player << ", " << count << " changes";
        }
    }
    EXPECT_GT(rounding, 0);
}

// The root score of a snapshot that keeps the cells of a box only, the
// quiet rest of the board added up in closed form by rows: against the board
// evaluation on boards of every edge from past small_board to 200 and a few
// up to the largest, even and odd, a small cluster anywhere (at an edge, a
// corner, the centre), for both players, and a board with no stone.
TEST(SnapshotDifference, KeptBoxRootMatchesTheBoardEvaluation) {
    std::vector<int32_t> sizes;
    for (int32_t size = lanthor::small_board + 1; size <= 200; ++size) {
        sizes.push_back(size);
    }
    for (const int32_t size : {255, 256, 511, 512, 777, 1023, 1024}) {
        sizes.push_back(size);
    }
    std::mt19937 rng(91);
    for (const int32_t size : sizes) {
        const int32_t width = std::min(size, 6);
        const int32_t spots[] = {
            0, size - width, (size - width) / 2,
            static_cast<int32_t>(rng() % static_cast<uint32_t>(size - width + 1))};
        const int32_t left = spots[rng() % 4];
        const int32_t top = spots[rng() % 4];
        const int32_t stones = size % 7 == 0 ? 0 : 1 + static_cast<int32_t>(rng() % 12);
        const random_position p = make_cluster(rng, size, stones, left, top, width, width);
        const int32_t player = 1 + size % 2;
        // The cluster's box widened as the move choice widens the stones'.
        constexpr int32_t reach = 12;
        const lanthor::view_box reached =
            stones == 0 ? lanthor::view_box{0, -1, 0, -1}
                        : lanthor::view_box{left - reach, left + width - 1 + reach, top - reach,
                                            top + width - 1 + reach};
        lanthor_test::evaluation_bench bench(p.cells, size, 0, 0, 9, player, reached);
        lanthor::change_scratch scratch = bench.scratch();
        ASSERT_EQ(lanthor::evaluate_from(bench.coded.data(), bench.frame, bench.snap, nullptr, 0,
                                         scratch),
                  lanthor::evaluate_board(p.cells.data(), size, 0, 0, 9, player))
            << "size " << size << " cluster at (" << left << ", " << top << "), " << stones
            << " stones, player " << player;
    }
}

// The root snapshot of a large board, its quiet entries written by the
// frame's loop over the kept box, against one that writes them itself:
// every entry it keeps, the own stones and the total, on clusters at the
// edges, the corners and the centre of boards of 33 to 200 cells a side
// and a few larger ones, for both players and at the narrow scope too.
TEST(SnapshotDifference, QuietEntriesFromTheFrameAreTheSnapshotsOwn) {
    std::mt19937 rng(57);
    std::vector<int32_t> sizes;
    for (int32_t size = lanthor::small_board + 1; size <= 200; size += 3) {
        sizes.push_back(size);
    }
    for (const int32_t size : {256, 511, 1024}) {
        sizes.push_back(size);
    }
    for (const int32_t size : sizes) {
        const int32_t width = 2 + static_cast<int32_t>(rng() % 8);
        const auto [p, left, top] = cluster_at_a_spot(rng, size, width, width * width / 2);
        constexpr int32_t reach = 12;
        const lanthor::view_box reached{left - reach, left + width - 1 + reach, top - reach,
                                        top + width - 1 + reach};
        const int32_t scope = size % 4 == 0 ? 3 : 9;
        const int32_t player = 1 + size % 2;
        SCOPED_TRACE(testing::Message()
                     << "size " << size << " cluster at (" << left << ", " << top << "), width "
                     << width << ", player " << player << ", scope " << scope);
        const lanthor_test::evaluation_bench own(p.cells, size, 0, 0, scope, player, reached);
        const lanthor_test::evaluation_bench framed(p.cells, size, 0, 0, scope, player, reached,
                                                    true);
        const lanthor::view_box& r = own.snap.reached;
        const bool whole = own.frame.window_size == size * size;
        for (int32_t y = r.y0; whole && y <= r.y1; ++y) {
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                const auto c = static_cast<std::size_t>(own.layout.at(x, y));
                const auto k = static_cast<std::size_t>(y * size + x);
                ASSERT_EQ(framed.packs[c], own.packs[c]) << "(" << x << ", " << y << ")";
                ASSERT_EQ(framed.scores[c], own.scores[c]) << "(" << x << ", " << y << ")";
                ASSERT_EQ(framed.steps[k], own.steps[k]) << "(" << x << ", " << y << ")";
                ASSERT_EQ(framed.sums[k], own.sums[k]) << "(" << x << ", " << y << ")";
                ASSERT_EQ(framed.sums[k + 1], own.sums[k + 1]) << "(" << x << ", " << y << ")";
            }
        }
        ASSERT_EQ(framed.sums.back(), own.sums.back());
        ASSERT_EQ(framed.snap.own_count, own.snap.own_count);
        ASSERT_TRUE(
            std::equal(own.own.begin(), own.own.begin() + own.snap.own_count, framed.own.begin()));
        ASSERT_EQ(framed.snap.total, own.snap.total);
        ASSERT_EQ(framed.snap.total,
                  lanthor::evaluate_board(p.cells.data(), size, 0, 0, scope, player));
    }
}

// The root snapshot of a large board whose cells near a stone are read from
// their line views, against each cell read along the board: the readings,
// score and step of every cell it keeps, the own stones in order and the
// total. Crowded clusters with runs of five to seven (lines the view table
// leaves to a scan) and stray cell values (no side), at the board's edges,
// corners and centre, for both players, with the quiet entries from the
// frame or not.
TEST(SnapshotDifference, EntriesFromTheViewsAreThoseReadOnTheBoard) {
    std::mt19937 rng(83);
    int viewed = 0;
    for (int32_t size = lanthor::small_board + 1; size <= 160; size += 3) {
        const int32_t width = 5 + static_cast<int32_t>(rng() % 8);
        auto [p, left, top] = cluster_at_a_spot(rng, size, width, width * width * 2 / 3);
        // A run along one of the lines of the cluster's first column or row,
        // and a few stray values among the stones.
        const int32_t run = 5 + static_cast<int32_t>(rng() % 3);
        const int32_t colour = 1 + static_cast<int32_t>(rng() % 2);
        const bool down = rng() % 2 == 0;
        for (int32_t i = 0; i < std::min(run, width); ++i) {
            const int32_t x = down ? left : left + i;
            const int32_t y = down ? top + i : top;
            p.cells[static_cast<std::size_t>(x + y * size)] = colour;
        }
        for (int32_t& cell : p.cells) {
            if (cell != 0 && rng() % 16 == 0) {
                cell = 3;
            }
        }
        constexpr int32_t reach = 12;
        const lanthor::view_box reached{left - reach, left + width - 1 + reach, top - reach,
                                        top + width - 1 + reach};
        for (const int32_t player : {1, 2}) {
            const bool quiet_in_frame = rng() % 2 == 0;
            SCOPED_TRACE(testing::Message() << "size " << size << " cluster at (" << left << ", "
                                            << top << "), width " << width << ", player " << player
                                            << (quiet_in_frame ? ", quiet framed" : ""));
            const lanthor_test::evaluation_bench bench(p.cells, size, 0, 0, 9, player, reached,
                                                       quiet_in_frame);
            viewed += bench.snap.viewed.x0 <= bench.snap.viewed.x1 ? 1 : 0;
            const lanthor::eval_frame& frame = bench.frame;
            const lanthor::view_box& r = bench.snap.reached;
            std::vector<int32_t> own;
            for (int32_t y = r.y0; y <= r.y1; ++y) {
                for (int32_t x = r.x0; x <= r.x1; ++x) {
                    const int32_t cell = bench.layout.at(x, y);
                    const auto c = static_cast<std::size_t>(cell);
                    const uint8_t code = bench.coded[c];
                    const uint8_t side = lanthor::side_of(code, frame);
                    const lanthor::line_pack pack =
                        side == lanthor::no_side
                            ? 0
                            : lanthor::read_lines(bench.coded.data(), cell, bench.layout, side);
                    const int32_t score = side == lanthor::no_side
                                              ? 0
                                              : lanthor::point_score(pack, side, frame.bonus[cell]);
                    const int32_t step = code == frame.player
                                             ? 0
                                             : lanthor::integer_step(code, score, frame.opponent);
                    if (code == frame.player) {
                        own.push_back(cell);
                    }
                    ASSERT_EQ(bench.packs[c], pack) << "(" << x << ", " << y << ")";
                    ASSERT_EQ(bench.scores[c], score) << "(" << x << ", " << y << ")";
                    ASSERT_EQ(bench.steps[static_cast<std::size_t>(y * size + x)], step)
                        << "(" << x << ", " << y << ")";
                }
            }
            ASSERT_EQ(bench.snap.own_count, static_cast<int32_t>(own.size()));
            ASSERT_TRUE(std::equal(own.begin(), own.end(), bench.own.begin()));
            ASSERT_EQ(bench.snap.total,
                      lanthor::evaluate_board(p.cells.data(), size, 0, 0, 9, player));
        }
    }
    // Most of the clusters are crowded enough for the views to be kept.
    EXPECT_GT(viewed, 40);
}

// A snapshot moved to another board scores like one taken of it.
TEST(SnapshotDifference, MovedSnapshotMatchesAFreshOne) {
    for (int n = 0; n < 500; ++n) {
        random_position p = make_board(13, n, 3, 18, 0.6);
        std::mt19937 rng(static_cast<uint32_t>(n) + 5u);
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        lanthor_test::evaluation_bench bench(p.cells, p.size, 0, 0, 9, player);
        std::vector<int32_t> board = p.cells;
        for (int move = 0; move < 4; ++move) {
            const int32_t i = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size * p.size));
            const int32_t value = static_cast<int32_t>(rng() % 3);
            if (board[static_cast<std::size_t>(i)] == value) {
                continue;
            }
            const int32_t cell = bench.layout.at(i % p.size, i / p.size);
            const lanthor::cell_change change{cell, bench.coded[static_cast<std::size_t>(cell)]};
            board[static_cast<std::size_t>(i)] = value;
            lanthor::encode_board(board.data(), bench.layout, bench.coded.data());
            lanthor::change_scratch scratch = bench.scratch();
            lanthor::advance_snapshot(bench.coded.data(), bench.frame, bench.snap, &change, 1,
                                      scratch);
            const lanthor_test::evaluation_bench fresh(board, p.size, 0, 0, 9, player);
            SCOPED_TRACE(describe({p.size, board}));
            ASSERT_EQ(
                std::vector<int32_t>(bench.own.begin(), bench.own.begin() + bench.snap.own_count),
                std::vector<int32_t>(fresh.own.begin(), fresh.own.begin() + fresh.snap.own_count));
            ASSERT_EQ(bench.sums, fresh.sums);
            for (int32_t c : fresh.window_cells) {
                ASSERT_EQ(bench.scores[static_cast<std::size_t>(c)],
                          fresh.scores[static_cast<std::size_t>(c)])
                    << "cell " << c;
            }
            // The views it keeps are those of the board now.
            const lanthor::view_box& v = bench.snap.viewed;
            for (int32_t vy = v.y0; vy <= v.y1; ++vy) {
                for (int32_t vx = v.x0; vx <= v.x1; ++vx) {
                    const int32_t c = bench.layout.at(vx, vy);
                    ASSERT_EQ(bench.views[static_cast<std::size_t>(c)],
                              views_by_line(bench.coded, bench.layout, lanthor::code_of(player), c))
                        << "view of (" << vx << ", " << vy << ")";
                }
            }
        }
    }
}

// A snapshot that keeps only the cells the stones' lines of the search can
// reach, with the quiet rest in closed form: its total, a leaf scored from
// it and from it moved, each against the board evaluation. The boards reach
// the coded limit, where the wrapping sum of the quiet cells' steps passes
// 2^32 many times, with stones at corners and edges, boxes that touch every
// edge or span the board, and both parities of the edge.
struct placed {
    int32_t x;
    int32_t y;
    int32_t value;
};

struct reach_case {
    const char* name;
    int32_t size;
    std::vector<placed> stones;
};

const std::vector<reach_case> reach_cases = {
    {"corner_1024", 1024, {{0, 0, 1}, {1, 1, 2}, {2, 0, 1}}},
    {"centre_1023", 1023, {{511, 511, 1}, {512, 511, 2}, {511, 513, 1}, {514, 514, 2}}},
    {"edge_1024", 1024, {{1023, 600, 2}, {1022, 601, 1}, {1021, 602, 1}}},
    {"off_centre_1000", 1000, {{300, 700, 1}, {301, 701, 1}, {302, 702, 1}}},
    {"every_edge_61", 61, {{0, 30, 1}, {60, 31, 2}, {30, 0, 1}, {31, 60, 2}}},
    {"centre_20", 20, {{3, 3, 1}}},
    {"corner_21", 21, {{20, 0, 2}}},
    {"centre_100", 100, {{50, 50, 1}, {49, 50, 2}, {50, 48, 2}}},
    {"across_201", 201, {{0, 100, 1}, {200, 101, 2}}},
    {"down_201", 201, {{100, 0, 1}, {101, 200, 2}}},
};

class SnapshotOverTheReach : public testing::TestWithParam<reach_case> {};

TEST_P(SnapshotOverTheReach, ScoresAsTheBoardEvaluation) {
    const reach_case& c = GetParam();
    const auto at = [&](int32_t x, int32_t y) { return static_cast<std::size_t>(x + y * c.size); };
    std::vector<int32_t> board(static_cast<std::size_t>(c.size) * static_cast<std::size_t>(c.size));
    lanthor::view_box stones{c.size, -1, c.size, -1};
    for (const placed& s : c.stones) {
        board[at(s.x, s.y)] = s.value;
        stones = {std::min(stones.x0, s.x), std::max(stones.x1, s.x), std::min(stones.y0, s.y),
                  std::max(stones.y1, s.y)};
    }
    // As far as a line of the search reaches from the stones.
    constexpr int32_t reach = 12;
    const lanthor::view_box reached{stones.x0 - reach, stones.x1 + reach, stones.y0 - reach,
                                    stones.y1 + reach};
    // Two changes near the first stone, on the board: a stone placed beside
    // it, then the stone itself taken away.
    const placed& first = c.stones.front();
    const int32_t nx = first.x + 2 < c.size ? first.x + 2 : first.x - 2;
    const std::array<placed, 2> changes = {placed{nx, first.y, 3 - first.value},
                                           placed{first.x, first.y, 0}};
    for (const int32_t player : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "player " << player);
        std::vector<int32_t> now = board;
        lanthor_test::evaluation_bench bench(now, c.size, 0, 0, 9, player, reached);
        ASSERT_EQ(bench.snap.total, lanthor::evaluate_board(now.data(), c.size, 0, 0, 9, player));
        for (const placed& change : changes) {
            SCOPED_TRACE(testing::Message() << "change (" << change.x << ", " << change.y << ")");
            const int32_t cell = bench.layout.at(change.x, change.y);
            const lanthor::cell_change was{cell, bench.coded[static_cast<std::size_t>(cell)]};
            now[at(change.x, change.y)] = change.value;
            bench.coded[static_cast<std::size_t>(cell)] = lanthor::code_of(change.value);
            const int32_t expected = lanthor::evaluate_board(now.data(), c.size, 0, 0, 9, player);
            lanthor::change_scratch scratch = bench.scratch();
            ASSERT_EQ(lanthor::evaluate_from(bench.coded.data(), bench.frame, bench.snap, &was, 1,
                                             scratch),
                      expected);
            lanthor::advance_snapshot(bench.coded.data(), bench.frame, bench.snap, &was, 1,
                                      scratch);
            ASSERT_EQ(bench.snap.total, expected);
            // Every sum it keeps is a fresh snapshot's of the board now.
            const lanthor_test::evaluation_bench fresh(now, c.size, 0, 0, 9, player, reached);
            const lanthor::view_box& r = fresh.snap.reached;
            for (int32_t y = r.y0; y <= r.y1; ++y) {
                for (int32_t k = y * c.size + r.x0; k <= y * c.size + r.x1 + 1; ++k) {
                    ASSERT_EQ(bench.sums[static_cast<std::size_t>(k)],
                              fresh.sums[static_cast<std::size_t>(k)])
                        << "place " << k;
                }
            }
            ASSERT_EQ(bench.sums.back(), fresh.sums.back());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, SnapshotOverTheReach, testing::ValuesIn(reach_cases),
                         [](const testing::TestParamInfo<reach_case>& param) {
                             return std::string(param.param.name);
                         });

struct move_choice {
    lanthor::root_scores root;
    std::vector<int32_t> ties;
    std::vector<int32_t> scores;
};

move_choice plain_choice(random_position& p, int32_t x, int32_t y, int32_t scope, int32_t player) {
    move_choice m{{}, std::vector<int32_t>(p.cells.size()), std::vector<int32_t>(p.cells.size())};
    m.root = lanthor::score_root_moves_plain(p.cells.data(), p.size, x, y, scope, player,
                                             m.ties.data(), m.scores.data());
    m.ties.resize(static_cast<std::size_t>(m.root.ties));
    return m;
}

move_choice incremental_choice(const random_position& p, int32_t x, int32_t y, int32_t scope,
                               int32_t player) {
    move_choice m{{}, std::vector<int32_t>(p.cells.size()), std::vector<int32_t>(p.cells.size())};
    // Filled with a pattern, not zeros, as the library's own allocation may
    // be: a cell the engine reads but never wrote then shows.
    std::vector<uint64_t> scratch((lanthor::incremental_scratch_bytes(p.size, player) + 7) / 8,
                                  0xa5a5a5a5a5a5a5a5U);
    m.root = lanthor::score_root_moves_incremental(p.cells.data(), p.size, x, y, scope, player,
                                                   m.ties.data(), scratch.data(), m.scores.data());
    m.ties.resize(static_cast<std::size_t>(m.root.ties));
    return m;
}

void expect_same_choice(random_position& p, int32_t x, int32_t y, int32_t scope, int32_t player) {
    const std::vector<int32_t> before = p.cells;
    const move_choice fast = incremental_choice(p, x, y, scope, player);
    ASSERT_EQ(p.cells, before);
    const move_choice plain = plain_choice(p, x, y, scope, player);
    ASSERT_EQ(fast.root.candidates, plain.root.candidates);
    ASSERT_EQ(fast.scores, plain.scores);
    ASSERT_EQ(fast.root.evaluations, plain.root.evaluations);
    ASSERT_EQ(fast.root.best, plain.root.best);
    ASSERT_EQ(fast.ties, plain.ties);
}

// 1200 random boards in four runs of 300, which CTest runs side by side.
class IncrementalMoveChoiceOnRandomBoards : public testing::TestWithParam<int> {};

TEST_P(IncrementalMoveChoiceOnRandomBoards, MatchesThePlainForm) {
    const int32_t scopes[] = {-7, 3, 5, 6, 9, 100};
    for (int n = GetParam() * 300; n < (GetParam() + 1) * 300; ++n) {
        random_position p = make_board(14, n, 1, 20, (n % 3 == 0) ? 1.0 : 0.25);
        SCOPED_TRACE(describe(p));
        std::mt19937 rng(static_cast<uint32_t>(n) + 41u);
        const int32_t player = 1 + static_cast<int32_t>(rng() % 2);
        const int32_t scope = scopes[rng() % 6];
        int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 4)) - 2;
        int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p.size + 4)) - 2;
        if (n % 10 == 9) {
            // A window centre 2^31 away from a line: wrapping puts that line
            // in the window too.
            x = static_cast<int32_t>(static_cast<uint32_t>(x) + 0x80000000u);
        }
        SCOPED_TRACE(testing::Message() << "window (" << x << ", " << y << ") scope " << scope
                                        << " player " << player);
        expect_same_choice(p, x, y, scope, player);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, IncrementalMoveChoiceOnRandomBoards, testing::Range(0, 4));

struct cluster {
    int32_t size;
    int32_t stones;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// Squares around the centre, as most games are, then a strip across the
// whole board's width and a block in a corner: the reach of the stones
// spans the board's width, or stops at two of its edges.
constexpr std::array<cluster, 8> clusters = {
    cluster{30, 40, 9, 9, 12, 12},   cluster{40, 120, 10, 10, 20, 20},
    cluster{64, 60, 25, 25, 14, 14}, cluster{100, 50, 44, 44, 12, 12},
    cluster{19, 300, 0, 0, 19, 19},  cluster{64, 1200, 0, 0, 64, 64},
    cluster{48, 40, 0, 20, 48, 4},   cluster{60, 30, 46, 0, 14, 10}};

// One cluster, player and scope per test, for CTest to run side by side; the
// boards are drawn from one generator in the order of the table.
class IncrementalMoveChoiceOnClusters
    : public testing::TestWithParam<std::tuple<std::size_t, int32_t, int32_t>> {};

TEST_P(IncrementalMoveChoiceOnClusters, MatchesThePlainForm) {
    const auto [index, player, scope] = GetParam();
    std::mt19937 rng(2024);
    for (std::size_t k = 0; k < index; ++k) {
        const cluster& c = clusters[k];
        make_cluster(rng, c.size, c.stones, c.left, c.top, c.width, c.height);
    }
    const cluster& c = clusters[index];
    random_position p = make_cluster(rng, c.size, c.stones, c.left, c.top, c.width, c.height);
    SCOPED_TRACE(describe(p));
    SCOPED_TRACE(testing::Message()
                 << "size " << c.size << " scope " << scope << " player " << player);
    expect_same_choice(p, c.size / 2, c.size / 2, scope, player);
}

std::string
cluster_case_name(const testing::TestParamInfo<IncrementalMoveChoiceOnClusters::ParamType>& info) {
    return "cluster" + std::to_string(std::get<0>(info.param)) + "_player" +
           std::to_string(std::get<1>(info.param)) + "_scope" +
           std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(LargeBoards, IncrementalMoveChoiceOnClusters,
                         testing::Combine(testing::Range(std::size_t{0}, clusters.size()),
                                          testing::Values(1, 2), testing::Values(9, 3)),
                         cluster_case_name);

// A path's stones past the first line climb two rows a ply above the top
// stone and go left, until the board's top rows stop them: there the next
// first candidate may lie along the top row, to the right of every stone.
// So drawn rows that send the paths along the top row (or, moved down, up
// and left), and random clusters at every distance from the top edge up to
// past what four plies climb, at the left edge, inside and at the right.
TEST(IncrementalMoveChoice, PathsThatClimbToTheTopEdgeMatchThePlainForm) {
    const std::initializer_list<std::string_view> rows_filled = {"XOXOXOXOXO", "OXOXOXOXOX"};
    for (const int32_t down : {0, 1, 2, 8, 9}) {
        lanthor_test::test_board drawn = lanthor_test::board_from_rows(40, rows_filled, 1);
        std::rotate(drawn.cells.rbegin(), drawn.cells.rbegin() + down * 40, drawn.cells.rend());
        random_position p{40, drawn.cells};
        SCOPED_TRACE(describe(p));
        for (const int32_t player : {1, 2}) {
            expect_same_choice(p, 20, 20, 9, player);
        }
    }
    std::mt19937 rng(7);
    for (int32_t top = 0; top <= 2 * lanthor::leaf_depth + 2; ++top) {
        for (const int32_t left : {0, 14, 29}) {
            for (const int32_t stones : {3, 18}) {
                random_position p = make_cluster(rng, 40, stones, left, top, 11, 5);
                SCOPED_TRACE(describe(p));
                for (const int32_t player : {1, 2}) {
                    SCOPED_TRACE(testing::Message() << "top " << top << " player " << player);
                    expect_same_choice(p, 20, 20, 9, player);
                }
            }
        }
    }
}

TEST(IncrementalMoveChoice, ServesPlayersOneAndTwoOnBoardsUpToItsLimit) {
    EXPECT_GT(lanthor::incremental_scratch_bytes(1, 1), 0u);
    EXPECT_GT(lanthor::incremental_scratch_bytes(lanthor::max_coded_size, 2), 0u);
    EXPECT_EQ(lanthor::incremental_scratch_bytes(lanthor::max_coded_size + 1, 1), 0u);
    for (int32_t player : {0, 3, -1}) {
        EXPECT_EQ(lanthor::incremental_scratch_bytes(15, player), 0u) << player;
    }
}

} // namespace
