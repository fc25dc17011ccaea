// Command lines of the programs: one reading of options and one set of
// messages, so that every program follows the same conventions:
//   --name value  and  --name=value   an option with a value
//   --name                            a flag (a flag given a value is refused)
//   --help, --version                 every program has both
// Anything else, an unknown option or a stray word, is refused, and the
// program exits with exit_usage after one line on standard error.
//
// Header-only and outside apps/, so that the host programs, the benchmark
// and the test tools (the soak runner, the signature tool) follow the same
// rules without any of them seeing another's code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lanthor_cli/text.h"
#include "lanthor_f32.h"

namespace lanthor::cli {

// The exit code for a command line the program cannot run with.
inline constexpr int exit_usage = 2;

struct known_option {
    std::string_view name; // "--size"
    bool takes_value = false;
    std::string_view alias = {}; // "-h" for --help
};

struct given_option {
    std::string_view name; // the known option's name, also when its alias was typed
    std::string value;     // empty for a flag
};

struct command_line {
    std::vector<given_option> given; // in the order typed
    std::string error;               // the first fault; empty when there is none

    bool has(std::string_view name) const {
        for (const given_option& option : given) {
            if (option.name == name) {
                return true;
            }
        }
        return false;
    }
};

inline command_line read_command_line(int argc, const char* const* argv,
                                      std::span<const known_option> options) {
    command_line line;
    const auto fail = [&line](std::string message) {
        line.given.clear();
        line.error = std::move(message);
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::size_t equals = arg.find('=');
        const bool long_form = arg.size() > 2 && arg.substr(0, 2) == "--";
        const std::string_view name = long_form ? arg.substr(0, equals) : arg;
        const known_option* known = nullptr;
        for (const known_option& candidate : options) {
            if (candidate.name == name || (!candidate.alias.empty() && candidate.alias == name)) {
                known = &candidate;
            }
        }
        if (known == nullptr) {
            return fail(arg.empty() || arg[0] != '-'
                            ? "unexpected argument '" + printable(arg) + "'"
                            : "unknown option '" + printable(name) + "'");
        }
        given_option option{known->name, {}};
        if (long_form && equals != std::string_view::npos) {
            if (!known->takes_value) {
                return fail(std::string(known->name) + " takes no value");
            }
            option.value = std::string(arg.substr(equals + 1));
        } else if (known->takes_value) {
            if (i + 1 == argc) {
                return fail(std::string(known->name) + " needs a value");
            }
            option.value = argv[++i];
        }
        line.given.push_back(std::move(option));
    }
    return line;
}

// What --version prints: the program's name and the library's version.
inline void print_version(const char* program) {
    std::printf("%s %d.%d.%d\n", program, LANTHOR_VERSION_MAJOR, LANTHOR_VERSION_MINOR,
                LANTHOR_VERSION_PATCH);
}

// The start every program's main shares: a command line it cannot run with
// goes to `refuse` (which gives the exit code), --help to `help`, --version
// to print_version; the exit code then, or nullopt to go on.
template <typename Refuse, typename Help>
std::optional<int> answer_common_options(const command_line& line, const char* program,
                                         Refuse&& refuse, Help&& help) {
    if (!line.error.empty()) {
        return refuse(line.error);
    }
    if (line.has("--help")) {
        help();
        return 0;
    }
    if (line.has("--version")) {
        print_version(program);
        return 0;
    }
    return std::nullopt;
}

// A whole number given to an option, or why it is not one.
struct option_number {
    std::optional<int64_t> value;
    std::string error;
};

// The value of `text` as a whole number from `low` to `high`. The reasons
// are "is not a number", "is too large (at most ...)" and "is too small
// (at least ...)"; a run of digits too long for any integer type is too
// large, not something else.
inline option_number read_option_number(std::string_view name, std::string_view text, int64_t low,
                                        int64_t high) {
    const std::string shown = std::string(name) + " " + printable(text);
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    const bool all_digits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!all_digits) {
        return {std::nullopt, shown + " is not a number"};
    }
    if (negative) {
        const bool zero = digits.find_first_not_of('0') == std::string_view::npos;
        if (!zero || low > 0) {
            return {std::nullopt, shown + " is too small (at least " + std::to_string(low) + ")"};
        }
    }
    const auto value = parse_decimal(digits, high);
    if (!value) {
        return {std::nullopt, shown + " is too large (at most " + std::to_string(high) + ")"};
    }
    if (*value < low) {
        return {std::nullopt, shown + " is too small (at least " + std::to_string(low) + ")"};
    }
    return {*value, {}};
}

} // namespace lanthor::cli
