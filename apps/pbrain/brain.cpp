/*
 * Turns input into reply lines for one brain_state. A session feeds raw bytes to its line reader,
 * passes each finished line through handle_line and joins the replies in order. handle_line offers
 * a line to an open BOARD block first, and only a line the block does not consume is parsed and
 * run as a command. The state carries over from one line to the next, so lines must be handled in
 * the order they arrived.
 */
#include "brain.h"

#include "command_parser.h"
#include "commands.h"

namespace lanthor::pbrain {

namespace {

using command_function = void (*)(brain_state&, std::string_view, reply_lines&);

// Null means that no handler exists. handle_line answers DONE before it asks, so there a null
// result leads to the UNKNOWN reply.
command_function function_for(command_kind kind) {
    switch (kind) {
    case command_kind::start:
        return command_start;
    case command_kind::rectstart:
        return command_rectstart;
    case command_kind::restart:
        return command_restart;
    case command_kind::begin:
        return command_begin;
    case command_kind::turn:
        return command_turn;
    case command_kind::board:
        return command_board;
    case command_kind::info:
        return command_info;
    case command_kind::takeback:
        return command_takeback;
    case command_kind::end:
        return command_end;
    case command_kind::about:
        return command_about;
    case command_kind::done:
    case command_kind::unknown:
        break;
    }
    return nullptr;
}

// A line inside a BOARD block. Answers false when the line is a command
// that ends the block early and must be handled as a command; a manager
// that lost its place must not leave the brain deaf until some DONE.
bool block_line(brain_state& state, std::string_view text, bool overlong, reply_lines& out) {
    // An overlong line is not parsed: the default command has the kind unknown, so the line goes
    // to board_line with its flag set, even if it begins with a command word.
    const command cmd = overlong ? command{} : parse_command(text);
    if (cmd.kind != command_kind::unknown) {
        if (cmd.kind == command_kind::done) {
            board_done(state, out);
            return true;
        }
        // Closes the block and drops its stones before the command runs, so the next line is not
        // taken for a stone line.
        state.block = {};
        // END calls for no reply, so it closes the block silently.
        if (cmd.kind != command_kind::end) {
            out.push_back("ERROR BOARD block ended by '" + printable(text) +
                          "' before DONE; position unchanged");
        }
        return false;
    }
    board_line(state, text, overlong);
    return true;
}

} // namespace

std::vector<std::string> handle_line(brain_state& state, const input_line& line) {
    reply_lines out;
    // Set before any parsing, so that the time spent on the line counts towards the move.
    state.line_started = std::chrono::steady_clock::now();
    const std::string_view text = trim(line.text);
    // An overlong line is kept even when its text is blank, because it still has to be reported or
    // passed to the block.
    if (state.ended || (text.empty() && !line.overlong)) {
        return out;
    }
    if (state.block.open && block_line(state, text, line.overlong, out)) {
        return out;
    }
    if (line.overlong) {
        out.push_back("ERROR line longer than " + std::to_string(max_line_bytes) +
                      " bytes ignored");
        return out;
    }
    const command cmd = parse_command(text);
    // Reached only with no block open, since an open block consumes its own DONE.
    if (cmd.kind == command_kind::done) {
        out.push_back("ERROR DONE without BOARD");
    } else if (const command_function run = function_for(cmd.kind)) {
        run(state, cmd.args, out);
    } else {
        out.push_back("UNKNOWN " + printable(text));
    }
    return out;
}

std::vector<std::string> handle_line(brain_state& state, std::string_view line) {
    return handle_line(state, input_line{std::string(line), false});
}

void session::answer(const std::vector<input_line>& lines, std::vector<std::string>& out) {
    for (const input_line& line : lines) {
        auto replies = handle_line(state_, line);
        out.insert(out.end(), replies.begin(), replies.end());
    }
}

std::vector<std::string> session::feed(std::string_view bytes) {
    std::vector<input_line> lines;
    reader_.feed(bytes, lines);
    std::vector<std::string> out;
    answer(lines, out);
    return out;
}

std::vector<std::string> session::finish() {
    std::vector<std::string> out;
    if (auto last = reader_.finish()) {
        // The last line takes the same path as the others, so a final command without a terminator
        // still runs.
        answer({*last}, out);
    }
    return out;
}

} // namespace lanthor::pbrain
