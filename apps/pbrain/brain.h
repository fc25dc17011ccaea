// The brain as a whole: protocol lines in, protocol lines out.
//
// handle_line is the single entry for one line of input; session adds the
// byte-level reader in front of it. Neither touches stdin or stdout, so
// both can be driven from tests and fuzzers.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brain_state.h"
#include "line_reader.h"

namespace lanthor::pbrain {

// Answers one line of input (without its terminator). Returns the lines
// to print, in order; none for INFO, END, empty lines and the lines inside
// a BOARD block. After END every line is ignored.
std::vector<std::string> handle_line(brain_state& state, const input_line& line);
std::vector<std::string> handle_line(brain_state& state, std::string_view line);

class session {
public:
    // `costs`: what the engine is known to cost, for a session that should
    // not measure it again (the fuzzer starts thousands of sessions).
    explicit session(brain_options options = {}, cost_table costs = {}) {
        state_.options = options;
        state_.costs = std::move(costs);
    }

    // The next bytes of input; answers every output line they cause.
    std::vector<std::string> feed(std::string_view bytes);
    // End of input: answers for a last line that had no terminator.
    std::vector<std::string> finish();

    // Measures the engine for the time guard (see time_guard.h).
    void calibrate() { pbrain::calibrate(state_.costs); }

    bool ended() const { return state_.ended; }
    const brain_state& state() const { return state_; }

private:
    void answer(const std::vector<input_line>& lines, std::vector<std::string>& out);

    brain_state state_;
    line_reader reader_;
};

} // namespace lanthor::pbrain
