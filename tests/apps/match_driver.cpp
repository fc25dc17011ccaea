// match_driver: two pbrain-lanthor processes play each other, the way a
// Gomocup manager runs a match, with the library's referee judging every
// move.
//
//   match_driver --brain PATH [--sizes N[,N...]] [--games N] [--timeout-turn MS]
//                [--move-timeout MS] [--max-moves N]
//
// Like a tournament manager it starts both brains once and asks ABOUT, then
// plays every game with the same two processes: START and the INFO lines a
// manager sends before each game, BEGIN to one brain, the first move to the
// other as a BOARD block (as c-gomoku-cli does) and TURN from then on. A
// reply must be exactly "x,y" (MESSAGE lines before it are allowed), on the
// board and on an empty cell, within the move timeout. Each size is played
// --games times, alternating which brain begins. Exit status 0 when every
// game ended without a protocol fault; the first fault ends the match.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "common/text.h"
#include "lanthor_f32.h"

namespace {

using lanthor_test::child_process;
using std::chrono::milliseconds;

struct driver_options {
    std::string brain;
    std::vector<int32_t> sizes{15};
    int32_t games = 2;
    int64_t timeout_turn_ms = 5000;
    milliseconds move_timeout{30000};
    std::optional<int32_t> max_moves;
};

struct fault {
    std::string what;
};

struct move_reply {
    int32_t x;
    int32_t y;
    double ms;
};

std::optional<int32_t> number(std::string_view text) {
    const auto value = lanthor::apps::parse_decimal(text, 999'999'999);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

class brain_process {
public:
    brain_process(const driver_options& options, std::string name)
        : child_({options.brain}), options_(options), name_(std::move(name)) {}

    void send(const std::string& line) {
        if (!child_.write(line + "\n")) {
            throw fault{name_ + " closed its input before '" + line + "'"};
        }
    }

    std::string reply(const std::string& after) {
        auto line = child_.read_line(options_.move_timeout);
        if (!line) {
            throw fault{name_ + (child_.timed_out() ? " timed out" : " exited") + " after '" +
                        after + "'"};
        }
        return *line;
    }

    void expect(const std::string& line, const std::string& wanted) {
        send(line);
        const std::string got = reply(line);
        if (got != wanted) {
            throw fault{name_ + " answered '" + got + "' to '" + line + "', not '" + wanted + "'"};
        }
    }

    // Sends the lines and reads the move that follows them.
    move_reply move_after(const std::vector<std::string>& lines, const std::vector<int32_t>& board,
                          int32_t size) {
        const auto started = std::chrono::steady_clock::now();
        for (const std::string& line : lines) {
            send(line);
        }
        std::string got = reply(lines.front());
        while (got.rfind("MESSAGE ", 0) == 0 || got.rfind("DEBUG ", 0) == 0) {
            got = reply(lines.front());
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        const std::size_t comma = got.find(',');
        const auto x = number(std::string_view(got).substr(0, comma));
        const auto y = comma == std::string::npos ? std::nullopt
                                                  : number(std::string_view(got).substr(comma + 1));
        if (!x || !y) {
            throw fault{name_ + " answered '" + got + "' to '" + lines.front() +
                        "', which is not exactly x,y"};
        }
        if (*x >= size || *y >= size) {
            throw fault{name_ + " played " + got + ", off the board"};
        }
        if (board[static_cast<std::size_t>(*x + *y * size)] != 0) {
            throw fault{name_ + " played " + got + ", a taken cell"};
        }
        return {*x, *y, ms};
    }

    void finish() {
        send("END");
        child_.close_input();
        const auto left = child_.read_line(options_.move_timeout);
        if (left) {
            throw fault{name_ + " printed '" + *left + "' after END"};
        }
        const int code = child_.wait();
        if (code != 0) {
            throw fault{name_ + " exited with status " + std::to_string(code) + " after END"};
        }
    }

private:
    child_process child_;
    const driver_options& options_;
    std::string name_;
};

struct game_result {
    int32_t moves = 0;
    int32_t status = LANTHOR_GAME_ON;
    double slowest_ms = 0;
};

// One game between the same two processes as every other game of the match:
// START has to leave nothing of the game before.
game_result play_game(const driver_options& options, brain_process& first, brain_process& second,
                      int32_t size) {
    const std::vector<brain_process*> by_colour{&first, &second};
    const std::string start = "START " + std::to_string(size);
    for (brain_process* brain : by_colour) {
        brain->expect(start, "OK");
        brain->send("INFO rule 4");
        brain->send("INFO timeout_turn " + std::to_string(options.timeout_turn_ms));
        brain->send("INFO timeout_match 0");
        brain->send("INFO max_memory 83886080");
        brain->send("INFO game_type 1");
    }

    std::vector<int32_t> board(static_cast<std::size_t>(size * size), 0);
    game_result result;
    std::optional<move_reply> last;
    const int32_t move_cap = options.max_moves.value_or(size * size);
    while (result.moves < move_cap) {
        const int32_t player = result.moves % 2 == 0 ? 1 : 2;
        brain_process& brain = *by_colour[static_cast<std::size_t>(player - 1)];
        std::vector<std::string> lines;
        if (!last) {
            lines = {"BEGIN"};
        } else {
            const std::string xy = std::to_string(last->x) + "," + std::to_string(last->y);
            lines = result.moves == 1 ? std::vector<std::string>{"BOARD", xy + ",2", "DONE"}
                                      : std::vector<std::string>{"TURN " + xy};
        }
        const move_reply move = brain.move_after(lines, board, size);
        board[static_cast<std::size_t>(move.x + move.y * size)] = player;
        ++result.moves;
        result.slowest_ms = std::max(result.slowest_ms, move.ms);
        last = move;
        result.status = check_game_end(board.data(), size, move.x, move.y, 0, player);
        if (result.status != LANTHOR_GAME_ON) {
            break;
        }
    }
    return result;
}

const char* verdict_text(int32_t status) {
    switch (status) {
    case LANTHOR_GAME_ON:
        return "stopped at the move cap";
    case LANTHOR_FIRST_PLAYER_WINS:
        return "first player wins with five";
    case LANTHOR_SECOND_PLAYER_WINS:
        return "second player wins with five";
    case LANTHOR_FOUL_OVERLINE:
        return "first player's overline: second player wins";
    case LANTHOR_FOUL_DOUBLE_THREE:
        return "first player's double three: second player wins";
    case LANTHOR_FOUL_DOUBLE_FOUR:
        return "first player's double four: second player wins";
    case LANTHOR_BOARD_FULL:
        return "board full: draw";
    default:
        return "unknown status";
    }
}

int usage(const std::string& message) {
    std::fprintf(stderr,
                 "match_driver: %s\n"
                 "usage: match_driver --brain PATH [--size N] [--games N] [--timeout-turn MS]\n"
                 "                    [--move-timeout MS] [--max-moves N]\n",
                 message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    driver_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            usage("plays pbrain-lanthor against itself and judges every move");
            return 0;
        }
        if (i + 1 == argc) {
            return usage(std::string(arg) + " needs a value");
        }
        const std::string value = argv[++i];
        const auto n = number(value);
        if (arg == "--brain") {
            options.brain = value;
        } else if (arg == "--sizes") {
            options.sizes.clear();
            for (std::size_t begin = 0; begin <= value.size();) {
                const std::size_t comma = std::min(value.find(',', begin), value.size());
                const auto size = number(std::string_view(value).substr(begin, comma - begin));
                if (!size || *size < 5) {
                    return usage("--sizes needs sizes of 5 or more, got '" + value + "'");
                }
                options.sizes.push_back(*size);
                begin = comma + 1;
            }
        } else if (!n) {
            return usage(std::string(arg) + " needs a number, got '" + value + "'");
        } else if (arg == "--games") {
            options.games = *n;
        } else if (arg == "--timeout-turn") {
            options.timeout_turn_ms = *n;
        } else if (arg == "--move-timeout") {
            options.move_timeout = milliseconds(*n);
        } else if (arg == "--max-moves") {
            options.max_moves = *n;
        } else {
            return usage("unknown option '" + std::string(arg) + "'");
        }
    }
    if (options.brain.empty()) {
        return usage("--brain is required");
    }

    try {
        brain_process a(options, "brain A");
        brain_process b(options, "brain B");
        for (brain_process* brain : {&a, &b}) {
            brain->send("ABOUT");
            if (brain->reply("ABOUT").rfind("name=\"pbrain-lanthor\"", 0) != 0) {
                throw fault{"ABOUT answer does not start with the name"};
            }
        }
        int32_t played = 0;
        for (const int32_t size : options.sizes) {
            for (int32_t game = 0; game < options.games; ++game, ++played) {
                const bool a_first = played % 2 == 0;
                std::printf("game %d on %dx%d, brain %s first: ", played + 1, size, size,
                            a_first ? "A" : "B");
                std::fflush(stdout);
                const game_result result =
                    a_first ? play_game(options, a, b, size) : play_game(options, b, a, size);
                std::printf("%d moves, %s; slowest reply %.1f ms\n", result.moves,
                            verdict_text(result.status), result.slowest_ms);
                std::fflush(stdout);
            }
        }
        a.finish();
        b.finish();
        std::printf("%d games, no protocol fault\n", played);
    } catch (const fault& f) {
        std::printf("FAULT: %s\n", f.what.c_str());
        return 1;
    }
    return 0;
}
