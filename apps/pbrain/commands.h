// One function per protocol command. Each reads the command's argument
// text, changes the state only when the whole command is valid, and
// appends the lines to print to `out`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brain_state.h"

namespace lanthor::pbrain {

using reply_lines = std::vector<std::string>;

void command_start(brain_state& state, std::string_view args, reply_lines& out);
void command_rectstart(brain_state& state, std::string_view args, reply_lines& out);
void command_restart(brain_state& state, std::string_view args, reply_lines& out);
void command_begin(brain_state& state, std::string_view args, reply_lines& out);
void command_turn(brain_state& state, std::string_view args, reply_lines& out);
void command_takeback(brain_state& state, std::string_view args, reply_lines& out);
void command_info(brain_state& state, std::string_view args, reply_lines& out);
void command_about(brain_state& state, std::string_view args, reply_lines& out);
void command_end(brain_state& state, std::string_view args, reply_lines& out);

// BOARD opens a block; each following line goes to board_line until DONE
// (board_done) closes it.
void command_board(brain_state& state, std::string_view args, reply_lines& out);
void board_line(brain_state& state, std::string_view line, bool overlong);
void board_done(brain_state& state, reply_lines& out);

// The MESSAGE line that opens the brain's first reply of every game and says
// what it does with the engine's fouls.
std::string policy_notice(apps::foul_policy policy);

// The brain's move in the current position: pending messages, then the
// move "x,y" (stored on the board) or an ERROR line.
void reply_with_move(brain_state& state, reply_lines& out);

} // namespace lanthor::pbrain
