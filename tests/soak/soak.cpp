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

#include "lanthor_cli/command_line.h"
#include "lanthor_f32.h"

namespace {

constexpr int exit_fault = 1;
// Caps the printing only: later faults still count towards the total and the exit status.
constexpr int max_reported_faults = 10;

// The defaults here are repeated by hand in the help text, and the accepted ranges stand both
// there and in parse_options, so a change to one has to be carried to the others.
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
                "Plays engine-against-engine games through the exported get_best_move and\n"
                "check_game_end of lanthor_f32, the last move as the evaluation centre. Every\n"
                "call is checked: the board restored, the move an empty cell, the referee's\n"
                "status legal and consistent. A game ends at the first verdict.\n"
                "\n"
                "Options:\n"
                "  --games N      games to play, 1 to 100000000 (default 1000)\n"
                "  --min-size A   smallest board size, 1 to 200 (default 5)\n"
                "  --max-size B   largest board size, A to 200 (default 25); each game's size\n"
                "                 is drawn uniformly from A to B\n"
                "  --scope S      evaluation scope, 0 to 1000 (default 9: the whole board)\n"
                "  --seed S       seed of the board sizes (default 1)\n"
                "  --quiet        the summary only, no line per hundred games\n"
                "  --version      print the version and exit\n"
                "  --help, -h     print this text and exit\n"
                "\n"
                "Exit codes: 0 every check held, 1 a fault (the first faults are printed),\n"
                "2 bad arguments.\n");
}

// Being noreturn lets callers that must produce a value, such as the lambdas in parse_options, end
// in this call without a return statement.
[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "lanthor-soak: %s (try --help)\n", message.c_str());
    std::exit(lanthor::cli::exit_usage);
}

options parse_options(int argc, char** argv) {
    // The flag marks the options that take a value. The array length is written out, so a new
    // option needs the 8 raised as well as a branch in the loop below.
    static constexpr std::array<lanthor::cli::known_option, 8> known{{
        {"--games", true},
        {"--min-size", true},
        {"--max-size", true},
        {"--scope", true},
        {"--seed", true},
        {"--quiet"},
        {"--version"},
        {"--help", false, "-h"},
    }};
    const auto line = lanthor::cli::read_command_line(argc, argv, known);
    const auto refuse = [](const std::string& message) -> int { usage_error(message); };
    // A value here means the run is already settled, by a help or version request or a refused
    // command line, and is the status to exit with. Otherwise parsing goes on.
    if (const auto done =
            lanthor::cli::answer_common_options(line, "lanthor-soak", refuse, print_help)) {
        std::exit(*done);
    }
    options opt;
    for (const auto& given : line.given) {
        // Reads the current option's value as a number from lo to hi and exits with the usage
        // message if that fails. The limits passed below all fit the types they are cast to; the
        // largest seed, eighteen nines, is still under the int64_t maximum.
        const auto number = [&given](int64_t lo, int64_t hi) {
            const auto value = lanthor::cli::read_option_number(given.name, given.value, lo, hi);
            if (!value.value) {
                usage_error(value.error);
            }
            return *value.value;
        };
        if (given.name == "--quiet") {
            opt.quiet = true;
        } else if (given.name == "--games") {
            opt.games = static_cast<long>(number(1, 100000000));
        } else if (given.name == "--min-size") {
            opt.min_size = static_cast<int32_t>(number(1, 200));
        } else if (given.name == "--max-size") {
            opt.max_size = static_cast<int32_t>(number(1, 200));
        } else if (given.name == "--scope") {
            opt.scope = static_cast<int32_t>(number(0, 1000));
        } else if (given.name == "--seed") {
            opt.seed = static_cast<uint64_t>(number(0, 999999999999999999));
        }
    }
    // Checked after the loop because the two options may come in either order, and either may be
    // left at its default: --min-size 30 alone is refused against the default maximum of 25.
    if (opt.min_size > opt.max_size) {
        usage_error("--min-size " + std::to_string(opt.min_size) + " is above --max-size " +
                    std::to_string(opt.max_size));
    }
    return opt;
}

