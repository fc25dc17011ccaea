// The engine's behaviour, pinned and cross-checked.
//
//   lanthor-signature           print the signatures of the fixed position table
//                               and of the scaling table, one a line
//   lanthor-signature --forms   check that the incremental and the plain move
//                               choice agree on every benchmark position and
//                               the scattered boards
//   lanthor-signature --speed   time both forms on the scaling positions
//                               (for builds without Google Benchmark, such as
//                               the Windows one under Wine)
//   lanthor-signature --repeat 15x15/20/9
//                               run one scaling position's incremental move
//                               choice repeat_calls times, for counting
//                               instructions where no symbol marks the move
//                               (under Node.js: bench/wasm_profile.sh)
//
// Built for every configuration, the Windows cross build included, so the
// same value computed by 32-bit Windows code shows that the wrapping
// arithmetic and the single-precision steps come out bit for bit alike.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "lanthor_cli/command_line.h"
#include "lanthor_f32.h"
#include "positions.h"
#include "search/move_selection.h"

namespace {

int check_forms() {
    using lanthor::bench::position;
    std::vector<const position*> table;
    for (const position& pos : lanthor::bench::fixed_positions()) {
        table.push_back(&pos);
    }
    for (const position& pos : lanthor::bench::scaling_positions()) {
        if (!pos.heavy) {
            table.push_back(&pos);
        }
    }
    for (const position& pos : lanthor::bench::scattered_positions()) {
        table.push_back(&pos);
    }
    int searches = 0;
    int failures = 0;
    for (const position* pos : table) {
        for (int32_t scope : {100, 3}) {
            for (int32_t player : {1, 2}) {
                std::vector<int32_t> board = pos->board;
                std::vector<int32_t> plain_ties(board.size());
                const lanthor::root_scores plain =
                    lanthor::score_root_moves_plain(board.data(), pos->size, pos->last_x,
                                                    pos->last_y, scope, player, plain_ties.data());
                const lanthor::move_memory memory(board.data(), board.data(), pos->size, player);
                const lanthor::root_scores fast = lanthor::score_root_moves(
                    board.data(), pos->size, pos->last_x, pos->last_y, scope, player, memory);
                plain_ties.resize(static_cast<std::size_t>(plain.ties));
                const std::vector<int32_t> ties(memory.tie_list(), memory.tie_list() + fast.ties);
                ++searches;
                if (plain.best != fast.best || plain.candidates != fast.candidates ||
                    plain.evaluations != fast.evaluations || plain_ties != ties ||
                    board != pos->board) {
                    ++failures;
                    std::printf(
                        "MISMATCH %s scope %d player %d: best %d/%d, candidates %d/%d, "
                        "evaluations %lld/%lld, ties %zu/%zu\n",
                        pos->name.c_str(), scope, player, plain.best, fast.best, plain.candidates,
                        fast.candidates, static_cast<long long>(plain.evaluations),
                        static_cast<long long>(fast.evaluations), plain_ties.size(), ties.size());
                }
            }
        }
    }
    std::printf("%d of %d move choices agree\n", searches - failures, searches);
    return failures == 0 ? 0 : 1;
}

// Seconds per call of `choose`: the fastest of several windows of at least
// speed_window each, taken until speed_budget has passed and at least
// speed_windows_least windows are done. Other work on the machine and, under
// Node.js, the compiler's tiers (a function first runs unoptimised) can only
// slow a window down, so the fastest one is the closest to the code's own
// speed, and the same rule natively and in WebAssembly keeps their ratio fair.
constexpr double speed_window = 0.01;
constexpr double speed_budget = 0.1;
constexpr int speed_windows_least = 3;

// A window reads the clock after a quarter more calls each time, not after
// every call: under Node.js a reading is a call out to JavaScript, a few
// percent of a move choice on the small boards and natively far less, and
// it would count in their ratio. A window runs past speed_window by a
// quarter at most.
template <typename Choose>
double seconds_per_call_in_window(Choose& choose) {
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    int calls = 0;
    int next_reading = 1;
    for (;;) {
        choose();
        if (++calls < next_reading) {
            continue;
        }
        const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        if (elapsed >= speed_window) {
            return elapsed / calls;
        }
        next_reading = calls + std::max(1, calls / 4);
    }
}

template <typename Choose>
double seconds_per_call(Choose&& choose) {
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    double fastest = std::numeric_limits<double>::infinity();
    for (int windows = 1;; ++windows) {
        fastest = std::min(fastest, seconds_per_call_in_window(choose));
        const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        if (windows >= speed_windows_least && elapsed >= speed_budget) {
            return fastest;
        }
    }
}

int time_forms() {
    std::printf("%-14s %5s %14s %14s %8s\n", "position", "scope", "incremental", "plain", "ratio");
    for (const lanthor::bench::position& pos : lanthor::bench::scaling_positions()) {
        if (pos.heavy) {
            continue;
        }
        for (int32_t scope : {9, 3}) {
            std::vector<int32_t> board = pos.board;
            std::vector<int32_t> ties(board.size());
            const lanthor::move_memory memory(board.data(), board.data(), pos.size, 1);
            const double fast = seconds_per_call([&] {
                lanthor::score_root_moves(board.data(), pos.size, pos.last_x, pos.last_y, scope, 1,
                                          memory);
            });
            const double plain = seconds_per_call([&] {
                lanthor::score_root_moves_plain(board.data(), pos.size, pos.last_x, pos.last_y,
                                                scope, 1, ties.data());
            });
            std::printf("%-14s %5d %11.4f ms %11.4f ms %7.0fx\n", pos.name.c_str(), scope,
                        fast * 1e3, plain * 1e3, plain / fast);
        }
    }
    return 0;
}

// The calls of --repeat: enough that the one-time work of starting the
// tool, and under Node.js of compiling the module, stays apart in a profile.
constexpr int repeat_calls = 100;

// `what` is a scaling position's name and a scope, "15x15/20/9".
int repeat_move(const std::string& what) {
    const std::size_t slash = what.rfind('/');
    const std::string name = what.substr(0, slash == std::string::npos ? 0 : slash);
    const int32_t scope = slash == std::string::npos ? 0 : std::atoi(what.c_str() + slash + 1);
    for (const lanthor::bench::position& pos : lanthor::bench::scaling_positions()) {
        if (pos.name != name || scope <= 0) {
            continue;
        }
        std::vector<int32_t> board = pos.board;
        const lanthor::move_memory memory(board.data(), board.data(), pos.size, 1);
        int64_t evaluations = 0;
        for (int i = 0; i < repeat_calls; ++i) {
            evaluations += lanthor::score_root_moves(board.data(), pos.size, pos.last_x, pos.last_y,
                                                     scope, 1, memory)
                               .evaluations;
        }
        std::printf("%s scope %d: %d move choices, %lld leaves\n", name.c_str(), scope,
                    repeat_calls, static_cast<long long>(evaluations));
        return 0;
    }
    std::fprintf(stderr, "lanthor-signature: --repeat takes a scaling position and a scope, "
                         "such as 15x15/20/9\n");
    return lanthor::cli::exit_usage;
}

} // namespace

