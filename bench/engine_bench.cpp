// Speed of the engine's hot paths.
//
//   lanthor-bench                     run the benchmarks (Google Benchmark options apply)
//   lanthor-bench --list              the positions --once accepts
//   lanthor-bench --once POSITION [--form F] [--scope N] [--player P] [--leaves]
//                                     one get_best_move, for an instruction count
//   lanthor-bench --help              every option
//
// The benchmarks time get_best_move over two tables: the fixed self-play
// positions of the signature, and the scaling table (clusters on boards of 15
// to 100 cells a side), in the incremental form the library uses and the
// plain form it falls back to, and lanthor_root_scores beside it on the
// scaling table. --once runs a single move choice inside
// lanthor_bench_measured_move, which bench/callgrind.sh counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/board_eval.h"
#include "analysis/point_eval.h"
#include "lanthor_cli/command_line.h"
#include "lanthor_f32.h"
#include "positions.h"
#include "search/move_selection.h"
#if defined(LANTHOR_BENCH_LITERAL)
#include "oracle.h"
#endif

namespace {

using lanthor::bench::position;

// root_scores is lanthor_root_scores's move choice: every candidate's score
// written out, and no draw.
enum class form { incremental, plain, literal, root_scores };

// Ties a form to the word that picks it on the command line, so run_once can look it up by text.
struct form_name {
    form f;
    std::string_view name;
};
// Each entry carries its own enumerator, so the order of the entries does not matter. A form
// missing here could not be chosen with --form.
constexpr std::array<form_name, 4> form_names{{{form::incremental, "incremental"},
                                               {form::plain, "plain"},
                                               {form::literal, "literal"},
                                               {form::root_scores, "root_scores"}}};

// A constant in place of a random draw, so that the same position gives the same choice among tied
// cells on every run. plain_move and pick_from_scores use the same 0.5, which keeps the forms'
// choices comparable.
float middle_draw() {
    return 0.5f;
}

// Scores the root moves with score_root_moves_plain, which reports the number of tied cells in
// root.ties and the cells themselves through the buffer. pick_tie's result is used as a position
// counted from 1, hence the subtraction: a result of 1 reads ties[0]. With no tied cell at all the
// answer is -1.
int32_t plain_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                   int32_t player) {
    // One slot per cell of the board, enough even if all of them tie.
    std::vector<int32_t> ties(static_cast<std::size_t>(size * size));
    const lanthor::root_scores root =
        lanthor::score_root_moves_plain(board, size, x, y, scope, player, ties.data());
    return root.ties > 0 ? ties[static_cast<std::size_t>(lanthor::pick_tie(root.ties, 0.5f) - 1)]
                         : -1;
}

} // namespace

// One move choice in the chosen form; a plain C name for callgrind's
// --toggle-collect. `scores` (size * size cells, the caller's, so that
// nothing but the engine's own allocation is counted) receives the
// root_scores form's scores, whose count it returns.
extern "C" __attribute__((noinline)) int32_t
lanthor_bench_measured_move(int form_index, int32_t* board, int32_t size, int32_t x, int32_t y,
                            int32_t scope, int32_t player, int32_t* scores) {
    // The form arrives as a plain int, to suit the C name, and is turned back into the enumerator
    // here.
    switch (static_cast<form>(form_index)) {
    case form::incremental:
        return lanthor::get_best_move(board, size, x, y, scope, player, middle_draw);
    case form::plain:
        return plain_move(board, size, x, y, scope, player);
    // Unlike the other forms, this one returns a number of candidates and not a cell. A caller
    // that wants the cell has to pass the scores on to pick_from_scores.
    case form::root_scores:
        return lanthor::root_candidate_scores(board, size, x, y, scope, player, scores);
    case form::literal:
#if defined(LANTHOR_BENCH_LITERAL)
        return oracle::best_move(board, size, x, y, scope, player, 1U << 23U);
#else
        // Without the oracle built in, the literal form falls through to the -2 below. That value
        // is kept apart from -1, which stands for no move, so run_once can report it as a usage
        // error.
        break;
#endif
    }
    return -2;
}

namespace {

// The cell get_best_move plays with the middle draw, from the scores of its
// `count` candidates: the pick among the best-scored cells in index order.
int32_t pick_from_scores(const std::vector<int32_t>& scores, int32_t count) {
    // The count serves only to tell whether there was a candidate. It is not used as a bound on
    // the loop below.
    if (count <= 0) {
        return -1;
    }
    // The maximum runs over the whole board and not just the candidates, so this relies on the
    // other cells holding less than the best score.
    const int32_t best = *std::max_element(scores.begin(), scores.end());
    std::vector<int32_t> ties;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] == best) {
            ties.push_back(static_cast<int32_t>(i));
        }
    }
    // For scores 3, 7, 1, 7 the best is 7 and the ties are cells 1 and 3. A k of 2 then gives
    // ties[1], which is cell 3.
    const int32_t k = lanthor::pick_tie(static_cast<int32_t>(ties.size()), middle_draw());
    return ties[static_cast<std::size_t>(k - 1)];
}