// The longest run of `player` through the cell (x, y) in any of the four
// directions, the cell itself included.
int32_t longest_run(const std::vector<int32_t>& board, int32_t size, int32_t x, int32_t y,
                    int32_t player, bool& exactly_five) {
    // One step per line direction; the opposite way along each line comes from the sign in the
    // inner loop.
    static constexpr std::array<std::array<int32_t, 2>, 4> steps = {
        {{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
    int32_t longest = 0;
    exactly_five = false;
    for (const auto& [dx, dy] : steps) {
        // The cell itself is counted without being read, so the caller must already have placed
        // the stone. With stones at x = 3 to 6 and the move at x = 7 on one row, the +1 side adds
        // 0 and the -1 side adds 4, giving 5.
        int32_t run = 1;
        for (int32_t sign : {1, -1}) {
            int32_t cx = x + sign * dx;
            int32_t cy = y + sign * dy;
            // Both coordinates are tested before the index is formed. Without that, a run could
            // wrap round the edge: on a 15-wide board x = 15, y = 0 gives index 15, which is the
            // cell (0, 1).
            while (cx >= 0 && cy >= 0 && cx < size && cy < size &&
                   board[static_cast<std::size_t>(cx + cy * size)] == player) {
                ++run;
                cx += sign * dx;
                cy += sign * dy;
            }
        }
        // Kept apart from the longest run, since one move can make both: a row of six and a column
        // of five return 6 with exactly_five true.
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
    // Tested before the overline, so an exact five wins for the first player even when the same
    // move also makes a longer run in another direction.
    if (player == 1 && five) {
        return LANTHOR_FIRST_PLAYER_WINS;
    }
    if (player == 1 && run > 5) {
        return LANTHOR_FOUL_OVERLINE;
    }
    // The second player has no overline foul: a run of six wins just as five does.
    if (player == 2 && run >= 5) {
        return LANTHOR_SECOND_PLAYER_WINS;
    }
    if (player == 2) {
        return has_empty(board) ? LANTHOR_GAME_ON : LANTHOR_BOARD_FULL;
    }
    return std::nullopt;
}

// Sums over the whole run. A game abandoned on a fault counts in games but adds no outcome, so the
// outcomes can add up to less than games. The map's key order fixes the order of the summary
// lines.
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

// Plays one game on a fresh board, the engine moving for both sides. A bad answer from the engine
// or an unknown status abandons the game, as there is nothing sound to continue from; a status
// that merely disagrees with a check is recorded and play follows it.
void play_game(const options& opt, int32_t size, long game, totals& t) {
    std::vector<int32_t> board(static_cast<std::size_t>(size * size), 0);
    int32_t player = 1;
    // With no last move yet, the centre serves as the first evaluation point; from then on x and y
    // hold the move just played.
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
        // The range tests must come first, as they guard the board lookup.
        if (move < 0 || move >= size * size || board[static_cast<std::size_t>(move)] != 0) {
            fault(t, game, size, n,
                  "get_best_move answered " + std::to_string(move) + ", not an empty cell");
            return;
        }
        ++t.moves;
        board[static_cast<std::size_t>(move)] = player;
        // Undoes index = x + y * size: on a 15-wide board, move 112 gives x = 7 and y = 7.
        x = move % size;
        y = move / size;

        const int32_t status = check_game_end(board.data(), size, x, y, opt.scope, player);
        if (status < -1 || status > 5) {
            fault(t, game, size, n, "unknown status " + std::to_string(status));
            return;
        }
        // Asks again with a larger scope and with zero. The largest scope accepted is 1000, so
        // adding 7 cannot overflow.
        if (check_game_end(board.data(), size, x, y, opt.scope + 7, player) != status ||
            check_game_end(board.data(), size, x, y, 0, player) != status) {
            fault(t, game, size, n, "the status depends on the scope");
        }
        const auto expected = expected_status(board, size, x, y, player);
        if (expected && *expected != status) {
            fault(t, game, size, n,
                  "status " + std::to_string(status) + ", expected " + std::to_string(*expected));
        }
        // Covers what expected_status leaves open for the first player. The two sides are equal
        // exactly when the status is wrong: board full with an empty cell left, or game on with
        // none. For the second player the comparison above has already settled this.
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
        // Swaps 1 and 2.
        player = 3 - player;
    }
}

// Labels for the summary. A game still going on is not recorded as an outcome, so it has no case
// here.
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
    // The generator is used for board sizes alone, one draw per game. The same seed and size
    // limits therefore give the same sequence of sizes with the same standard library, which helps
    // to reach a reported game number again.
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
            // Makes progress show at once when the output goes to a pipe or a file, where it would
            // otherwise sit in the buffer.
            std::fflush(stdout);
        }
    }
    // Taken once before the summary, so that printing is not part of the reported time.
    const double seconds = seconds_since_start();

    std::printf("lanthor-soak: %ld games (sizes %d to %d, scope %d, seed %llu), %ld moves in "
                "%.2f s\n",
                t.games, opt.min_size, opt.max_size, opt.scope,
                static_cast<unsigned long long>(opt.seed), t.moves, seconds);
    for (const auto& [status, count] : t.outcomes) {
        std::printf("  %-20s %ld\n", outcome_name(status), count);
    }
    // Uses the full count, including faults past the printing cap, so a single disagreement
    // anywhere makes the run fail.
    if (t.faults > 0) {
        std::printf("lanthor-soak: %ld faults\n", t.faults);
        return exit_fault;
    }
    std::printf("lanthor-soak: no fault\n");
    return 0;
}
