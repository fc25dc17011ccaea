// lanthor-soak: many engine-against-engine games through the exported entry
// points, as a host would play them, checking every call.
//
// Per get_best_move: the board comes back unchanged, and the answer is an
// empty cell (or -1, which is only right on a full board). Per
// check_game_end: the status is a known code, the same whatever the scope,
// fits the player who moved, and agrees with a plain recount of the five or
// longer run through the move. A game stops at the first verdict.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lanthor_f32.h"

namespace {

constexpr int exit_fault = 1;
constexpr int exit_usage = 2;
constexpr int max_reported_faults = 10;

struct options {
    long games = 1000;
    int32_t min_size = 5;
    int32_t max_size = 25;
    int32_t scope = 9; // 6 or more: the whole board is evaluated
    uint64_t seed = 1;
    bool quiet = false;
};

void print_help() {
    std::printf("Usage: lanthor-soak [--games N] [--min-size A] [--max-size B] [--scope S]\n"
                "                    [--seed S] [--quiet]\n"
                "\n"
                "Plays N engine-against-engine games (default 1000) through the exported\n"
                "get_best_move and check_game_end of lanthor_f32, on board sizes drawn\n"
                "uniformly from A to B (default 5 to 25) with the seed S (default 1), the\n"
                "last move as the evaluation centre and scope S (default 9, the whole board).\n"
                "Every call is checked: the board restored, the move an empty cell, the\n"
                "referee's status legal and consistent. A game ends at the first verdict.\n"
                "\n"
                "Prints a summary (games, moves, outcomes, time) and exits 0 when every\n"
                "check held, 1 on a fault (the first faults are printed), 2 on bad usage.\n"
                "  --quiet   the summary only, no line per hundred games\n"
                "  --help    this text\n");
}

std::optional<long> parse_long(std::string_view text, long lo, long hi) {
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) {
        return std::nullopt;
    }
    return v;
}

[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "lanthor-soak: %s (see --help)\n", message.c_str());
    std::exit(exit_usage);
}

options parse_options(int argc, char** argv) {
    options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            print_help();
            std::exit(0);
        }
        if (arg == "--quiet") {
            opt.quiet = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage_error("unknown option or missing value: " + std::string(arg));
        }
        const std::string_view value = argv[++i];
        const auto number = [&](long lo, long hi) {
            const auto v = parse_long(value, lo, hi);
            if (!v) {
                usage_error(std::string(arg) + " needs a whole number from " + std::to_string(lo) +
                            " to " + std::to_string(hi) + ", got '" + std::string(value) + "'");
            }
            return *v;
        };
        if (arg == "--games") {
            opt.games = number(1, 100000000);
        } else if (arg == "--min-size") {
            opt.min_size = static_cast<int32_t>(number(1, 200));
        } else if (arg == "--max-size") {
            opt.max_size = static_cast<int32_t>(number(1, 200));
        } else if (arg == "--scope") {
            opt.scope = static_cast<int32_t>(number(0, 1000));
        } else if (arg == "--seed") {
            opt.seed = static_cast<uint64_t>(number(0, 999999999999999999L));
        } else {
            usage_error("unknown option: " + std::string(arg));
        }
    }
    if (opt.min_size > opt.max_size) {
        usage_error("--min-size is above --max-size");
    }
    return opt;
}

