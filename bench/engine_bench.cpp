// Speed of the engine's hot paths over the fixed position table.
//
//   lanthor-bench                  run the benchmarks
//   lanthor-bench --signature      print the behaviour signature and exit
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "analysis/board_eval.h"
#include "analysis/point_eval.h"
#include "positions.h"
#include "search/move_selection.h"

namespace {

using lanthor::bench::fixed_positions;
using lanthor::bench::position;

float middle_draw() {
    return 0.5f;
}

void bm_get_best_move(benchmark::State& state, const position* pos, int32_t scope) {
    std::vector<int32_t> board = pos->board;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lanthor::get_best_move(
            board.data(), pos->size, pos->last_x, pos->last_y, scope, pos->player, middle_draw));
    }
}

void bm_evaluate_board(benchmark::State& state, const position* pos) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lanthor::evaluate_board(pos->board.data(), pos->size, pos->last_x,
                                                         pos->last_y, 100, pos->player));
    }
}

void bm_evaluate_point(benchmark::State& state, const position* pos) {
    const int32_t cells = pos->size * pos->size;
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            lanthor::evaluate_point(pos->board.data(), pos->size, i % pos->size, i / pos->size, 1));
        i = (i + 1 == cells) ? 0 : i + 1;
    }
}

void register_benchmarks() {
    for (const position& pos : fixed_positions()) {
        benchmark::RegisterBenchmark(("get_best_move/wide/" + pos.name).c_str(), bm_get_best_move,
                                     &pos, 100)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("get_best_move/narrow/" + pos.name).c_str(), bm_get_best_move,
                                     &pos, 3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("evaluate_board/" + pos.name).c_str(), bm_evaluate_board,
                                     &pos)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("evaluate_point/15x15/ply20", bm_evaluate_point,
                                 &fixed_positions()[4]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--signature") == 0) {
        std::printf("%s\n", lanthor::bench::engine_signature().c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: lanthor-bench [--signature | Google Benchmark options]\n"
                    "  --signature  print the hash of the engine's answers on the fixed\n"
                    "               position table (compared by the tests) and exit\n");
    }
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
