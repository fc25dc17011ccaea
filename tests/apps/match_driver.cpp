// match_driver: two pbrain-lanthor processes play each other, the way a
// Gomocup manager runs a match, with the library's referee judging every
// move.
//
//   match_driver --brain PATH [--brain-arg ARG]... [--sizes N[,N...]] [--games N]
//                [--timeout-turn MS[,MS...]] [--timeout-match MS]
//                [--move-timeout MS] [--max-moves N] [--allow-fouls]
//                [--latency-allowance MS]
//
// Like a tournament manager it starts both brains once and asks ABOUT, then
// plays every game with the same two processes: START and the INFO lines a
// manager sends before each game, BEGIN to one brain, the first move to the
// other as a BOARD block (as c-gomoku-cli does) and TURN from then on, with
// INFO time_left before each move when there is a match time. A reply must
// be exactly "x,y" (MESSAGE lines before it are allowed), on the board and on
// an empty cell, within the turn time and within the match time left. The
// time of a move is what a manager measures, from sending the command to
// reading the move; the brain's own account of it (its --verbose line) must
// fit the turn too. --latency-allowance lets the first exceed the turn by
// that much, for the operating system's share on a loaded machine (a process
// woken from a pipe can wait a scheduler tick, 4 ms, behind other work); the
// brain's own time gets no allowance.
// A first player who loses by a foul while some empty cell was not one is a
// fault too, unless --allow-fouls.
//
// Every size is played --games times for every turn time, alternating which
// brain begins. The brains run with --verbose, and their per-move lines on
// standard error tell how many moves kept the whole-board scope and how
// often the foul guard replaced the engine's answer. Exit status 0 when every
// game ended without a fault; the first fault ends the match.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "lanthor_cli/text.h"
#include "lanthor_f32.h"

