// lanthor-play: five-in-a-row against the lanthor_f32 engine in a terminal.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "lanthor_f32.h"
#include "terminal_game.h"

namespace {

constexpr int exit_usage = 2;

void print_help() {
    std::printf("Usage: lanthor-play [--human first|second] [--size N] [--scope N]\n"
                "       lanthor-play --auto [--size N] [--scope N] [--moves N]\n"
                "\n"
                "Five in a row against the lanthor_f32 engine (version %d.%d.%d), or the engine\n"
                "against itself with --auto. X moves first and plays under restrictions:\n"
                "exactly five wins; an overline, a double three or a double four loses. O wins\n"
                "with five or more.\n"
                "\n"
                "Moves are typed one per line, as a column letter and a row number (h8, with\n"
                "row 1 at the top) or as 0-based x,y (7,7 is h8). Commands: undo, hint, help,\n"
                "quit. Moves may come from a pipe; the end of input ends the game.\n"
                "\n"
                "Options:\n"
                "  --human first|second  your side (default first: you play X)\n"
                "  --size N              board size, %d to %d (default %d)\n"
                "  --scope N             engine evaluation scope (default %d: the whole board;\n"
                "                        5 or less: the 3x3 block around the last move)\n"
                "  --auto                the engine plays both sides\n"
                "  --moves N             stop after N moves in all\n"
                "  --help                this text\n",
                LANTHOR_VERSION_MAJOR, LANTHOR_VERSION_MINOR, LANTHOR_VERSION_PATCH,
                lanthor::play::min_board_size, lanthor::play::max_board_size,
                lanthor::play::default_board_size, lanthor::play::full_scope);
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "lanthor-play: %s (try --help)\n", message.c_str());
    return exit_usage;
}

// A whole decimal number within [low, high].
std::optional<int32_t> bounded_number(std::string_view text, int32_t low, int32_t high) {
    const auto value = lanthor::apps::parse_decimal(text, high);
    if (!value || *value < low) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

} // namespace

int main(int argc, char** argv) {
    lanthor::play::play_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            print_help();
            return 0;
        }
        if (arg == "--auto") {
            options.auto_play = true;
            continue;
        }
        const bool takes_value =
            arg == "--human" || arg == "--size" || arg == "--scope" || arg == "--moves";
        if (!takes_value) {
            return usage_error("unknown option '" + std::string(arg) + "'");
        }
        if (i + 1 == argc) {
            return usage_error(std::string(arg) + " needs a value");
        }
        const std::string_view value = argv[++i];
        if (arg == "--human") {
            if (value != "first" && value != "second") {
                return usage_error("--human takes first or second, got '" + std::string(value) +
                                   "'");
            }
            options.human =
                value == "first" ? lanthor::apps::first_player : lanthor::apps::second_player;
        } else if (arg == "--size") {
            const auto size =
                bounded_number(value, lanthor::play::min_board_size, lanthor::play::max_board_size);
            if (!size) {
                return usage_error("--size takes a number from " +
                                   std::to_string(lanthor::play::min_board_size) + " to " +
                                   std::to_string(lanthor::play::max_board_size) + ", got '" +
                                   std::string(value) + "'");
            }
            options.size = *size;
        } else if (arg == "--scope") {
            const auto scope = bounded_number(value, 0, 999999999);
            if (!scope) {
                return usage_error("--scope takes a number from 0 up, got '" + std::string(value) +
                                   "'");
            }
            options.scope = *scope;
        } else {
            const auto moves = bounded_number(value, 1, 999999999);
            if (!moves) {
                return usage_error("--moves takes a number from 1 up, got '" + std::string(value) +
                                   "'");
            }
            options.max_moves = *moves;
        }
    }
    return lanthor::play::run_game(std::cin, std::cout, options);
}