// Repeats the move choice through score_root_moves just to read its count of evaluations. It knows
// nothing of the form being timed, so the plain and root_scores benchmarks report this same count.
// The board is copied because the position is const and the memory is built on a writable pointer.
int64_t evaluations_of(const position& pos, int32_t scope, int32_t player) {
    std::vector<int32_t> board = pos.board;
    const lanthor::move_memory memory(board.data(), board.data(), pos.size, player);
    return lanthor::score_root_moves(board.data(), pos.size, pos.last_x, pos.last_y, scope, player,
                                     memory)
        .evaluations;
}

// Times one move choice per iteration. The position is held by pointer and read only when the
// benchmark runs, so it has to outlive its registration.
void bm_move(benchmark::State& state, const position* pos, form f, int32_t scope, int32_t player) {
    // One copy serves all iterations, so a move choice must leave the board as it found it, or
    // later iterations would time another position. Copying inside the loop would add to the
    // measured time.
    std::vector<int32_t> board = pos->board;
    std::vector<int32_t> scores(board.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(lanthor_bench_measured_move(static_cast<int>(f), board.data(),
                                                             pos->size, pos->last_x, pos->last_y,
                                                             scope, player, scores.data()));
    }
    // Counted after the loop has ended, so this extra search is not part of the timing.
    const auto evaluations = static_cast<double>(evaluations_of(*pos, scope, player));
    state.counters["evals"] = evaluations;
    // The count is for one iteration, and this flag makes the library multiply it by the
    // iterations before dividing by the time. For example, 2000 evaluations over 10 iterations in
    // 0.5 s show as 40000 per second.
    state.counters["evals/s"] =
        benchmark::Counter(evaluations, benchmark::Counter::kIsIterationInvariantRate);
}

void bm_evaluate_board(benchmark::State& state, const position* pos) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lanthor::evaluate_board(pos->board.data(), pos->size, pos->last_x,
                                                         pos->last_y, 100, pos->player));
    }
}

// Moves on to the next cell at each iteration, so the time is an average over the board's cells
// and not the cost of one of them.
void bm_evaluate_point(benchmark::State& state, const position* pos) {
    const int32_t cells = pos->size * pos->size;
    int32_t i = 0;
    for (auto _ : state) {
        // The index runs along the rows: on a board of 15, i = 17 gives x = 2 and y = 1.
        benchmark::DoNotOptimize(
            lanthor::evaluate_point(pos->board.data(), pos->size, i % pos->size, i / pos->size, 1));
        // Back to cell 0 after the last one, which is 224 on a board of 15, so the coordinates
        // stay on the board however many iterations are run.
        i = (i + 1 == cells) ? 0 : i + 1;
    }
}

// The first part of a benchmark's name, which --benchmark_filter can match. The incremental form
// goes by get_best_move, the function it calls, so these names differ from the ones --form takes.
std::string benchmark_name(form f) {
    switch (f) {
    case form::plain:
        return "plain";
    case form::root_scores:
        return "root_scores";
    default:
        return "get_best_move";
    }
}

// Keeps the address of pos and not a copy, so pass only positions that last until the benchmarks
// have run, never a temporary.
void register_move(const position& pos, form f, int32_t scope, int32_t player) {
    const std::string name = benchmark_name(f) + "/" + pos.name + "/scope" + std::to_string(scope) +
                             "/player" + std::to_string(player);
    benchmark::RegisterBenchmark(name.c_str(), bm_move, &pos, f, scope, player)
        ->Unit(benchmark::kMillisecond);
}

// Registers, for each scaling position, four incremental runs, two of root_scores and, unless it
// is heavy, two plain ones. Each fixed position gets two moves and a board evaluation. The
// addresses of the table entries are kept, so both tables must stay in place until the run is
// over.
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
            register_move(pos, form::root_scores, scope, 1);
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
    // The name is written by hand while the position is taken by index, so reordering the fixed
    // table would leave the label on the wrong board.
    benchmark::RegisterBenchmark("evaluate_point/15x15/ply20", bm_evaluate_point,
                                 &lanthor::bench::fixed_positions()[4]);
}

// Looks in the scaling table first: the fixed one is played out on first use.
const position* find_position(const std::string& name) {
    // The list holds the functions and not their tables, so fixed_positions is called only when no
    // scaling position has the name. A name found in both tables gives the scaling one.
    for (const auto table : {lanthor::bench::scaling_positions, lanthor::bench::fixed_positions}) {
        for (const position& pos : table()) {
            if (pos.name == name) {
                return &pos;
            }
        }
    }
    return nullptr;
}

