// lanthor-play: five-in-a-row against the lanthor_f32 engine in a terminal.
#include <array>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "lanthor_cli/command_line.h"
#include "lanthor_cli/text.h"
#include "lanthor_f32.h"
#include "sgf.h"
#include "terminal_game.h"

namespace {

namespace apps = lanthor::apps;
namespace cli = lanthor::cli;
namespace play = lanthor::play;

// The entries marked true are the ones whose value is read in main. The array size has to follow
// the list: more entries than 11 won't compile, but fewer would compile and leave blank options at
// the end.
constexpr std::array<cli::known_option, 11> known_options{{
    {"--human", true},
    {"--size", true},
    {"--scope", true},
    {"--moves", true},
    {"--load", true},
    {"--auto"},
    {"--quiet"},
    {"--pure"},
    {"--show-fouls"},
    {"--version"},
    {"--help", false, "-h"},
}};

// The eight %d fields are filled strictly in order: three version numbers, the smallest, largest
// and default board size, the default scope, and the narrow scope. A field added to the text needs
// its argument at the same place in the list.
void print_help() {
    std::printf(
        "Usage: lanthor-play [--human first|second] [--size N] [--load FILE] [options]\n"
        "       lanthor-play --auto [--size N] [--load FILE] [options]\n"
        "\n"
        "Five in a row against the lanthor_f32 engine (version %d.%d.%d), or the engine\n"
        "against itself with --auto. X moves first and plays under restrictions:\n"
        "exactly five wins; an overline, a double three or a double four loses. O wins\n"
        "with five or more.\n"
        "\n"
        "Moves are typed one per line, as a column letter and a row number (h8, with\n"
        "row 1 at the top) or as 0-based x,y (7,7 is h8). Commands: undo, new [N] [x|o],\n"
        "hint, analysis, fouls, save [FILE], help, quit; undo takes back your last move\n"
        "and the engine's reply to it, if it made one, after a game ends too. Moves\n"
        "may come from a pipe; the end of input ends the program.\n"
        "\n"
        "Options:\n"
        "  --human first|second  your side (default first: you play X)\n"
        "  --size N              board size, %d to %d (default %d)\n"
        "  --scope N             engine evaluation scope (default %d: the whole board;\n"
        "                        %d or less: the 3x3 block around the last move)\n"
        "  --auto                the engine plays both sides\n"
        "  --moves N             stop after N moves in all\n"
        "  --load FILE           replay the moves of an SGF file first (its size is the\n"
        "                        board's), then play on from there\n"
        "  --quiet               print the moves, the final board and the verdict only:\n"
        "                        no other boards, no prompts\n"
        "  --pure                the engine plays its first choice even when that is a\n"
        "                        foul; without it, as X it plays its best cell that is not\n"
        "                        a foul whenever there is one\n"
        "  --show-fouls          mark with ! the cells where X may not play, on every\n"
        "                        board drawn with X to move\n"
        "  --version             print the version and exit\n"
        "  --help, -h            print this text and exit\n"
        "\n"
        "Exit codes: 0 the game was finished (a win, a foul or a full board), 1 it was\n"
        "left unfinished (quit, end of input, the --moves limit), 2 bad arguments.\n",
        LANTHOR_VERSION_MAJOR, LANTHOR_VERSION_MINOR, LANTHOR_VERSION_PATCH, play::min_board_size,
        play::max_board_size, play::default_board_size, play::full_scope, LANTHOR_NARROW_SCOPE);
}

bool stdout_is_terminal() {
#ifdef _WIN32
    return false; // a Windows console paints ANSI colours only when asked to: plain marks there
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

// Returns the exit code instead of exiting, so main can report and leave in one return statement.
// It is also handed to answer_common_options as the way to report errors.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "lanthor-play: %s (try --help)\n", message.c_str());
    return play::exit_bad_arguments;
}

// The moves of an SGF file, replayed by the referee.
std::string load_game(const std::string& path, play::play_options& options) {
    // An empty return value means success; otherwise the text is the message for usage_error. The
    // options are written only after the file has been read and parsed, so a failed load leaves
    // them as they were.
    std::string error;
    const auto text = play::read_small_file(path, play::max_sgf_bytes, error);
    if (!text) {
        return error;
    }
    // The size limits are the same as for --size, so a file can't bring in a board that the
    // command line would refuse.
    const play::sgf_result read = play::load_sgf(*text, play::min_board_size, play::max_board_size);
    if (!read.game) {
        return cli::printable(path) + ": " + read.error;
    }
    // Playing the moves through a game record, rather than copying them from the file, turns
    // points into cells for this board size and makes the opening the record's own move list.
    apps::game_record game(read.game->size);
    for (const apps::point p : read.game->moves) {
        game.play(game.cell_of(p));
    }
    options.size = read.game->size;
    options.opening = game.moves();
    options.opening_name = path;
    return {};
}

} // namespace