int main(int argc, char** argv) {
    static constexpr std::array<lanthor::cli::known_option, 5> known{{
        {"--forms"},
        {"--speed"},
        {"--repeat", true},
        {"--version"},
        {"--help", false, "-h"},
    }};
    const auto line = lanthor::cli::read_command_line(argc, argv, known);
    if (!line.error.empty() || line.given.size() > 1) {
        std::fprintf(stderr, "lanthor-signature: %s (try --help)\n",
                     line.error.empty() ? "one option at a time" : line.error.c_str());
        return lanthor::cli::exit_usage;
    }
    if (line.has("--help")) {
        std::fputs("usage: lanthor-signature [--forms | --speed | --repeat POSITION/SCOPE |\n"
                   "                         --version | --help]\n"
                   "\n"
                   "Without an option it prints two hashes of the engine's answers, on the fixed\n"
                   "position table and on the scaling table, which the tests compare with\n"
                   "tests/engine_signature.txt.\n"
                   "\n"
                   "Options:\n"
                   "  --forms        check that the incremental and the plain move choice agree\n"
                   "                 on the benchmark positions and the scattered boards (exit\n"
                   "                 status 1 if not)\n"
                   "  --speed        time both forms on the scaling positions (player 1)\n"
                   "  --repeat POSITION/SCOPE\n"
                   "                 run the incremental move choice 100 times on one scaling\n"
                   "                 position (player 1), such as 15x15/20/9, for instruction\n"
                   "                 counts\n"
                   "  --version      print the version and exit\n"
                   "  --help, -h     print this text and exit\n",
                   stdout);
        return 0;
    }
    if (line.has("--version")) {
        lanthor::cli::print_version("lanthor-signature");
        return 0;
    }
    if (line.has("--forms")) {
        return check_forms();
    }
    if (line.has("--speed")) {
        return time_forms();
    }
    for (const lanthor::cli::given_option& option : line.given) {
        if (option.name == "--repeat") {
            return repeat_move(option.value);
        }
    }
    std::printf("%s\n%s\n", lanthor::bench::engine_signature().c_str(),
                lanthor::bench::scaling_signature().c_str());
    return 0;
}