// The defaults and ranges quoted here repeat those in run_once, and have to be changed together
// with them.
constexpr const char* usage_text =
    "usage: lanthor-bench [--benchmark_NAME=VALUE ...]\n"
    "       lanthor-bench --once POSITION [--form F] [--scope N] [--player P] [--leaves]\n"
    "       lanthor-bench --list | --signature | --version | --help\n"
    "\n"
    "Without an option it times get_best_move on the scaling and the fixed\n"
    "positions, lanthor_root_scores on the scaling ones, and board and point\n"
    "evaluation on the fixed ones.\n"
    "\n"
    "Options:\n"
    "  --once NAME    run one get_best_move on position NAME, print the chosen\n"
    "                 cell and exit (for bench/callgrind.sh)\n"
    "  --form F       with --once: incremental (what the library runs; the\n"
    "                 default), plain (every leaf scored in full), literal (the\n"
    "                 tests' slow model) or root_scores (lanthor_root_scores,\n"
    "                 then the cell get_best_move picks from its scores)\n"
    "  --scope N      with --once: the scope, 0 to 1000 (default 9)\n"
    "  --player P     with --once: the player to move, 1 or 2 (default 1)\n"
    "  --leaves       with --once: print, on a second line, the number of\n"
    "                 boards the move choice scores (its leaves)\n"
    "  --list         print the names of the positions and exit\n"
    "  --signature    print the engine's behaviour signatures and exit (as\n"
    "                 lanthor-signature does)\n"
    "  --benchmark_*  Google Benchmark's own options, as --benchmark_NAME=VALUE\n"
    "                 or --benchmark_NAME VALUE\n"
    "  --version      print the version and exit\n"
    "  --help, -h     print this text and exit\n"
    "\n"
    "Exit status: 0, or 2 for a command line it cannot run with.\n";

// Does not return, and callers count on that: they go on to use a pointer or a value without
// testing it again. std::exit does not destroy the callers' local objects.
[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "lanthor-bench: %s (try --help)\n", message.c_str());
    std::exit(lanthor::cli::exit_usage);
}

// Google Benchmark's flags that take no value; the others may be given as
// --benchmark_NAME VALUE, which it reads only as --benchmark_NAME=VALUE.
bool benchmark_flag_alone(std::string_view name) {
    for (const std::string_view flag :
         {"--benchmark_list_tests", "--benchmark_counters_tabular",
          "--benchmark_report_aggregates_only", "--benchmark_display_aggregates_only",
          "--benchmark_enable_random_interleaving", "--benchmark_dry_run"}) {
        if (name == flag) {
            return true;
        }
    }
    return false;
}

// The command line sorted into the library's options and this program's own.
struct bench_command {
    std::vector<std::string> benchmark_args; // for Google Benchmark, argv[0] first
    lanthor::cli::command_line own;
};

// Both lists start with argv[0], as each parser expects a program name first. A benchmark_args of
// size 1 therefore means that no --benchmark_ option was given, which main relies on.
bench_command split_command_line(int argc, char** argv) {
    bench_command cmd;
    cmd.benchmark_args.emplace_back(argv[0]);
    std::vector<const char*> own_args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // 12 is the length of the prefix. A shorter argument is safe here, as substr then yields
        // just what there is.
        if (arg.substr(0, 12) != "--benchmark_") {
            own_args.push_back(argv[i]);
            continue;
        }
        if (arg.find('=') != std::string_view::npos || benchmark_flag_alone(arg)) {
            cmd.benchmark_args.emplace_back(arg);
        } else if (i + 1 < argc) {
            // Joins the two words, so --benchmark_filter plain becomes --benchmark_filter=plain,
            // and steps past the value so that it is not read again as an option. The next word is
            // taken whatever it looks like, even if it starts with dashes.
            cmd.benchmark_args.push_back(std::string(arg) + "=" + argv[++i]);
        } else {
            usage_error(std::string(arg) + " needs a value");
        }
    }
    // The flag true marks an option that takes a value. The array's size has to follow the list: a
    // larger number would add empty entries, a smaller one does not compile.
    static constexpr std::array<lanthor::cli::known_option, 9> known{{
        {"--once", true},
        {"--leaves"},
        {"--form", true},
        {"--scope", true},
        {"--player", true},
        {"--list"},
        {"--signature"},
        {"--version"},
        {"--help", false, "-h"},
    }};
    cmd.own =
        lanthor::cli::read_command_line(static_cast<int>(own_args.size()), own_args.data(), known);
    return cmd;
}