namespace {

using lanthor_test::child_process;
using std::chrono::milliseconds;

struct driver_options {
    std::string brain;
    std::vector<std::string> brain_args;
    std::vector<int32_t> sizes{15};
    int32_t games = 2;
    std::vector<int64_t> timeouts_turn_ms{5000};
    int64_t timeout_match_ms = 0;
    milliseconds move_timeout{30000};
    std::optional<int32_t> max_moves;
    bool allow_fouls = false;
    double latency_allowance_ms = 0;
};

struct fault {
    std::string what;
};

struct move_reply {
    int32_t x;
    int32_t y;
    double ms;
    bool whole_board; // the brain's log says the engine had the whole board at a wide scope
    bool guard_replaced;
    double brain_ms; // the time the brain's log gives, 0 when it gives none
};

// "pbrain-lanthor: 7,7 for player 1 in 1.25 ms ..."
double logged_ms(const std::string& log) {
    const std::size_t at = log.find(" in ");
    return at == std::string::npos ? 0.0 : std::atof(log.c_str() + at + 4);
}

std::optional<int32_t> number(std::string_view text) {
    const auto value = lanthor::cli::parse_decimal(text, 999'999'999);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

// "...: whole board, scope 100, ..." with a scope above the narrow one.
bool whole_board_scope(const std::string& log) {
    const std::string key = ": whole board, scope ";
    const std::size_t at = log.find(key);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t begin = at + key.size();
    const std::size_t end = log.find(',', begin);
    const auto scope = number(std::string_view(log).substr(begin, end - begin));
    return scope && *scope > LANTHOR_NARROW_SCOPE;
}

class brain_process {
public:
    brain_process(const driver_options& options, std::string name)
        : child_(argv_for(options), true), options_(options), name_(std::move(name)) {}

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
        // --verbose writes its line before the move, so it is there by now.
        move_reply move{*x, *y, ms, false, false, 0.0};
        for (const std::string& log : child_.read_error_lines(milliseconds(1000))) {
            last_log_ = log;
            move.brain_ms = logged_ms(log);
            move.whole_board = whole_board_scope(log);
            move.guard_replaced =
                log.find("played the engine's best cell without a foul") != std::string::npos ||
                log.find("played the best point without a foul") != std::string::npos;
        }
        return move;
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

    const std::string& name() const { return name_; }
    // The brain's own account of its last move, for fault reports.
    const std::string& last_log() const { return last_log_; }

private:
    static std::vector<std::string> argv_for(const driver_options& options) {
        std::vector<std::string> argv{options.brain, "--verbose"};
        argv.insert(argv.end(), options.brain_args.begin(), options.brain_args.end());
        return argv;
    }

    child_process child_;
    const driver_options& options_;
    std::string name_;
    std::string last_log_;
};

struct game_result {
    int32_t moves = 0;
    int32_t status = LANTHOR_GAME_ON;
    double slowest_ms = 0;
    int32_t whole_board_moves = 0;
    int32_t guard_replacements = 0;
    int32_t avoidable_fouls = 0;
    double widest_gap_ms = 0;      // reply time beyond the brain's own account
    int32_t over_turn = 0;         // replies past the turn within the latency allowance
    double least_time_left_ms = 0; // of the match clock, when there is one
};

bool is_foul(int32_t status) {
    return status == LANTHOR_FOUL_OVERLINE || status == LANTHOR_FOUL_DOUBLE_THREE ||
           status == LANTHOR_FOUL_DOUBLE_FOUR;
}

// Whether the first player had an empty cell other than `played` that is
// no foul, on the board before that move.
bool foul_had_an_alternative(std::vector<int32_t> board, int32_t size, int32_t played) {
    board[static_cast<std::size_t>(played)] = 0;
    for (int32_t cell = 0; cell < size * size; ++cell) {
        if (cell != played && board[static_cast<std::size_t>(cell)] == 0 &&
            !is_foul(check_game_end(board.data(), size, cell % size, cell / size, 0, 1))) {
            return true;
        }
    }
    return false;
}

// One game between the same two processes as every other game of the match:
// START has to leave nothing of the game before.
game_result play_game(const driver_options& options, int64_t timeout_turn_ms, brain_process& first,
                      brain_process& second, int32_t size) {
    const std::vector<brain_process*> by_colour{&first, &second};
    const std::string start = "START " + std::to_string(size);
    for (brain_process* brain : by_colour) {
        brain->expect(start, "OK");
        brain->send("INFO rule 4");
        brain->send("INFO timeout_turn " + std::to_string(timeout_turn_ms));
        brain->send("INFO timeout_match " + std::to_string(options.timeout_match_ms));
        brain->send("INFO max_memory 83886080");
        brain->send("INFO game_type 1");
    }
    std::vector<double> time_left_ms(2, static_cast<double>(options.timeout_match_ms));

    std::vector<int32_t> board(static_cast<std::size_t>(size * size), 0);
    game_result result;
    std::optional<move_reply> last;
    const int32_t move_cap = options.max_moves.value_or(size * size);
    while (result.moves < move_cap) {
        const int32_t player = result.moves % 2 == 0 ? 1 : 2;
        const std::size_t side = static_cast<std::size_t>(player - 1);
        brain_process& brain = *by_colour[side];
        std::vector<std::string> lines;
        if (options.timeout_match_ms > 0) {
            lines.push_back("INFO time_left " +
                            std::to_string(static_cast<int64_t>(time_left_ms[side])));
        }
        if (!last) {
            lines.push_back("BEGIN");
        } else {
            const std::string xy = std::to_string(last->x) + "," + std::to_string(last->y);
            if (result.moves == 1) {
                lines.insert(lines.end(), {"BOARD", xy + ",2", "DONE"});
            } else {
                lines.push_back("TURN " + xy);
            }
        }
        const move_reply move = brain.move_after(lines, board, size);
        const std::string where = std::to_string(move.x) + "," + std::to_string(move.y);
        const double turn = static_cast<double>(timeout_turn_ms);
        if (timeout_turn_ms > 0 &&
            (move.ms > turn + options.latency_allowance_ms || move.brain_ms > turn)) {
            throw fault{brain.name() + " lost on time: " + where + " took " +
                        std::to_string(move.ms) + " ms of a " + std::to_string(timeout_turn_ms) +
                        " ms turn, move " + std::to_string(result.moves + 1) + "\n  " +
                        brain.last_log()};
        }
        result.over_turn += timeout_turn_ms > 0 && move.ms > turn ? 1 : 0;
        time_left_ms[side] -= move.ms;
        result.least_time_left_ms = std::min(time_left_ms[0], time_left_ms[1]);
        if (options.timeout_match_ms > 0 && time_left_ms[side] < 0) {
            throw fault{brain.name() + " lost on time: the match time ran out at move " +
                        std::to_string(result.moves + 1) + "\n  " + brain.last_log()};
        }
        const int32_t cell = move.x + move.y * size;
        board[static_cast<std::size_t>(cell)] = player;
        ++result.moves;
        result.slowest_ms = std::max(result.slowest_ms, move.ms);
        result.widest_gap_ms = std::max(result.widest_gap_ms, move.ms - move.brain_ms);
        result.whole_board_moves += move.whole_board ? 1 : 0;
        result.guard_replacements += move.guard_replaced ? 1 : 0;
        last = move;
        result.status = check_game_end(board.data(), size, move.x, move.y, 0, player);
        if (is_foul(result.status) && foul_had_an_alternative(board, size, cell)) {
            ++result.avoidable_fouls;
            if (!options.allow_fouls) {
                throw fault{brain.name() + " lost by a foul at " + where +
                            " while another empty cell was no foul"};
            }
        }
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
    std::fprintf(
        stderr,
        "match_driver: %s\n"
        "usage: match_driver --brain PATH [--brain-arg ARG]... [--sizes N[,N...]]\n"
        "                    [--games N] [--timeout-turn MS[,MS...]] [--timeout-match MS]\n"
        "                    [--move-timeout MS] [--max-moves N] [--allow-fouls]\n"
        "                    [--latency-allowance MS]\n",
        message.c_str());
    return 2;
}

std::optional<std::vector<int32_t>> number_list(const std::string& value) {
    std::vector<int32_t> numbers;
    for (std::size_t begin = 0; begin <= value.size();) {
        const std::size_t comma = std::min(value.find(',', begin), value.size());
        const auto n = number(std::string_view(value).substr(begin, comma - begin));
        if (!n) {
            return std::nullopt;
        }
        numbers.push_back(*n);
        begin = comma + 1;
    }
    return numbers;
}

struct totals {
    int32_t games = 0;
    int32_t moves = 0;
    int32_t whole_board_moves = 0;
    int32_t guard_replacements = 0;
    int32_t avoidable_fouls = 0;
    int32_t fouls = 0;
    double slowest_ms = 0;
    double widest_gap_ms = 0;
    int32_t over_turn = 0;
};

} // namespace

int main(int argc, char** argv) {
    driver_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            usage("plays pbrain-lanthor against itself and judges every move");
            return 0;
        }
        if (arg == "--allow-fouls") {
            options.allow_fouls = true;
            continue;
        }
        if (i + 1 == argc) {
            return usage(std::string(arg) + " needs a value");
        }
        const std::string value = argv[++i];
        const auto n = number(value);
        if (arg == "--brain") {
            options.brain = value;
        } else if (arg == "--brain-arg") {
            options.brain_args.push_back(value);
        } else if (arg == "--sizes") {
            const auto sizes = number_list(value);
            if (!sizes || *std::min_element(sizes->begin(), sizes->end()) < 5) {
                return usage("--sizes needs sizes of 5 or more, got '" + value + "'");
            }
            options.sizes = *sizes;
        } else if (arg == "--timeout-turn") {
            const auto turns = number_list(value);
            if (!turns) {
                return usage("--timeout-turn needs numbers, got '" + value + "'");
            }
            options.timeouts_turn_ms.assign(turns->begin(), turns->end());
        } else if (!n) {
            return usage(std::string(arg) + " needs a number, got '" + value + "'");
        } else if (arg == "--games") {
            options.games = *n;
        } else if (arg == "--timeout-match") {
            options.timeout_match_ms = *n;
        } else if (arg == "--move-timeout") {
            options.move_timeout = milliseconds(*n);
        } else if (arg == "--max-moves") {
            options.max_moves = *n;
        } else if (arg == "--latency-allowance") {
            options.latency_allowance_ms = *n;
        } else {
            return usage("unknown option '" + std::string(arg) + "'");
        }
    }
    if (options.brain.empty()) {
        return usage("--brain is required");
    }

