// pbrain-lanthor: the engine as a Gomocup (Piskvork protocol) brain.
//
// Wires the session to the standard streams: commands from stdin, replies
// on stdout, one flush per line. Nothing else is ever written to stdout.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "brain.h"
#include "command_parser.h"
#include "lanthor_f32.h"

namespace {

constexpr int exit_usage = 2;

void print_help() {
    std::printf("Usage: pbrain-lanthor [--scope N] [--verbose]\n"
                "\n"
                "A five-in-a-row brain for Gomocup managers (Piskvork protocol) built on the\n"
                "lanthor_f32 engine, version %d.%d.%d. The manager writes commands to standard\n"
                "input and reads the replies from standard output.\n"
                "\n"
                "Commands: START n (board sizes %d to %d), RECTSTART n,n (square only), RESTART,\n"
                "BEGIN, TURN x,y, BOARD ... DONE (fields 1 own, 2 opponent; 3 is refused),\n"
                "TAKEBACK x,y, INFO key value, ABOUT, END.\n"
                "\n"
                "The first player (whoever moved first) always plays under renju-style\n"
                "restrictions: exactly five wins; overline, double three and double four lose.\n"
                "\n"
                "Options:\n"
                "  --scope N   evaluation scope passed to the engine (default %d: the whole\n"
                "              board; 5 or less: the 3x3 block around the last move only)\n"
                "  --verbose   diagnostics (time and scope of every move) on standard error\n"
                "  --help      this text\n",
                LANTHOR_VERSION_MAJOR, LANTHOR_VERSION_MINOR, LANTHOR_VERSION_PATCH,
                lanthor::pbrain::min_board_size, lanthor::pbrain::max_board_size,
                lanthor::pbrain::full_scope);
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "pbrain-lanthor: %s (try --help)\n", message.c_str());
    return exit_usage;
}

void print_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    lanthor::pbrain::brain_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            print_help();
            return 0;
        }
        if (arg == "--verbose") {
            options.log = &std::cerr;
        } else if (arg == "--scope") {
            if (i + 1 == argc) {
                return usage_error("--scope needs a number");
            }
            const auto scope = lanthor::pbrain::parse_number(argv[++i]);
            if (!scope) {
                return usage_error("--scope needs a number from 0 up, got '" +
                                   std::string(argv[i]) + "'");
            }
            options.scope = *scope;
        } else {
            return usage_error("unknown option '" + std::string(arg) + "'");
        }
    }

    lanthor::pbrain::session brain(options);
    // Bytes are handed on at each line end, so a command is answered as
    // soon as its line is complete, never held back waiting for more input.
    std::string chunk;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        chunk.push_back(static_cast<char>(c));
        if (c != '\n' && c != '\r' && chunk.size() < lanthor::pbrain::max_line_bytes) {
            continue;
        }
        print_lines(brain.feed(chunk));
        chunk.clear();
        if (brain.ended()) {
            return 0;
        }
    }
    print_lines(brain.feed(chunk));
    if (!brain.ended()) {
        print_lines(brain.finish());
    }
    return 0;
}
