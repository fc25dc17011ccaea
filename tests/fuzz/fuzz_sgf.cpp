// The terminal game's SGF reader: a game file comes from anywhere, so any
// bytes must give either a record the game can replay or a reason.
//
// Properties: a record that loads has a size the game plays and moves on
// distinct cells of that board; the loader accepts only what the reader
// accepts, with the same moves; a refusal has a fault kind and a message
// that can be echoed to a terminal; and what loads, written back as the
// game saves it, reads again as the same moves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_record.h"
#include "fuzz_input.h"
#include "lanthor_cli/text.h"
#include "lanthor_f32.h"
#include "play/sgf.h"
#include "play/terminal_game.h"

namespace {

namespace play = lanthor::play;
using lanthor::apps::point;

void check_refusal(const play::sgf_result& read) {
    LANTHOR_FUZZ_CHECK(read.fault != play::sgf_fault::none);
    LANTHOR_FUZZ_CHECK(!read.error.empty());
    LANTHOR_FUZZ_CHECK(lanthor::cli::printable(read.error) == read.error);
}

bool same_moves(const std::vector<point>& a, const std::vector<point>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].x != b[k].x || a[k].y != b[k].y) {
            return false;
        }
    }
    return true;
}

void check_record(const play::sgf_game& game) {
    LANTHOR_FUZZ_CHECK(game.size >= play::min_board_size && game.size <= play::max_board_size);
    std::vector<bool> taken(static_cast<std::size_t>(game.size * game.size));
    for (const point p : game.moves) {
        LANTHOR_FUZZ_CHECK(p.x >= 0 && p.x < game.size && p.y >= 0 && p.y < game.size);
        const auto cell = static_cast<std::size_t>(p.x + p.y * game.size);
        LANTHOR_FUZZ_CHECK(!taken[cell]);
        taken[cell] = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    const std::string_view text(reinterpret_cast<const char*>(data), len);
    const play::sgf_result read = play::from_sgf(text, play::min_board_size, play::max_board_size);
    const play::sgf_result loaded =
        play::load_sgf(text, play::min_board_size, play::max_board_size);
    if (!read.game) {
        check_refusal(read);
        LANTHOR_FUZZ_CHECK(!loaded.game && loaded.fault == read.fault);
        return 0;
    }
    check_record(*read.game);
    if (!loaded.game) {
        check_refusal(loaded);
        LANTHOR_FUZZ_CHECK(loaded.fault == play::sgf_fault::past_end);
        return 0;
    }
    LANTHOR_FUZZ_CHECK(loaded.game->size == read.game->size);
    LANTHOR_FUZZ_CHECK(same_moves(loaded.game->moves, read.game->moves));

    lanthor::apps::game_record game(loaded.game->size);
    for (const point p : loaded.game->moves) {
        game.play(game.cell_of(p));
    }
    const int32_t status = game.no_stones() ? LANTHOR_GAME_ON : game.verdict();
    const play::sgf_result again = play::load_sgf(play::to_sgf(game, status, {"black]\\", "white"}),
                                                  play::min_board_size, play::max_board_size);
    LANTHOR_FUZZ_CHECK(again.game && again.game->size == loaded.game->size);
    LANTHOR_FUZZ_CHECK(same_moves(again.game->moves, loaded.game->moves));
    return 0;
}
