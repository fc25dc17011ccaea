// Games as SGF files (FF[4], game type 4: gomoku and renju).
//
// A record holds the board size (SZ) and the moves in order, black first:
// the first player (X) is black, B[..], the second (O) white, W[..]. A
// point is two letters, column then row, "a" for 0, counted from the upper
// left corner as on the terminal board: h8 (7,7) is [hh].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_record.h"

namespace lanthor::play {

struct sgf_names {
    std::string black; // PB
    std::string white; // PW
};

// The game as an SGF text; `status` is the referee's verdict on the last
// move (LANTHOR_GAME_ON for an unfinished game, which gets no RE).
std::string to_sgf(const apps::game_record& game, int32_t status, const sgf_names& names);

// A record read back: the size and the moves, not yet replayed.
struct sgf_game {
    int32_t size = 0;
    std::vector<apps::point> moves;
};

// Why a text is not a record this game can replay. The shared table of
// records in tests/sgf names each kind by sgf_fault_name.
enum class sgf_fault {
    none,
    syntax,    // not SGF at all, or cut short
    game_type, // GM other than 4
    size,      // SZ not a square size the game plays
    setup,     // AB, AW or AE: stones that are not moves
    turn,      // a move out of turn, or B and W in one node
    pass,      // an empty move
    point,     // a move off the board or not two letters
    taken,     // a move on a taken cell
    past_end,  // a move after the referee's verdict
};

// "syntax", "game-type", ... "past-end"; "none" for none.
const char* sgf_fault_name(sgf_fault fault);

struct sgf_result {
    std::optional<sgf_game> game;
    std::string error; // why the text is not a record this game can replay
    sgf_fault fault = sgf_fault::none;
};

// Reads the main line of the first game tree. Accepts any other property
// and skips variations; refuses other game types, setup stones (AB, AW,
// AE), passes, moves out of turn or off a board of `min_size` to
// `max_size`.
sgf_result from_sgf(std::string_view text, int32_t min_size, int32_t max_size);

// from_sgf, then the moves replayed by the referee: a record that goes on
// after a verdict is refused (past_end), so that no file can make a game go
// on past its end. A record may end with its verdict.
sgf_result load_sgf(std::string_view text, int32_t min_size, int32_t max_size);

// The longest file --load reads: far beyond any record of a 26 x 26 game.
inline constexpr std::size_t max_sgf_bytes = 1 << 20;

// Writes `text` to a new file at `path` and answers an empty string, or the
// reason it did not. The name comes from what the person types, so it must
// end in .sgf and hold no control characters, and the file must not exist
// yet: no name can overwrite a file, follow a link or make a file of
// another kind.
std::string save_new_file(const std::string& path, const std::string& text);

// A file saved under a name of the program's choosing.
struct saved_file {
    std::string path;   // the name written, when `reason` is empty
    std::string reason; // why nothing was written
};

// Writes `text` to the first of stem.sgf, stem-2.sgf ... stem-99.sgf that
// does not exist yet, with the guards of save_new_file on each name.
saved_file save_numbered_file(const std::string& stem, const std::string& text);

// The whole file, or nullopt with the reason in `error`.
std::optional<std::string> read_small_file(const std::string& path, std::size_t limit,
                                           std::string& error);

} // namespace lanthor::play