// Call it only when --once was given: that option alone sets pos, which is used without a test
// after the loop.
int run_once(const lanthor::cli::command_line& line) {
    const position* pos = nullptr;
    form f = form::incremental;
    int32_t scope = 9;
    int32_t player = 1;
    bool leaves = false;
    for (const auto& given : line.given) {
        // Reads the current option's value within the given limits and ends the program on a bad
        // one. The cast loses nothing, since the limits passed below are at most 1000.
        const auto number = [&given](int64_t lo, int64_t hi) {
            const auto value = lanthor::cli::read_option_number(given.name, given.value, lo, hi);
            if (!value.value) {
                usage_error(value.error);
            }
            return static_cast<int32_t>(*value.value);
        };
        if (given.name == "--once") {
            pos = find_position(given.value);
            if (pos == nullptr) {
                usage_error("no position '" + lanthor::cli::printable(given.value) +
                            "'; --list names them");
            }
        } else if (given.name == "--form") {
            const auto named =
                std::find_if(form_names.begin(), form_names.end(),
                             [&given](const form_name& n) { return n.name == given.value; });
            if (named == form_names.end()) {
                usage_error("--form " + lanthor::cli::printable(given.value) +
                            " is not incremental, plain, literal or root_scores");
            }
            f = named->f;
        } else if (given.name == "--scope") {
            scope = number(0, 1000);
        } else if (given.name == "--player") {
            player = number(1, 2);
        } else if (given.name == "--leaves") {
            leaves = true;
        } else {
            usage_error(std::string(given.name) + " does not go with --once");
        }
    }
    std::vector<int32_t> board = pos->board;
    std::vector<int32_t> scores(board.size());
    int32_t move =
        lanthor_bench_measured_move(static_cast<int>(f), board.data(), pos->size, pos->last_x,
                                    pos->last_y, scope, player, scores.data());
    // Tested before the result is read as a count or a cell.
    if (move == -2) {
        usage_error("the literal form is built only with the tests");
    }
    // Up to here move holds the number of candidates for this form. It is replaced by the chosen
    // cell, or by -1 if there were none, so that all forms print the same kind of answer.
    if (f == form::root_scores) {
        move = pick_from_scores(scores, move);
    }
    std::printf("%d\n", move);
    if (leaves) {
        // Counted outside the measured call, so that callgrind sees only the move.
        std::printf("%lld\n", static_cast<long long>(evaluations_of(*pos, scope, player)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bench_command cmd = split_command_line(argc, argv);
    const lanthor::cli::command_line& line = cmd.own;
    // Comes before --help, so a command line that cannot be read fails even when it also asks for
    // help.
    if (!line.error.empty()) {
        usage_error(line.error);
    }
    if (line.has("--help")) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    // One mode at a time; --once takes its own options along.
    const bool once = line.has("--once");
    for (const std::string_view mode : {"--list", "--signature", "--version"}) {
        // --list --leaves fails on the first test, with two options given. --list
        // --benchmark_filter=x fails on the second, with two entries in benchmark_args.
        if (line.has(mode) && (line.given.size() > 1 || cmd.benchmark_args.size() > 1)) {
            usage_error(std::string(mode) + " goes with no other option");
        }
    }
    if (line.has("--version")) {
        lanthor::cli::print_version("lanthor-bench");
        return 0;
    }
    if (line.has("--signature")) {
        std::printf("%s\n%s\n", lanthor::bench::engine_signature().c_str(),
                    lanthor::bench::scaling_signature().c_str());
        return 0;
    }
    if (line.has("--list")) {
        for (const auto table :
             {lanthor::bench::scaling_positions, lanthor::bench::fixed_positions}) {
            for (const position& pos : table()) {
                std::printf("%s\n", pos.name.c_str());
            }
        }
        return 0;
    }
    if (once) {
        if (cmd.benchmark_args.size() > 1) {
            usage_error("--once goes with no --benchmark_ option");
        }
        return run_once(line);
    }
    // The other modes have returned by now, so what is left can only be --form, --scope, --player
    // or --leaves without the --once they belong to.
    if (!line.given.empty()) {
        usage_error(std::string(line.given.front().name) + " goes only with --once");
    }
    std::vector<char*> benchmark_argv;
    // Google Benchmark wants writable char pointers, while cmd is const. The copy is complete
    // before the pointers are taken, and must not grow or go away while they are in use.
    std::vector<std::string> storage = cmd.benchmark_args;
    for (std::string& arg : storage) {
        benchmark_argv.push_back(arg.data());
    }
    int benchmark_argc = static_cast<int>(benchmark_argv.size());
    // Has to come before the run below, which covers only what is registered by then.
    register_benchmarks();
    benchmark::Initialize(&benchmark_argc, benchmark_argv.data());
    // Initialize takes the flags it knows out of the array and lowers the count, so anything left
    // after the program name is an option it did not recognise. The first such one is reported.
    if (benchmark_argc > 1) {
        usage_error("unknown option '" + lanthor::cli::printable(benchmark_argv[1]) + "'");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
