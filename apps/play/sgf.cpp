/*
 * Turns a game into SGF text, reads such text back into a board size and a move list, and moves
 * the text to and from disk. Reading runs in stages: sgf_reader checks the grammar and yields the
 * nodes of the main line, from_sgf turns them into moves and refuses what breaks the board or the
 * turn order, and load_sgf replays the moves with the referee. Later stages rely on earlier ones,
 * for example on there being a first node and a first value in each property. Saving creates files
 * exclusively and removes a file it could not finish.
 */
#include "sgf.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "lanthor_cli/text.h"
#include "lanthor_f32.h"

namespace lanthor::play {

namespace {

using apps::game_record;
using apps::point;

// The default of a record without SZ: the usual board of the game.
constexpr int32_t default_sgf_size = 15;
// Nested variations beyond this are refused rather than followed down.
constexpr int max_variation_depth = 1000;
constexpr std::size_t moves_per_line = 10;

// Expects 0 to 51: 0 to 25 give a to z and 26 to 51 give A to Z, so 7 is 'h' and 26 is 'A'. There
// is no check here; the caller passes coordinates of stones on the board.
char coordinate_letter(int32_t v) {
    return static_cast<char>(v < 26 ? 'a' + v : 'A' + (v - 26));
}

// The inverse of coordinate_letter: 'h' gives 7 and 'A' gives 26. The board's size is not known
// here, so from_sgf still has to compare the value with it.
std::optional<int32_t> letter_value(char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= 'A' && c <= 'Z') {
        return 26 + (c - 'A');
    }
    return std::nullopt;
}

// A bare ] would end the value early and a bare backslash would swallow the character after it.
// With the backslash added, sgf_reader::properties gets the same text back: a]b is written as a\]b
// and read as a]b.
std::string escaped(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == ']' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// A null pointer means that there is no result to write, and to_sgf then leaves RE out. The fouls
// give the win to White because they count against the first player alone.
const char* result_text(int32_t status) {
    switch (status) {
    case LANTHOR_FIRST_PLAYER_WINS:
        return "B+";
    case LANTHOR_SECOND_PLAYER_WINS:
        return "W+";
    case LANTHOR_FOUL_OVERLINE:
    case LANTHOR_FOUL_DOUBLE_THREE:
    case LANTHOR_FOUL_DOUBLE_FOUR:
        return "W+F"; // a foul forfeits the game
    case LANTHOR_BOARD_FULL:
        return "0";
    default:
        return nullptr;
    }
}

// One property with its values in file order. The reader stores it after at least one value was
// read, which is why from_sgf may take values[0] without a test.
struct property {
    std::string ident;
    std::vector<std::string> values;
};
using sgf_node = std::vector<property>;

// The SGF grammar: GameTree = "(" Node+ GameTree* ")", Node = ";" Property*,
// Property = Ident Value+, Value = "[" text "]" with \ escaping the next
// character. Only the first game tree and, at each fork, the first
// variation are kept.
class sgf_reader {
public:
    // The reader keeps a view, not a copy, so the text must outlive it.
    explicit sgf_reader(std::string_view text) : text_(text) {}

    // On success main_line holds at least one node, since game_tree refuses a tree without one. On
    // failure it may already hold the nodes read so far, so the caller must not use it.
    bool read(std::vector<sgf_node>& main_line) {
        skip_blanks();
        if (!game_tree(main_line, 0)) {
            return false;
        }
        return true; // anything after the first tree is another game
    }

    const std::string& error() const { return error_; }

private:
    // Returns false so that callers can write return fail(...). The first reason is kept, with the
    // byte offset where reading stood at that moment; a later call cannot replace it.
    bool fail(std::string why) {
        if (error_.empty()) {
            error_ = std::move(why) + " at byte " + std::to_string(at_);
        }
        return false;
    }

    void skip_blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
    }

    // Skips blanks before it looks, so blanks may stand between any two tokens. It does not
    // consume the character: the caller steps over it with ++at_. At the end of the text it
    // answers false.
    bool next_is(char c) {
        skip_blanks();
        return at_ < text_.size() && text_[at_] == c;
    }

    // A null keep parses a variation for its syntax and drops its nodes, so a broken side line
    // still makes the whole record fail. The depth limit bounds the recursion, and with it the
    // stack that a text of nothing but nested variations could use.
    bool game_tree(std::vector<sgf_node>* keep, int depth) {
        if (depth > max_variation_depth) {
            return fail("variations nested too deep");
        }
        if (!next_is('(')) {
            return fail("no game tree: '(' expected");
        }
        ++at_;
        if (!next_is(';')) {
            return fail("a game tree without a node");
        }
        while (next_is(';')) {
            ++at_;
            sgf_node node;
            if (!properties(node)) {
                return false;
            }
            if (keep != nullptr) {
                keep->push_back(std::move(node));
            }
        }
        bool first = true;
        while (next_is('(')) {
            // The first variation continues the main line and inherits keep; its later siblings
            // get null. In (;B[hh](;W[hi])(;W[ii])) the kept nodes are B[hh] and W[hi].
            if (!game_tree(first ? keep : nullptr, depth + 1)) {
                return false;
            }
            first = false;
        }
        if (!next_is(')')) {
            return fail("')' expected");
        }
        ++at_;
        return true;
    }
    bool game_tree(std::vector<sgf_node>& keep, int depth) { return game_tree(&keep, depth); }

    // Reads properties until something other than a letter comes up, which is left for game_tree
    // to judge: a ; starts the next node, a ( a variation, a ) ends the tree, and anything else
    // fails there as a missing ')'.
    bool properties(sgf_node& node) {
        while (true) {
            skip_blanks();
            property prop;
            // Lower-case letters in an identifier are ignored (FF[3] style
            // names such as AddBlack).
            bool any_letter = false;
            while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) {
                if (std::isupper(static_cast<unsigned char>(text_[at_]))) {
                    prop.ident += text_[at_];
                }
                any_letter = true;
                ++at_;
            }
            if (!any_letter) {
                return true;
            }
            // An identifier of lower-case letters alone is empty by now and is refused like one
            // without a value. AddBlack has become AB and goes on.
            if (prop.ident.empty() || !next_is('[')) {
                return fail("a property without a value");
            }
            while (next_is('[')) {
                ++at_;
                std::string value;
                while (at_ < text_.size() && text_[at_] != ']') {
                    // Steps over the backslash so that the next character is taken literally, even
                    // a ]. A backslash as the very last byte is kept as text, and the value then
                    // fails for want of its end.
                    if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
                        ++at_;
                    }
                    value += text_[at_++];
                }
                if (at_ == text_.size()) {
                    return fail("a value without its ']'");
                }
                ++at_;
                prop.values.push_back(std::move(value));
            }
            node.push_back(std::move(prop));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

// Gives the first match, so a property repeated in one node counts by its first appearance. The
// pointer refers into the node and is good only as long as the node is.
const property* find(const sgf_node& node, std::string_view ident) {
    for (const property& prop : node) {
        if (prop.ident == ident) {
            return &prop;
        }
    }
    return nullptr;
}

std::optional<int32_t> size_value(std::string_view text) {
    const auto value = cli::parse_decimal(cli::trim(text), 999);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

sgf_result refused(sgf_fault fault, std::string why) {
    return {std::nullopt, std::move(why), fault};
}

} // namespace

const char* sgf_fault_name(sgf_fault fault) {
    switch (fault) {
    case sgf_fault::none:
        return "none";
    case sgf_fault::syntax:
        return "syntax";
    case sgf_fault::game_type:
        return "game-type";
    case sgf_fault::size:
        return "size";
    case sgf_fault::setup:
        return "setup";
    case sgf_fault::turn:
        return "turn";
    case sgf_fault::pass:
        return "pass";
    case sgf_fault::point:
        return "point";
    case sgf_fault::taken:
        return "taken";
    case sgf_fault::past_end:
        return "past-end";
    }
    return "none";
}

std::string to_sgf(const game_record& game, int32_t status, const sgf_names& names) {
    std::string text =
        "(;FF[4]GM[4]CA[UTF-8]AP[lanthor-play:" + std::to_string(LANTHOR_VERSION_MAJOR) + "." +
        std::to_string(LANTHOR_VERSION_MINOR) + "." + std::to_string(LANTHOR_VERSION_PATCH) +
        "]SZ[" + std::to_string(game.size()) + "]\n";
    text += "PB[" + escaped(names.black) + "]PW[" + escaped(names.white) + "]";
    if (const char* result = result_text(status)) {
        text += std::string("RE[") + result + "]";
    }
    std::string comment = "Black (X) moves first and wins with exactly five; an overline, a "
                          "double three or a double four loses. White (O) wins with five or "
                          "more.";
    if (apps::game_over(status)) {
        comment += ' ';
        comment += apps::describe_status(status);
        comment += '.';
    }
    text += "\nC[";
    text += escaped(comment);
    text += "]\n";
    for (std::size_t k = 0; k < game.moves().size(); ++k) {
        const point p = game.point_of(game.moves()[k]);
        text += k % 2 == 0 ? ";B[" : ";W[";
        text += coordinate_letter(p.x);
        text += coordinate_letter(p.y);
        text += ']';
        if ((k + 1) % moves_per_line == 0) {
            text += '\n';
        }
    }
    text += ")\n";
    return text;
}

sgf_result from_sgf(std::string_view text, int32_t min_size, int32_t max_size) {
    std::vector<sgf_node> nodes;
    sgf_reader reader(text);
    if (!reader.read(nodes)) {
        return refused(sgf_fault::syntax, "not an SGF record: " + reader.error());
    }
    const sgf_node& root = nodes.front();
    // A record without GM passes; one that names another game is refused before its size or moves
    // are looked at.
    if (const property* gm = find(root, "GM"); gm != nullptr && cli::trim(gm->values[0]) != "4") {
        return refused(sgf_fault::game_type, "not a gomoku record: GM[" +
                                                 cli::printable(gm->values[0]) +
                                                 "] (this game reads GM[4])");
    }
    sgf_game game;
    game.size = default_sgf_size;
    if (const property* sz = find(root, "SZ")) {
        const std::string& value = sz->values[0];
        const std::size_t colon = value.find(':');
        // Without a colon, colon is npos and substr(0, npos) is the whole value, so the one number
        // serves as width and height. SZ[15:15] is accepted as 15, while SZ[15:19] is refused as
        // not square.
        const auto width = size_value(std::string_view(value).substr(0, colon));
        const auto height = colon == std::string::npos
                                ? width
                                : size_value(std::string_view(value).substr(colon + 1));
        if (!width || !height || *width != *height) {
            return refused(sgf_fault::size,
                           "SZ[" + cli::printable(value) + "] is not a square board size");
        }
        game.size = *width;
    }
    // Checked outside the SZ branch so that the default size is held to the caller's range too.
    if (game.size < min_size || game.size > max_size) {
        return refused(sgf_fault::size, "board size " + std::to_string(game.size) +
                                            " not supported (sizes " + std::to_string(min_size) +
                                            " to " + std::to_string(max_size) + ")");
    }
    for (const sgf_node& node : nodes) {
        // Looked for in every kept node, not just the root, and before the node can be skipped for
        // having no move. The later turn and taken-cell checks count moves alone, so extra stones
        // would make them wrong.
        for (const char* setup : {"AB", "AW", "AE"}) {
            if (find(node, setup) != nullptr) {
                return refused(sgf_fault::setup, std::string("setup stones (") + setup +
                                                     ") are not supported, only moves");
            }
        }
        const property* black = find(node, "B");
        const property* white = find(node, "W");
        if (black == nullptr && white == nullptr) {
            continue;
        }
        const std::size_t number = game.moves.size() + 1;
        // Black is due when an even number of moves has been read. After three moves the count is
        // odd and White is due, so a B there is refused as move 4 out of turn.
        const bool black_to_move = game.moves.size() % 2 == 0;
        if (black != nullptr && white != nullptr) {
            return refused(sgf_fault::turn, "move " + std::to_string(number) +
                                                " has both B and W: one stone a move");
        }
        // At this point exactly one of the two pointers is set, so black being present must equal
        // black being due.
        if ((black != nullptr) != black_to_move) {
            return refused(sgf_fault::turn,
                           "move " + std::to_string(number) + " is " +
                               (black != nullptr ? "black" : "white") +
                               " out of turn: black moves first, then they alternate");
        }
        const std::string& value = (black != nullptr ? black : white)->values[0];
        if (value.empty()) {
            return refused(sgf_fault::pass, "move " + std::to_string(number) +
                                                " is a pass, which this game has not");
        }
        // A value of another length leaves x and y empty and is refused below, without its letters
        // being read. On a 15 board [oo] is (14,14), the last point, and [pa] is refused because p
        // is 15.
        const auto x = value.size() == 2 ? letter_value(value[0]) : std::nullopt;
        const auto y = value.size() == 2 ? letter_value(value[1]) : std::nullopt;
        if (!x || !y || *x >= game.size || *y >= game.size) {
            return refused(sgf_fault::point, "move " + std::to_string(number) + " [" +
                                                 cli::printable(value) +
                                                 "] is not a point of the board");
        }
        // The moves are the only stones, as setup was refused, so comparing with the earlier ones
        // is enough to find a taken cell. The check must come before load_sgf, which plays the
        // moves without testing the cells.
        for (const point& earlier : game.moves) {
            if (earlier.x == *x && earlier.y == *y) {
                // Two letters: printable as they stand.
                return refused(sgf_fault::taken, "move " + std::to_string(number) + " [" + value +
                                                     "] is on a taken cell");
            }
        }
        game.moves.push_back({*x, *y});
    }
    return {game, {}, sgf_fault::none};
}

sgf_result load_sgf(std::string_view text, int32_t min_size, int32_t max_size) {
    sgf_result read = from_sgf(text, min_size, max_size);
    if (!read.game) {
        return read;
    }
    game_record game(read.game->size);
    for (const point p : read.game->moves) {
        // The verdict is asked before a move is played, not after, which lets a record end with
        // its deciding move. The no_stones test comes first because a verdict is about the last
        // move, and there is none yet.
        if (!game.no_stones() && apps::game_over(game.verdict())) {
            return refused(sgf_fault::past_end, "the game ended after move " +
                                                    std::to_string(game.moves().size()) +
                                                    ", but the record goes on");
        }
        game.play(game.cell_of(p));
    }
    return read;
}

namespace {

// Creates `path`, which must not exist, and writes `text` to it: 0, or the
// errno of the step that failed (EEXIST when the name is taken).
int write_new_file(const std::string& path, const std::string& text) {
    // O_EXCL with O_CREAT fails on any existing name, a link included,
    // instead of following it.
#ifdef _WIN32
    const int fd =
        ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
#endif
    if (fd < 0) {
        return errno;
    }
    std::size_t written = 0;
    int failure = 0;
    while (failure == 0 && written < text.size()) {
#ifdef _WIN32
        const int put =
            ::_write(fd, text.data() + written, static_cast<unsigned int>(text.size() - written));
#else
        const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
#endif
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // result of 0 counts as EIO; otherwise the loop could spin without progress.
        if (put > 0) {
            written += static_cast<std::size_t>(put);
        } else {
            failure = put < 0 && errno != 0 ? errno : EIO;
        }
    }
#ifdef _WIN32
    const bool closed = ::_close(fd) == 0;
#else
    const bool closed = ::close(fd) == 0;
#endif
    // Some file systems report a failed write only on closing, so a failed close counts as a
    // failed save. An earlier failure keeps its own code.
    if (failure == 0 && !closed) {
        failure = errno != 0 ? errno : EIO;
    }
    if (failure != 0) {
        std::remove(path.c_str()); // the file is ours: it did not exist before
    }
    return failure;
}

// Ignores case, so GAME.SGF passes. The length test must come first: size() - 4 would wrap around
// for a shorter name.
bool ends_with_sgf(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ending == ".sgf";
}

// Why the name cannot be saved to, before any file is touched; empty when
// it can.
std::string refused_name(const std::string& path) {
    if (path.empty()) {
        return "save needs a file name, like save game.sgf";
    }
    if (cli::printable(path) != path) {
        return "a file name must not hold control characters";
    }
    if (!ends_with_sgf(path)) {
        return "the file name must end in .sgf";
    }
    return {};
}

constexpr int max_numbered_files = 99;

} // namespace

std::string save_new_file(const std::string& path, const std::string& text) {
    if (std::string reason = refused_name(path); !reason.empty()) {
        return reason;
    }
    const int failure = write_new_file(path, text);
    // The existence test is the creation itself. A separate look beforehand would leave a gap in
    // which another program could create the name.
    if (failure == EEXIST) {
        return "it exists already; choose another name";
    }
    return failure == 0 ? "" : std::strerror(failure);
}

saved_file save_numbered_file(const std::string& stem, const std::string& text) {
    for (int n = 1; n <= max_numbered_files; ++n) {
        // Appended: GCC 12 warns falsely (-Wrestrict) on some operator+ chains.
        std::string path = stem;
        if (n > 1) {
            path += '-';
            path += std::to_string(n);
        }
        path += ".sgf";
        if (std::string reason = refused_name(path); !reason.empty()) {
            return {path, reason};
        }
        // Only a taken name moves on to the next number. Another failure, such as a directory that
        // cannot be written, would most likely meet the next names as well, so it is returned at
        // once.
        const int failure = write_new_file(path, text);
        if (failure != EEXIST) {
            return {path, failure == 0 ? "" : std::strerror(failure)};
        }
    }
    return {stem + ".sgf", "it and the names up to -" + std::to_string(max_numbered_files) +
                               " exist already; give a name"};
}

std::optional<std::string> read_small_file(const std::string& path, std::size_t limit,
                                           std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + cli::printable(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and fails, yet has delivered bytes; the gcount test
    // lets them in. The read after it delivers none and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Tested after each block, so a huge file is given up at most one buffer past the limit. A
        // file of exactly limit bytes is accepted.
        if (text.size() > limit) {
            error = cli::printable(path) + " is larger than " + std::to_string(limit) +
                    " bytes: not a game record";
            return std::nullopt;
        }
    }
    return text;
}

} // namespace lanthor::play
