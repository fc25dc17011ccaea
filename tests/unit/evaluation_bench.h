// The pieces an evaluation by difference needs, kept in vectors, for the
// unit tests: the coded board, its frame from make_eval_frame, and a
// snapshot of the board taken at construction. The frame and the snapshot
// point into the vectors, so a bench is neither copied nor moved.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/change_walk.h"
#include "analysis/eval_frame.h"
#include "analysis/eval_snapshot.h"
#include "analysis/line_pack.h"
#include "board/coded_board.h"

namespace lanthor_test {

struct evaluation_bench {
    lanthor::coded_layout layout;
    std::vector<uint8_t> coded;
    std::vector<uint8_t> near;
    std::vector<int32_t> window_cells;
    std::vector<int32_t> window_place;
    std::vector<int32_t> bonus;
    std::vector<int32_t> slot_of;
    std::vector<lanthor::touched_cell> touched;
    std::vector<lanthor::line_pack> packs;
    std::vector<int32_t> scores;
    std::vector<int32_t> steps;
    std::vector<uint32_t> sums;
    std::vector<int32_t> own;
    std::vector<int32_t> own_before;
    std::vector<int32_t> shift_low;
    std::vector<int32_t> shift_high;
    std::vector<uint64_t> views;
    lanthor::eval_frame frame{};
    lanthor::eval_snapshot snap{};

    // `reached` as take_snapshot takes it: the cells later changes may reach.
    // With `quiet_in_frame`, a frame kept over `reached` writes the
    // snapshot's quiet entries, as the move choice has it on a large board.
    evaluation_bench(const std::vector<int32_t>& board, int32_t size, int32_t x, int32_t y,
                     int32_t scope, int32_t player,
                     const lanthor::view_box& reached = lanthor::every_cell,
                     bool quiet_in_frame = false)
        : layout(lanthor::make_layout(size)) {
        const auto cells = static_cast<std::size_t>(layout.cells);
        coded.resize(cells);
        near.assign(cells, 0);
        window_cells.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
        window_place.resize(cells);
        bonus.resize(cells);
        slot_of.resize(cells);
        touched.resize(cells);
        packs.resize(cells);
        scores.resize(cells);
        steps.resize(window_cells.size());
        views.resize(cells);
        lanthor::encode_board(board.data(), layout, coded.data());
        // A box short of the board gets a frame kept over that box alone, as
        // the move choice makes it.
        const lanthor::frame_arrays arrays{window_cells.data(), window_place.data(), bonus.data()};
        const bool every =
            reached.x0 <= 0 && reached.y0 <= 0 && reached.x1 >= size - 1 && reached.y1 >= size - 1;
        const lanthor::quiet_entries quiet{packs.data(), scores.data(), steps.data()};
        const bool quiet_taken = quiet_in_frame && !every;
        frame = every ? lanthor::make_eval_frame(layout, x, y, scope, player, arrays)
                      : lanthor::make_eval_frame(layout, x, y, scope, player, arrays, reached,
                                                 quiet_taken ? &quiet : nullptr);
        window_cells.resize(static_cast<std::size_t>(frame.window_size)); // keeps its storage
        lanthor::change_scratch slots = scratch();
        lanthor::clear_change_slots(frame, slots);
        steps.resize(window_cells.size());
        sums.resize(window_cells.size() + 1);
        own.resize(window_cells.size());
        own_before.resize(window_cells.size());
        shift_low.resize(window_cells.size());
        shift_high.resize(window_cells.size());
        snap = {packs.data(),
                scores.data(),
                steps.data(),
                sums.data(),
                own.data(),
                0,
                own_before.data(),
                shift_low.data(),
                shift_high.data(),
                0,
                views.data(),
                {},
                {},
                {}};
        count_near();
        lanthor::take_snapshot(coded.data(), near.data(), frame, snap, reached, nullptr,
                               quiet_taken);
    }

    evaluation_bench(const evaluation_bench&) = delete;
    evaluation_bench& operator=(const evaluation_bench&) = delete;

    void count_near() {
        std::fill(near.begin(), near.end(), uint8_t{0});
        for (int32_t c = 0; c < layout.cells; ++c) {
            const uint8_t code = coded[static_cast<std::size_t>(c)];
            if (code == lanthor::code_empty || code == lanthor::code_wall) {
                continue;
            }
            for (int32_t dy = -2; dy <= 2; ++dy) {
                for (int32_t dx = -2; dx <= 2; ++dx) {
                    ++near[static_cast<std::size_t>(c + dy * layout.stride + dx)];
                }
            }
        }
    }

    lanthor::change_scratch scratch() { return {slot_of.data(), touched.data()}; }
};

} // namespace lanthor_test
