// pbrain-lanthor: the engine as a Gomocup (Piskvork protocol) brain.
//
// Wires the session to the standard streams: commands from stdin, replies
// on stdout, one flush per line. Nothing else is ever written to stdout.
#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "brain.h"
#include "command_parser.h"
#include "lanthor_cli/command_line.h"
#include "lanthor_f32.h"

namespace {

namespace apps = lanthor::apps;
namespace cli = lanthor::cli;

// The loop in main acts on the first three, so an option added here also needs a branch there.
// Only --scope is followed by a value.
constexpr std::array<cli::known_option, 5> known_options{{
    {"--scope", true},
    {"--pure"},
    {"--verbose"},
    {"--version"},
    {"--help", false, "-h"},
}};

// The arguments after the text must keep the order of its %d fields: three version parts, the two
// board sizes, the default scope and the narrow scope.
void print_help() {
    std::printf("Usage: pbrain-lanthor [--scope N] [--pure] [--verbose]\n"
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
                "  --scope N    evaluation scope passed to the engine (default %d: the whole\n"
                "               board; %d or less: the 3x3 block around the last move only)\n"
                "  --pure       answer exactly what the engine answers, even a foul; without it\n"
                "               the brain as first player plays the engine's best cell that is\n"
                "               not a foul whenever there is one\n"
                "  --verbose    one line per move on standard error: its time against the\n"
                "               budget, the scope and board part the engine got, the best\n"
                "               score and how many cells tied for it, and any foul the brain\n"
                "               avoided\n"
                "  --version    print the version and exit\n"
                "  --help, -h   print this text and exit\n"
                "\n"
                "Exit codes: 0 after END or the end of input, 2 for a bad command line.\n",
                LANTHOR_VERSION_MAJOR, LANTHOR_VERSION_MINOR, LANTHOR_VERSION_PATCH,
                lanthor::pbrain::min_board_size, lanthor::pbrain::max_board_size,
                lanthor::pbrain::full_scope, LANTHOR_NARROW_SCOPE);
}

// Returns the exit code instead of exiting, so main can return it directly and
// answer_common_options can be given the function.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "pbrain-lanthor: %s (try --help)\n", message.c_str());
    return cli::exit_usage;
}

void print_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        // Standard output to a pipe is normally buffered in blocks; without the flush a reply
        // could sit there while the manager's clock runs.
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    const cli::command_line line = cli::read_command_line(argc, argv, known_options);
    // A value here is the exit code of a run that is already settled, so no session is built.
    if (const auto done =
            cli::answer_common_options(line, "pbrain-lanthor", usage_error, print_help)) {
        return *done;
    }
    lanthor::pbrain::brain_options options;
    for (const cli::given_option& option : line.given) {
        if (option.name == "--verbose") {
            options.log = &std::cerr;
        } else if (option.name == "--pure") {
            options.fouls = apps::foul_policy::pure;
        } else if (option.name == "--scope") {
            // The bounds 0 and INT32_MAX keep the cast to 32 bits below from changing the number.
            const auto scope = cli::read_option_number(option.name, option.value, 0, INT32_MAX);
            if (!scope.value) {
                return usage_error(scope.error);
            }
            options.scope = static_cast<int32_t>(*scope.value);
        }
    }

    lanthor::pbrain::session brain(options);
    // Measured now, while no manager waits for a move, so that the time
    // guard's first prediction already rests on this process's speed.
    brain.calibrate();
    // Bytes are handed on at each line end, so a command is answered as
    // soon as its line is complete, never held back waiting for more input.
    std::string chunk;
    // An int holds EOF apart from every byte value, which a char could not.
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        chunk.push_back(static_cast<char>(c));
        // A CR also hands the chunk on, so the LF of a CR LF arrives in the next chunk and is left
        // for line_reader to skip. The size limit keeps the chunk bounded: a line of 5000 bytes
        // and its LF goes out as 4096 and then 905 bytes.
        if (c != '\n' && c != '\r' && chunk.size() < lanthor::pbrain::max_line_bytes) {
            continue;
        }
        print_lines(brain.feed(chunk));
        chunk.clear();
        // Leaves at once after END, without waiting for more input or its end.
        if (brain.ended()) {
            return 0;
        }
    }
    // At the end of input the chunk holds what followed the last handover, perhaps nothing. It is
    // fed first so that finish can complete a last line without terminator.
    print_lines(brain.feed(chunk));
    if (!brain.ended()) {
        print_lines(brain.finish());
    }
    return 0;
}
