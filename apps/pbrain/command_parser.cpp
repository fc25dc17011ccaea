/*
 * Splits a line into a command kind and its argument text, and reads numbers out of such text.
 * parse_command looks only at the first word and leaves the arguments unchecked; reading them as a
 * pair or a triple is a separate step, which takes each field through parse_number. The functions
 * share no changing state, and they report unreadable text by nullopt or the unknown kind.
 */
#include "command_parser.h"

#include <array>
#include <utility>

#include "lanthor_cli/text.h"

namespace lanthor::pbrain {

using cli::parse_decimal;

namespace {

constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Splits at every comma; answers nullopt unless there are exactly `count`
// numbers.
template <std::size_t count>
std::optional<std::array<int32_t, count>> parse_numbers(std::string_view text) {
    std::array<int32_t, count> values{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t comma = text.find(',');
        const bool last = i + 1 == count;
        // A comma must follow every number but the last. For a pair, "3" fails at the first number
        // because no comma follows, and "3,4,1" fails at the second because one is left over.
        if (last != (comma == std::string_view::npos)) {
            return std::nullopt;
        }
        // For the last number comma is npos, so substr takes all the remaining text.
        const auto value = parse_number(trim(text.substr(0, comma)));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
        if (!last) {
            text.remove_prefix(comma + 1);
        }
    }
    return values;
}

} // namespace

std::string to_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Only ASCII letters change, whatever the locale; other bytes pass through as they are.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::optional<int32_t> parse_number(std::string_view text) {
    // The limit is what lets an accepted value fit the narrowing cast below.
    const auto value = parse_decimal(text, INT32_MAX);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

std::optional<int64_t> parse_wide_number(std::string_view text) {
    // Well inside int64_t, whose maximum is about 9.2 * 10^18.
    constexpr int64_t limit = 1'000'000'000'000'000'000;
    return parse_decimal(text, limit);
}

std::optional<number_pair> parse_pair(std::string_view text) {
    const auto values = parse_numbers<2>(text);
    if (!values) {
        return std::nullopt;
    }
    return number_pair{(*values)[0], (*values)[1]};
}

std::optional<number_triple> parse_triple(std::string_view text) {
    const auto values = parse_numbers<3>(text);
    if (!values) {
        return std::nullopt;
    }
    return number_triple{(*values)[0], (*values)[1], (*values)[2]};
}

// For "turn 7, 8" the word becomes TURN and the arguments "7, 8". The whole word must match, so
// "TURNS" is unknown.
command parse_command(std::string_view line) {
    static const std::array<std::pair<std::string_view, command_kind>, 11> words{{
        {"START", command_kind::start},
        {"RECTSTART", command_kind::rectstart},
        {"RESTART", command_kind::restart},
        {"BEGIN", command_kind::begin},
        {"TURN", command_kind::turn},
        {"BOARD", command_kind::board},
        {"DONE", command_kind::done},
        {"INFO", command_kind::info},
        {"TAKEBACK", command_kind::takeback},
        {"END", command_kind::end},
        {"ABOUT", command_kind::about},
    }};
    line = trim(line);
    std::size_t word_end = 0;
    while (word_end < line.size() && !is_blank(line[word_end])) {
        ++word_end;
    }
    const std::string word = to_upper(line.substr(0, word_end));
    command parsed;
    // When the word fills the line, word_end equals its size; substr then gives an empty text,
    // which is valid, and the arguments are empty.
    parsed.args = std::string(trim(line.substr(word_end)));
    for (const auto& [name, kind] : words) {
        if (word == name) {
            parsed.kind = kind;
            return parsed;
        }
    }
    // An unknown command keeps the whole trimmed line, first word included, as its arguments.
    parsed.args = std::string(line);
    return parsed;
}

} // namespace lanthor::pbrain
