// The Gomocup brain behind its standard streams: bytes from a manager in,
// protocol lines out, through the same session that pbrain-lanthor's main
// wraps around stdin and stdout.
//
// Input: byte 0 sets how the rest arrives: its low four bits give the read
// length (1 to 15 bytes, 0 for all at once), so that line ends split across
// reads (CR in one read, LF in the next) get exercised; bit 4 asks for the
// whole-board scope, otherwise the brain runs with the 3 x 3 scope, which
// keeps a move on a 100 x 100 board within milliseconds. The rest is what
// the manager sends; pbrain.dict holds the protocol's words.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "pbrain/brain.h"
#include "pbrain/brain_state.h"
#include "pbrain/line_reader.h"

namespace {

namespace pb = lanthor::pbrain;

// The longest reply echoes a whole kept line back with a short message.
constexpr std::size_t longest_reply = pb::max_line_bytes + 128;
constexpr int32_t narrow_scope = 3;

std::optional<int32_t> plain_number(std::string_view text) {
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

// "x,y": the brain's own move.
std::optional<lanthor::apps::point> as_move(const std::string& line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    const auto x = plain_number(std::string_view(line).substr(0, comma));
    const auto y = plain_number(std::string_view(line).substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return lanthor::apps::point{*x, *y};
}

void check_replies(const pb::session& s, const std::vector<std::string>& replies) {
    for (const std::string& line : replies) {
        LANTHOR_FUZZ_CHECK(!line.empty() && line.size() <= longest_reply);
        LANTHOR_FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }
    // The brain's move is stored on its own board. Only the last reply is
    // judged: a later command of the same read (START, RESTART, TAKEBACK)
    // may have changed the board since an earlier one, but every such
    // command answers, so nothing silent follows the last reply but INFO,
    // END or lines of an unfinished BOARD block.
    if (replies.empty()) {
        return;
    }
    if (const auto move = as_move(replies.back())) {
        LANTHOR_FUZZ_CHECK(s.state().game.has_value());
        const auto& game = *s.state().game;
        LANTHOR_FUZZ_CHECK(game.on_board(move->x, move->y));
        LANTHOR_FUZZ_CHECK(game.at(game.cell_of(*move)) != lanthor::apps::empty_cell);
    }
}

// The board and the move list tell the same story: every stone is a move,
// and the moves alternate from the first player.
void check_game(const pb::session& s) {
    if (!s.state().game) {
        return;
    }
    const auto& game = *s.state().game;
    std::size_t stones = 0;
    for (int32_t cell = 0; cell < game.cell_count(); ++cell) {
        const int32_t v = game.at(cell);
        LANTHOR_FUZZ_CHECK(v == 0 || v == 1 || v == 2);
        stones += v != 0 ? 1U : 0U;
    }
    LANTHOR_FUZZ_CHECK(stones == game.moves().size());
    for (std::size_t k = 0; k < game.moves().size(); ++k) {
        LANTHOR_FUZZ_CHECK(game.at(game.moves()[k]) == (k % 2 == 0 ? 1 : 2));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    lanthor_fuzz::input in(data, len);
    const uint8_t mode = in.byte();
    const std::size_t chunk = mode & 15U;
    pb::brain_options options;
    options.scope = (mode & 16U) != 0 ? pb::full_scope : narrow_scope;

    // Measured once per process, as pbrain-lanthor does at start-up.
    static const pb::cost_table costs = [] {
        pb::cost_table table;
        pb::calibrate(table);
        return table;
    }();
    pb::session s(options, costs);
    const std::string_view bytes(reinterpret_cast<const char*>(data), len);
    for (std::size_t at = std::min<std::size_t>(1, len); at < len;) {
        const std::size_t n = chunk == 0 ? len - at : std::min(chunk, len - at);
        const bool was_ended = s.ended();
        const auto replies = s.feed(bytes.substr(at, n));
        if (was_ended) {
            LANTHOR_FUZZ_CHECK(replies.empty());
        }
        check_replies(s, replies);
        check_game(s);
        at += n;
    }
    check_replies(s, s.finish());
    check_game(s);
    return 0;
}