int main(int argc, char** argv) {
    const cli::command_line line = cli::read_command_line(argc, argv, known_options);
    // A value here is an exit code for a run that is already settled, so nothing below is checked
    // or started.
    if (const auto done =
            cli::answer_common_options(line, "lanthor-play", usage_error, print_help)) {
        return *done;
    }
    // Conflicts are looked for before any value is read, so they are reported whatever the order
    // of the options and even if a value is bad as well.
    if (line.has("--auto") && line.has("--human")) {
        return usage_error("--auto and --human exclude each other: with --auto the engine plays "
                           "both sides");
    }
    if (line.has("--load") && line.has("--size")) {
        return usage_error("--load and --size exclude each other: the file gives the size");
    }

    play::play_options options;
    for (const cli::given_option& option : line.given) {
        // The lambda refers to the current option, so it is good for this pass of the loop only.
        // It keeps each numeric branch down to its two limits.
        const auto number = [&option](int64_t low, int64_t high) {
            return cli::read_option_number(option.name, option.value, low, high);
        };
        // Stays empty for options without a number. The check after the branches can then tell "no
        // number expected" from "number expected but not readable".
        std::optional<cli::option_number> value;
        if (option.name == "--auto") {
            options.auto_play = true;
        } else if (option.name == "--quiet") {
            options.quiet = true;
        } else if (option.name == "--show-fouls") {
            options.show_fouls = true;
        } else if (option.name == "--pure") {
            options.fouls = apps::foul_policy::pure;
        } else if (option.name == "--human") {
            if (option.value != "first" && option.value != "second") {
                return usage_error("--human takes first or second, not '" +
                                   cli::printable(option.value) + "'");
            }
            options.human = option.value == "first" ? LANTHOR_FIRST_PLAYER : LANTHOR_SECOND_PLAYER;
        } else if (option.name == "--size") {
            value = number(play::min_board_size, play::max_board_size);
            // The 0 only stands in for a failed read and never reaches a game, because the check
            // below returns first. --scope and --moves rely on the same check.
            options.size = static_cast<int32_t>(value->value.value_or(0));
        } else if (option.name == "--scope") {
            // The upper limit keeps the 64-bit result within int32_t, so the cast loses nothing.
            // Zero is a valid scope, while --moves starts at 1.
            value = number(0, INT32_MAX);
            options.scope = static_cast<int32_t>(value->value.value_or(0));
        } else if (option.name == "--moves") {
            value = number(1, INT32_MAX);
            options.max_moves = static_cast<int32_t>(value->value.value_or(0));
        }
        if (value && !value->value) {
            return usage_error(value->error);
        }
    }
    // Loading waits for a second pass, so a bad option anywhere on the line is reported before a
    // file is opened. It also lets the file's size replace the default in options.
    for (const cli::given_option& option : line.given) {
        if (option.name == "--load") {
            if (const std::string error = load_game(option.value, options); !error.empty()) {
                return usage_error(error);
            }
        }
    }
    // The boards go to standard output, so that is the stream to ask about; input may be a pipe
    // while output is still a terminal.
    options.colour = play::colour_wanted(stdout_is_terminal());
    return play::run_game(std::cin, std::cout, options);
}
