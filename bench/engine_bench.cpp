// Speed of the engine's hot paths.
//
//   lanthor-bench                     run the benchmarks (Google Benchmark options apply)
//   lanthor-bench --list              the positions --once accepts
//   lanthor-bench --once POSITION [--form F] [--scope N] [--player P]
//                                     one get_best_move, for an instruction count
//
// The benchmarks time get_best_move over two tables: the fixed self-play
// positions of the signature, and the scaling table (clusters on boards of 15
// to 100 cells a side), in the incremental form the library uses and the
// plain form it falls back to. --once runs a single move choice inside
// lanthor_bench_measured_move, which bench/callgrind.sh counts.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/point_eval.h"
#include "positions.h"
#include "search/move_selection.h"
#if defined(LANTHOR_BENCH_LITERAL)
#include "oracle.h"
#endif

namespace {

using lanthor::bench::position;

enum class form { incremental, plain, literal };

float middle_draw() {
    return 0.5f;
}

int32_t plain_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                   int32_t player) {
    std::vector<int32_t> ties(static_cast<std::size_t>(size * size));
    const lanthor::root_scores root =
        lanthor::score_root_moves_plain(board, size, x, y, scope, player, ties.data());
    return root.ties > 0 ? ties[static_cast<std::size_t>(lanthor::pick_tie(root.ties, 0.5f) - 1)]
                         : -1;
}

} // namespace

// One move choice in the chosen form; a plain C name for callgrind's
// --toggle-collect.
extern "C" __attribute__((noinline)) int32_t
lanthor_bench_measured_move(int form_index, int32_t* board, int32_t size, int32_t x, int32_t y,
                            int32_t scope, int32_t player) {
    switch (static_cast<form>(form_index)) {
    case form::incremental:
        return lanthor::get_best_move(board, size, x, y, scope, player, middle_draw);
    case form::plain:
        return plain_move(board, size, x, y, scope, player);
    case form::literal:
#if defined(LANTHOR_BENCH_LITERAL)
        return oracle::best_move(board, size, x, y, scope, player, 1U << 23U);
#else
        break;
#endif
    }
    return -2;
}

namespace {

int64_t evaluations_of(const position& pos, int32_t scope, int32_t player) {
    std::vector<int32_t> board = pos.board;
    std::vector<int32_t> ties(board.size());
    return lanthor::score_root_moves(board.data(), pos.size, pos.last_x, pos.last_y, scope, player,
                                     ties.data())
        .evaluations;
}

void bm_move(benchmark::State& state, const position* pos, form f, int32_t scope, int32_t player) {
    std::vector<int32_t> board = pos->board;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lanthor_bench_measured_move(
            static_cast<int>(f), board.data(), pos->size, pos->last_x, pos->last_y, scope, player));
    }
    const auto evaluations = static_cast<double>(evaluations_of(*pos, scope, player));
    state.counters["evals"] = evaluations;
    state.counters["evals/s"] =
        benchmark::Counter(evaluations, benchmark::Counter::kIsIterationInvariantRate);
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

void register_move(const position& pos, form f, int32_t scope, int32_t player) {
    const std::string name = std::string(f == form::plain ? "plain" : "get_best_move") + "/" +
                             pos.name + "/scope" + std::to_string(scope) + "/player" +
                             std::to_string(player);
    benchmark::RegisterBenchmark(name.c_str(), bm_move, &pos, f, scope, player)
        ->Unit(benchmark::kMillisecond);
}

void register_benchmarks() {
    for (const position& pos : lanthor::bench::scaling_positions()) {
        for (int32_t scope : {9, 3}) {
            for (int32_t player : {1, 2}) {
                register_move(pos, form::incremental, scope, player);
            }
        }
    }
    for (const position& pos : lanthor::bench::scaling_positions()) {
        for (int32_t scope : {9, 3}) {
            if (!pos.heavy) { // the plain form takes seconds a move there
                register_move(pos, form::plain, scope, 1);
            }
        }
    }
    for (const position& pos : lanthor::bench::fixed_positions()) {
        register_move(pos, form::incremental, 100, pos.player);
        register_move(pos, form::incremental, 3, pos.player);
        benchmark::RegisterBenchmark(("evaluate_board/" + pos.name).c_str(), bm_evaluate_board,
                                     &pos)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("evaluate_point/15x15/ply20", bm_evaluate_point,
                                 &lanthor::bench::fixed_positions()[4]);
}

// Looks in the scaling table first: the fixed one is played out on first use.
const position* find_position(const std::string& name) {
    for (const auto table : {lanthor::bench::scaling_positions, lanthor::bench::fixed_positions}) {
        for (const position& pos : table()) {
            if (pos.name == name) {
                return &pos;
            }
        }
    }
    return nullptr;
}

void print_usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: lanthor-bench [Google Benchmark options]\n"
                 "       lanthor-bench --list\n"
                 "       lanthor-bench --once POSITION [--form F] [--scope N] [--player P]\n"
                 "\n"
                 "  (no option)    time get_best_move on the scaling and the fixed positions,\n"
                 "                 board and point evaluation on the fixed ones\n"
                 "  --list         print the names of the positions\n"
                 "  --once NAME    run one get_best_move on position NAME and exit (for\n"
                 "                 bench/callgrind.sh); it prints the chosen cell\n"
                 "  --form F       incremental (default; what the library runs), plain (every\n"
                 "                 leaf scored in full), or literal (the tests' slow model)\n"
                 "  --scope N      the scope argument (default 9)\n"
                 "  --player P     the player to move, 1 or 2 (default 1)\n"
                 "  --help         this text\n"
                 "The signature of the engine's answers is printed by lanthor-signature.\n");
}

bool parse_int(const char* text, int32_t lo, int32_t hi, int32_t& out) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < lo || value > hi) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

int run_once(int argc, char** argv) {
    const position* pos = nullptr;
    form f = form::incremental;
    int32_t scope = 9;
    int32_t player = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (arg == "--once" && ok) {
            pos = find_position(value);
            ok = pos != nullptr;
        } else if (arg == "--form" && ok) {
            const std::string name = value;
            ok = name == "incremental" || name == "plain" || name == "literal";
            f = name == "plain" ? form::plain : name == "literal" ? form::literal : f;
        } else if (arg == "--scope" && ok) {
            ok = parse_int(value, -2147483647 - 1, 2147483647, scope);
        } else if (arg == "--player" && ok) {
            ok = parse_int(value, 1, 2, player);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "lanthor-bench: bad option or value near '%s'\n", argv[i]);
            print_usage(stderr);
            return 2;
        }
        ++i;
    }
    std::vector<int32_t> board = pos->board;
    const int32_t move = lanthor_bench_measured_move(static_cast<int>(f), board.data(), pos->size,
                                                     pos->last_x, pos->last_y, scope, player);
    if (move == -2) {
        std::fprintf(stderr, "lanthor-bench: the literal form is built with the tests only\n");
        return 2;
    }
    std::printf("%d\n", move);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        print_usage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto* table :
             {&lanthor::bench::scaling_positions(), &lanthor::bench::fixed_positions()}) {
            for (const position& pos : *table) {
                std::printf("%s\n", pos.name.c_str());
            }
        }
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--once") == 0) {
        return run_once(argc, argv);
    }
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