// The longest run of `player` through the cell (x, y) in any of the four
// directions, the cell itself included.
int32_t longest_run(const std::vector<int32_t>& board, int32_t size, int32_t x, int32_t y,
                    int32_t player, bool& exactly_five) {
    static constexpr std::array<std::array<int32_t, 2>, 4> steps = {
        {{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
    int32_t longest = 0;
    exactly_five = false;
    for (const auto& [dx, dy] : steps) {
        int32_t run = 1;
        for (int32_t sign : {1, -1}) {
            int32_t cx = x + sign * dx;
            int32_t cy = y + sign * dy;
            while (cx >= 0 && cy >= 0 && cx < size && cy < size &&
                   board[static_cast<std::size_t>(cx + cy * size)] == player) {
                ++run;
                cx += sign * dx;
                cy += sign * dy;
            }
        }
        exactly_five = exactly_five || run == 5;
        longest = std::max(longest, run);
    }
    return longest;
}

bool has_empty(const std::vector<int32_t>& board) {
    for (int32_t v : board) {
        if (v == 0) {
            return true;
        }
    }
    return false;
}

// The status the referee must give, as far as fives and overlines and the
// full board decide it; nullopt when only the threes and fours could decide
// (the first player's double-three and double-four fouls, or play on).
std::optional<int32_t> expected_status(const std::vector<int32_t>& board, int32_t size, int32_t x,
                                       int32_t y, int32_t player) {
    bool five = false;
    const int32_t run = longest_run(board, size, x, y, player, five);
    if (player == 1 && five) {
        return LANTHOR_FIRST_PLAYER_WINS;
    }
    if (player == 1 && run > 5) {
        return LANTHOR_FOUL_OVERLINE;
    }
    if (player == 2 && run >= 5) {
        return LANTHOR_SECOND_PLAYER_WINS;
    }
    if (player == 2) {
        return has_empty(board) ? LANTHOR_GAME_ON : LANTHOR_BOARD_FULL;
    }
    return std::nullopt;
}

struct totals {
    long games = 0;
    long moves = 0;
    long faults = 0;
    std::map<int32_t, long> outcomes;
};

void fault(totals& t, long game, int32_t size, std::size_t move_number, const std::string& what) {
    if (++t.faults <= max_reported_faults) {
        std::fprintf(stderr, "FAULT game %ld (size %d), move %zu: %s\n", game, size, move_number,
                     what.c_str());
    }
}

void play_game(const options& opt, int32_t size, long game, totals& t) {
    std::vector<int32_t> board(static_cast<std::size_t>(size * size), 0);
    int32_t player = 1;
    int32_t x = size / 2;
    int32_t y = size / 2;
    for (std::size_t n = 1;; ++n) {
        const std::vector<int32_t> before = board;
        const int32_t move = get_best_move(board.data(), size, x, y, opt.scope, player);
        if (board != before) {
            fault(t, game, size, n, "get_best_move left the board changed");
            return;
        }
        if (move == -1) {
            // The referee ends a game on a full board, so there is always an
            // empty cell when the engine is asked.
            fault(t, game, size, n, "get_best_move answered -1 with empty cells left");
            return;
        }
        if (move < 0 || move >= size * size || board[static_cast<std::size_t>(move)] != 0) {
            fault(t, game, size, n,
                  "get_best_move answered " + std::to_string(move) + ", not an empty cell");
            return;
        }
        ++t.moves;
        board[static_cast<std::size_t>(move)] = player;
        x = move % size;
        y = move / size;

        const int32_t status = check_game_end(board.data(), size, x, y, opt.scope, player);
        if (status < -1 || status > 5) {
            fault(t, game, size, n, "unknown status " + std::to_string(status));
            return;
        }
        if (check_game_end(board.data(), size, x, y, opt.scope + 7, player) != status ||
            check_game_end(board.data(), size, x, y, 0, player) != status) {
            fault(t, game, size, n, "the status depends on the scope");
        }
        const auto expected = expected_status(board, size, x, y, player);
        if (expected && *expected != status) {
            fault(t, game, size, n,
                  "status " + std::to_string(status) + ", expected " + std::to_string(*expected));
        }
        if (player == 1 && (status == LANTHOR_GAME_ON || status == LANTHOR_BOARD_FULL) &&
            (status == LANTHOR_BOARD_FULL) == has_empty(board)) {
            fault(t, game, size, n,
                  "status " + std::to_string(status) + " on a board that is " +
                      (has_empty(board) ? "not " : "") + "full");
        }
        if (status != LANTHOR_GAME_ON) {
            ++t.outcomes[status];
            return;
        }
        player = 3 - player;
    }
}

const char* outcome_name(int32_t status) {
    switch (status) {
    case LANTHOR_FIRST_PLAYER_WINS:
        return "first player wins";
    case LANTHOR_SECOND_PLAYER_WINS:
        return "second player wins";
    case LANTHOR_FOUL_OVERLINE:
        return "foul: overline";
    case LANTHOR_FOUL_DOUBLE_THREE:
        return "foul: double three";
    case LANTHOR_FOUL_DOUBLE_FOUR:
        return "foul: double four";
    case LANTHOR_BOARD_FULL:
        return "board full";
    default:
        return "?";
    }
}

} // namespace

int main(int argc, char** argv) {
    const options opt = parse_options(argc, argv);
    std::mt19937_64 sizes(opt.seed);
    std::uniform_int_distribution<int32_t> size_of(opt.min_size, opt.max_size);

    totals t;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds_since_start = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (long g = 1; g <= opt.games; ++g) {
        play_game(opt, size_of(sizes), g, t);
        ++t.games;
        if (!opt.quiet && g % 100 == 0) {
            std::printf("%ld games, %ld moves, %.1f s\n", g, t.moves, seconds_since_start());
            std::fflush(stdout);
        }
    }
    const double seconds = seconds_since_start();

    std::printf("lanthor-soak: %ld games (sizes %d to %d, scope %d, seed %llu), %ld moves in "
                "%.2f s\n",
                t.games, opt.min_size, opt.max_size, opt.scope,
                static_cast<unsigned long long>(opt.seed), t.moves, seconds);
    for (const auto& [status, count] : t.outcomes) {
        std::printf("  %-20s %ld\n", outcome_name(status), count);
    }
    if (t.faults > 0) {
        std::printf("lanthor-soak: %ld faults\n", t.faults);
        return exit_fault;
    }
    std::printf("lanthor-soak: no fault\n");
    return 0;
}