    std::vector<std::string> summary;
    totals all;
    try {
        brain_process a(options, "brain A");
        brain_process b(options, "brain B");
        for (brain_process* brain : {&a, &b}) {
            brain->send("ABOUT");
            if (brain->reply("ABOUT").rfind("name=\"pbrain-lanthor\"", 0) != 0) {
                throw fault{"ABOUT answer does not start with the name"};
            }
        }
        for (const int64_t turn : options.timeouts_turn_ms) {
            for (const int32_t size : options.sizes) {
                totals here;
                for (int32_t game = 0; game < options.games; ++game, ++all.games) {
                    const bool a_first = all.games % 2 == 0;
                    std::printf("game %d on %dx%d, turn %lld ms, brain %s first: ", all.games + 1,
                                size, size, static_cast<long long>(turn), a_first ? "A" : "B");
                    std::fflush(stdout);
                    const game_result r = a_first ? play_game(options, turn, a, b, size)
                                                  : play_game(options, turn, b, a, size);
                    std::printf("%d moves, %s; slowest reply %.1f ms; whole-board scope on %d; "
                                "foul guard replaced %d",
                                r.moves, verdict_text(r.status), r.slowest_ms, r.whole_board_moves,
                                r.guard_replacements);
                    if (options.timeout_match_ms > 0) {
                        std::printf("; match time left at least %.1f ms", r.least_time_left_ms);
                    }
                    std::printf("\n");
                    std::fflush(stdout);
                    for (totals* t : {&here, &all}) {
                        t->moves += r.moves;
                        t->whole_board_moves += r.whole_board_moves;
                        t->guard_replacements += r.guard_replacements;
                        t->avoidable_fouls += r.avoidable_fouls;
                        t->fouls += is_foul(r.status) ? 1 : 0;
                        t->slowest_ms = std::max(t->slowest_ms, r.slowest_ms);
                        t->widest_gap_ms = std::max(t->widest_gap_ms, r.widest_gap_ms);
                        t->over_turn += r.over_turn;
                    }
                }
                char line[240];
                std::snprintf(line, sizeof line,
                              "%3dx%-3d turn %5lld ms: %4d moves, whole-board scope on %4d "
                              "(%5.1f%%), slowest reply %7.1f ms (%.1f ms outside the brain), "
                              "%d late by the pipe alone",
                              size, size, static_cast<long long>(turn), here.moves,
                              here.whole_board_moves,
                              here.moves > 0 ? 100.0 * here.whole_board_moves / here.moves : 0.0,
                              here.slowest_ms, here.widest_gap_ms, here.over_turn);
                summary.emplace_back(line);
            }
        }
        a.finish();
        b.finish();
    } catch (const fault& f) {
        std::printf("FAULT: %s\n", f.what.c_str());
        return 1;
    }
    std::printf("%d games, no fault; %d first-player fouls (%d with another cell free), the "
                "foul guard replaced %d engine answers\n",
                all.games, all.fouls, all.avoidable_fouls, all.guard_replacements);
    for (const std::string& line : summary) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
