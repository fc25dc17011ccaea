// One line from the manager -> one command.
//
// The first word names the command, in any case; the rest of the line,
// trimmed, is its argument text. Numbers are plain decimal digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lanthor_cli/text.h"

namespace lanthor::pbrain {

using cli::printable;
using cli::trim;

enum class command_kind {
    start,     // START n
    rectstart, // RECTSTART w,h
    restart,   // RESTART
    begin,     // BEGIN
    turn,      // TURN x,y
    board,     // BOARD, then x,y,f lines, then DONE
    done,      // DONE outside a BOARD block
    info,      // INFO key value
    takeback,  // TAKEBACK x,y
    end,       // END
    about,     // ABOUT
    unknown,   // anything else
};

struct command {
    command_kind kind = command_kind::unknown;
    std::string args; // the text after the command word, trimmed
};

// Splits off and recognises the command word. `line` must not be empty
// after trimming.
command parse_command(std::string_view line);

// A decimal number made of digits only, at most 2^31 - 1.
std::optional<int32_t> parse_number(std::string_view text);

// The same for the wider values INFO carries (memory in bytes), at most
// 10^18.
std::optional<int64_t> parse_wide_number(std::string_view text);

// Two or three comma-separated numbers, "x,y" or "x,y,f"; spaces around
// each number are allowed.
struct number_pair {
    int32_t first;
    int32_t second;
};
struct number_triple {
    int32_t first;
    int32_t second;
    int32_t third;
};
std::optional<number_pair> parse_pair(std::string_view text);
std::optional<number_triple> parse_triple(std::string_view text);

// Upper-cased copy, for case-blind comparisons of ASCII words.
std::string to_upper(std::string_view text);

} // namespace lanthor::pbrain
