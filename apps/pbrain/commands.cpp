/*
 * Turns each protocol command into changes of the brain's state and lines of reply. A command
 * rejected for its arguments leaves the stones on the board as they were. BEGIN, TURN and a
 * finished BOARD settle which colour the brain has in state.own and end in reply_with_move, which
 * sends the waiting messages, lets choose_move pick a cell and plays it. INFO writes no reply of
 * its own: its complaints wait in state.pending_messages for the next move. BOARD lines gather in
 * state.block until board_done replays them on a fresh record and swaps that in.
 */
#include "commands.h"

#include <ostream>
#include <utility>

#include "command_parser.h"
#include "lanthor_f32.h"
#include "line_reader.h"
#include "move_choice.h"

namespace lanthor::pbrain {

namespace {

using apps::game_record;
using apps::point;

constexpr int32_t field_own = 1;
constexpr int32_t field_opponent = 2;
constexpr int32_t field_continuous = 3;

std::string coord_text(point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

std::string about_line() {
    return "name=\"pbrain-lanthor\", version=\"" + std::to_string(LANTHOR_VERSION_MAJOR) + "." +
           std::to_string(LANTHOR_VERSION_MINOR) + "." + std::to_string(LANTHOR_VERSION_PATCH) +
           "\", author=\"The lanthor developers\", country=\"-\"";
}

// Resets what belongs to one game, a half-read BOARD block included, and leaves settings, options
// and measured costs alone, so INFO values other than the time left carry over. The colour stays 0
// until BEGIN, TURN or BOARD decides it, and clearing the two flags lets both notices appear
// again.
void new_game(brain_state& state, int32_t size) {
    state.game.emplace(size);
    state.own = 0;
    state.time_left_ms.reset();
    state.rule_notice_given = false;
    state.policy_notice_given = false;
    state.block = {};
}

bool have_game(const brain_state& state, reply_lines& out) {
    if (!state.game) {
        out.push_back("ERROR no board yet: send START first");
        return false;
    }
    return true;
}

bool no_arguments(std::string_view name, std::string_view args, reply_lines& out) {
    if (!args.empty()) {
        out.push_back("ERROR " + std::string(name) + " takes no arguments, got '" +
                      printable(args) + "'");
        return false;
    }
    return true;
}

// "x,y" naming a cell of the board, or nullopt after an ERROR line.
std::optional<int32_t> board_cell(const game_record& game, std::string_view name,
                                  std::string_view args, reply_lines& out) {
    const auto pair = parse_pair(args);
    if (!pair) {
        out.push_back("ERROR " + std::string(name) + " needs x,y, got '" + printable(args) + "'");
        return std::nullopt;
    }
    if (!game.on_board(pair->first, pair->second)) {
        const std::string edge = std::to_string(game.size());
        out.push_back("ERROR " + coord_text({pair->first, pair->second}) + " is off the " + edge +
                      "x" + edge + " board");
        return std::nullopt;
    }
    return game.cell_of({pair->first, pair->second});
}

// The size stays 64 bits wide until it has passed the range check: cast first, 4294967311 would
// become 15 and look like an ordinary board. A refused size leaves the game in progress untouched.
void start_game(brain_state& state, int64_t size, reply_lines& out) {
    if (size < min_board_size || size > max_board_size) {
        out.push_back("ERROR board size " + std::to_string(size) + " not supported (sizes " +
                      std::to_string(min_board_size) + " to " + std::to_string(max_board_size) +
                      " only)");
        return;
    }
    new_game(state, static_cast<int32_t>(size));
    out.push_back("OK");
}

// The one notice per game that INFO rule asked for other restrictions
// than the ones the engine always plays.
void queue_rule_notice(brain_state& state) {
    // The flag is set only once a notice is queued, so an INFO rule that arrives in mid-game can
    // still cause one at the next move. A rule of 0 has no bit set and gets the notice; no rule at
    // all does not.
    if (state.rule_notice_given || !state.settings.rule ||
        (*state.settings.rule & rule_renju_bit) != 0) {
        return;
    }
    state.rule_notice_given = true;
    state.pending_messages.push_back(
        "MESSAGE INFO rule " + std::to_string(*state.settings.rule) +
        " is not supported: pbrain-lanthor plays renju-style restrictions for the first player "
        "(exactly five wins; overline, double three and double four are fouls)");
}

// The one notice per game of what the brain does with the engine's fouls,
// so that whoever reads the manager's log knows which policy played. Only
// the first player can foul: a brain playing second says nothing, and one
// that becomes the first player later in the game (a BOARD) says it then.
void queue_policy_notice(brain_state& state) {
    if (state.policy_notice_given || state.own != apps::first_player) {
        return;
    }
    state.policy_notice_given = true;
    state.pending_messages.push_back(policy_notice(state.options.fouls));
}

} // namespace

std::string policy_notice(apps::foul_policy policy) {
    return policy == apps::foul_policy::avoid
               ? "MESSAGE pbrain-lanthor avoids fouls: as the first player it plays the engine's "
                 "best cell that is not an overline, double three or double four whenever there "
                 "is one (--pure turns this off)"
               : "MESSAGE pbrain-lanthor plays the engine's moves unchanged (--pure): as the "
                 "first player it may play an overline, a double three or a double four";
}

void reply_with_move(brain_state& state, reply_lines& out) {
    game_record& game = *state.game;
    // Both notices are queued before the copy below, or they would wait for the next move. They
    // land behind any INFO complaints already pending.
    queue_policy_notice(state);
    queue_rule_notice(state);
    out.insert(out.end(), state.pending_messages.begin(), state.pending_messages.end());
    state.pending_messages.clear();
    if (game.to_move() != state.own) {
        out.push_back("ERROR it is not the brain's turn");
        return;
    }

    const move_report report = choose_move(state, state.line_started);
    if (state.options.log != nullptr) {
        *state.options.log << describe_move(state, report) << '\n';
    }
    const int32_t cell = report.move.cell;
    if (cell == -1) {
        out.push_back("ERROR no move left");
        return;
    }
    if (!game.is_empty_cell(cell)) {
        out.push_back("ERROR the engine answered cell " + std::to_string(cell) +
                      ", which is not an empty cell of the board");
        return;
    }
    // Recorded before it is reported, so that at the next TURN the opponent is the side to move.
    game.play(cell);
    out.push_back(coord_text(game.point_of(cell)));
}

void command_start(brain_state& state, std::string_view args, reply_lines& out) {
    const auto size = parse_wide_number(args);
    if (!size) {
        out.push_back("ERROR START needs a board size, got '" + printable(args) + "'");
        return;
    }
    start_game(state, *size, out);
}

void command_rectstart(brain_state& state, std::string_view args, reply_lines& out) {
    const auto pair = parse_pair(args);
    if (!pair) {
        out.push_back("ERROR RECTSTART needs width,height, got '" + printable(args) + "'");
        return;
    }
    if (pair->first != pair->second) {
        out.push_back("ERROR rectangular boards are not supported, only square ones");
        return;
    }
    start_game(state, pair->first, out);
}

void command_restart(brain_state& state, std::string_view args, reply_lines& out) {
    if (!no_arguments("RESTART", args, out) || !have_game(state, out)) {
        return;
    }
    // The size is passed by value, so it survives when new_game destroys the old record to build
    // the new one.
    new_game(state, state.game->size());
    out.push_back("OK");
}

void command_begin(brain_state& state, std::string_view args, reply_lines& out) {
    if (!no_arguments("BEGIN", args, out) || !have_game(state, out)) {
        return;
    }
    if (!state.game->no_stones()) {
        out.push_back("ERROR BEGIN needs an empty board");
        return;
    }
    // Must come before reply_with_move, which refuses to move unless this colour is the side to
    // move.
    state.own = apps::first_player;
    reply_with_move(state, out);
}

void command_turn(brain_state& state, std::string_view args, reply_lines& out) {
    if (!have_game(state, out)) {
        return;
    }
    game_record& game = *state.game;
    const auto cell = board_cell(game, "TURN", args, out);
    if (!cell) {
        return;
    }
    if (!game.is_empty_cell(*cell)) {
        out.push_back("ERROR " + coord_text(game.point_of(*cell)) + " is already taken");
        return;
    }
    // An empty board is exempt, because the opponent may open there whatever colour own still
    // holds; the next step then makes the brain second player.
    if (!game.no_stones() && game.to_move() == state.own) {
        out.push_back("ERROR not the opponent's turn: the opponent made the last move");
        return;
    }
    if (game.no_stones()) {
        state.own = apps::second_player;
    }
    game.play(*cell);
    reply_with_move(state, out);
}

void command_takeback(brain_state& state, std::string_view args, reply_lines& out) {
    if (!have_game(state, out)) {
        return;
    }
    game_record& game = *state.game;
    const auto cell = board_cell(game, "TAKEBACK", args, out);
    if (!cell) {
        return;
    }
    const std::string where = coord_text(game.point_of(*cell));
    if (game.at(*cell) == apps::empty_cell) {
        out.push_back("ERROR " + where + " holds no stone");
        return;
    }
    if (!game.take_back_stone(*cell)) {
        out.push_back("ERROR " + where + " is not a stone of the side that moved last");
        return;
    }
    // With no stones left the colour is open again: BEGIN makes the brain first player, TURN
    // second.
    if (game.no_stones()) {
        state.own = 0;
    }
    out.push_back("OK");
}

void command_info(brain_state& state, std::string_view args, reply_lines& /*out*/) {
    std::size_t key_end = 0;
    // Splits at the first space or tab. For "time_left -250" the key becomes TIME_LEFT and the
    // text -250; without a blank the text is empty.
    while (key_end < args.size() && args[key_end] != ' ' && args[key_end] != '\t') {
        ++key_end;
    }
    const std::string key = to_upper(args.substr(0, key_end));
    const std::string_view text = trim(args.substr(key_end));
    const bool known = key == "TIMEOUT_TURN" || key == "TIMEOUT_MATCH" || key == "TIME_LEFT" ||
                       key == "MAX_MEMORY" || key == "GAME_TYPE" || key == "RULE";
    if (!known) {
        return; // evaluate, folder and keys of other brains
    }
    // Managers may report a negative time left once a player is over time.
    // Any other negative value is refused as such, not as a non-number.
    const bool negative = !text.empty() && text.front() == '-';
    // The sign is cut off before parsing, so -250 gives the value 250 and a separate flag. That
    // lets the next test tell a negative number from text such as -abc, which falls through to the
    // complaint about a non-number.
    const auto value = parse_wide_number(negative ? text.substr(1) : text);
    if (negative && value && key != "TIME_LEFT") {
        state.pending_messages.push_back("MESSAGE INFO " + printable(args) +
                                         " ignored: the value must not be negative");
        return;
    }
    // Rule and game type are stored in 32 bits, so larger values are refused before the casts
    // below; the times and the memory limit keep the full width.
    if (!value || ((key == "RULE" || key == "GAME_TYPE") && *value > INT32_MAX)) {
        state.pending_messages.push_back("MESSAGE INFO " + printable(args) +
                                         " ignored: the value is not a number");
        return;
    }
    if (key == "TIMEOUT_TURN") {
        state.settings.timeout_turn_ms = *value;
    } else if (key == "TIMEOUT_MATCH") {
        state.settings.timeout_match_ms = *value;
    } else if (key == "TIME_LEFT") {
        // Being over time is stored as 0, not as an absent value, because choose_move takes an
        // absent time left to mean no limit from this side.
        state.time_left_ms = negative ? 0 : *value;
    } else if (key == "MAX_MEMORY") {
        state.settings.max_memory = *value;
    } else if (key == "GAME_TYPE") {
        state.settings.game_type = static_cast<int32_t>(*value);
    } else {
        state.settings.rule = static_cast<int32_t>(*value);
    }
}

void command_about(brain_state& /*state*/, std::string_view /*args*/, reply_lines& out) {
    out.push_back(about_line());
}

void command_end(brain_state& state, std::string_view /*args*/, reply_lines& /*out*/) {
    state.ended = true;
}

void command_board(brain_state& state, std::string_view args, reply_lines& /*out*/) {
    state.block = {};
    state.block.open = true;
    if (!args.empty()) {
        // The block opens even with a bad argument, so the stone lines that follow are still taken
        // as part of it and the one ERROR appears at DONE.
        state.block.error = "BOARD takes no arguments, got '" + printable(args) + "'";
    }
}

void board_line(brain_state& state, std::string_view line, bool overlong) {
    board_block& block = state.block;
    if (!block.error.empty()) {
        return; // the block is rejected already; keep the first reason
    }
    // A block with more stones than the largest board has cells must be wrong, so collecting stops
    // there and the block cannot grow without end.
    constexpr std::size_t most_stones =
        static_cast<std::size_t>(max_board_size) * static_cast<std::size_t>(max_board_size);
    // Tested before parsing, because an overlong line holds only its kept beginning, which might
    // read as a valid stone.
    if (overlong) {
        block.error = "a BOARD line is longer than " + std::to_string(max_line_bytes) + " bytes";
        return;
    }
    const auto stone = parse_triple(line);
    if (!stone) {
        block.error = "BOARD line '" + printable(line) + "' is not x,y,f";
        return;
    }
    if (block.stones.size() == most_stones) {
        block.error = "more BOARD lines than cells";
        return;
    }
    block.stones.push_back({stone->first, stone->second, stone->third});
}

void board_done(brain_state& state, reply_lines& out) {
    // Taking the block out and resetting the state first closes it on every path below, the ERROR
    // returns included.
    board_block block = std::move(state.block);
    state.block = {};
    if (!have_game(state, out)) {
        return;
    }
    if (!block.error.empty()) {
        out.push_back("ERROR " + block.error + "; position unchanged");
        return;
    }
    const int32_t size = state.game->size();
    // The position is built on a separate record of the same size, so a failure at any stone
    // leaves the current game as it was.
    game_record check(size);
    std::vector<int32_t> own_cells;
    std::vector<int32_t> opponent_cells;
    std::vector<bool> named(static_cast<std::size_t>(check.cell_count()), false);
    for (const board_stone& stone : block.stones) {
        const std::string where = coord_text({stone.x, stone.y});
        if (!check.on_board(stone.x, stone.y)) {
            out.push_back("ERROR BOARD stone " + where + " is off the board; position unchanged");
            return;
        }
        const int32_t cell = check.cell_of({stone.x, stone.y});
        if (named[static_cast<std::size_t>(cell)]) {
            out.push_back("ERROR BOARD names " + where + " twice; position unchanged");
            return;
        }
        named[static_cast<std::size_t>(cell)] = true;
        if (stone.field == field_own) {
            own_cells.push_back(cell);
        } else if (stone.field == field_opponent) {
            opponent_cells.push_back(cell);
        } else if (stone.field == field_continuous) {
            out.push_back("ERROR BOARD field 3 (continuous game) is not supported; position "
                          "unchanged");
            return;
        } else {
            out.push_back("ERROR BOARD field " + std::to_string(stone.field) + " at " + where +
                          " is not 1 or 2; position unchanged");
            return;
        }
    }

    // The brain is to move, so with equal counts it moved first, and with
    // one opponent stone more the opponent did.
    int32_t own = 0;
    // Three own and three opponent stones make the brain first player, two own and three opponent
    // stones second player; three own and two opponent stones are refused. An empty block counts
    // as equal, so the brain opens.
    if (own_cells.size() == opponent_cells.size()) {
        own = apps::first_player;
    } else if (opponent_cells.size() == own_cells.size() + 1) {
        own = apps::second_player;
    } else {
        out.push_back("ERROR BOARD has " + std::to_string(own_cells.size()) + " own and " +
                      std::to_string(opponent_cells.size()) +
                      " opponent stones: the opponent must have as many or one more; position "
                      "unchanged");
        return;
    }
    const auto& first = own == apps::first_player ? own_cells : opponent_cells;
    const auto& second = own == apps::first_player ? opponent_cells : own_cells;
    // Stones are played in turn, as in a real game. Own A and opponent B, C give B, A, C; own A, D
    // and opponent B, C give A, B, D, C. Either way the opponent's last listed stone is played
    // last, which makes it the last move around which choose_move plans.
    for (std::size_t i = 0; i < first.size(); ++i) {
        check.play(first[i]);
        if (i < second.size()) {
            check.play(second[i]);
        }
    }
    // Reached only when the whole block is valid. Unlike new_game this keeps the time left and the
    // notice flags, so a notice already given in this game is not repeated.
    state.game = std::move(check);
    state.own = own;
    reply_with_move(state, out);
}

} // namespace lanthor::pbrain
