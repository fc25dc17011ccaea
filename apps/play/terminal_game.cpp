/*
 * Runs a game in the terminal, between a person and the engine or with the engine on both sides.
 * run replays the opening and then loops: it handles a verdict first, then the move limit, then
 * one turn of the engine or the person. Both kinds of turn go through play, which stores the move
 * and puts the referee's verdict in status_, and that field steers the loop. position_ changes
 * with the position and is compared with shown_ so that show_board does not draw the same board
 * twice. Commands that change the position must update these fields together, as undo and new_game
 * do.
 */
#include "terminal_game.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "lanthor_cli/text.h"
#include "lanthor_f32.h"
#include "referee_marks.h"
#include "sgf.h"

namespace lanthor::play {

namespace {

using apps::game_record;
using cli::printable;
using cli::trim;

// The analysis lists this many candidates at most.
constexpr std::size_t analysis_lines = 10;

// Changes the ASCII letters alone, whatever the locale, and keeps the length. common_command
// relies on that when it uses an offset found in the lower-case line to cut the line as typed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Digits only, at most 9 of them (so the value fits easily).
std::optional<int32_t> small_number(std::string_view text) {
    // The limit keeps the value within int32_t, so the cast below loses nothing. Callers test the
    // result, since an empty optional stands for text that is not such a number.
    const auto value = cli::parse_decimal(trim(text), 999'999'999);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

// The line is the command `word`, alone or with arguments after a blank.
bool is_command(std::string_view text, std::string_view word) {
    // Both "new" and "new 15" match new, but "news" does not. The character after the word is read
    // only when the text is longer than the word.
    return text.substr(0, word.size()) == word &&
           (text.size() == word.size() || text[word.size()] == ' ');
}

// "1 move", "2 moves".
std::string count_of(std::size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

const char* side_name(int32_t player) {
    return player == LANTHOR_FIRST_PLAYER ? "X" : "O";
}

std::string board_limits(const game_record& game) {
    // Built by appending: GCC 12 for 32-bit targets warns falsely
    // (-Wrestrict) on some operator+ chains of std::string.
    const std::string last = std::to_string(game.size() - 1);
    // For a 15 board this gives columns a to o and rows 1 to 15, and x,y up to 14,14. One letter a
    // column holds for up to 26 columns.
    std::string text = "columns a to ";
    text += static_cast<char>('a' + game.size() - 1);
    text += ", rows 1 to ";
    text += std::to_string(game.size());
    text += "; or x,y from 0,0 to ";
    text += last;
    text += ',';
    text += last;
    return text;
}

std::string cell_list(const game_record& game, const std::vector<int32_t>& cells) {
    std::string text;
    for (const int32_t cell : cells) {
        if (!text.empty()) {
            text += ' ';
        }
        text += cell_name(game, cell);
    }
    return text;
}

// "five", "six" ... for the length of a winning run.
std::string run_length_word(std::size_t n) {
    static constexpr std::array<const char*, 5> words{"five", "six", "seven", "eight", "nine"};
    // Five to nine are written as words; ten and more come out as digits.
    return n >= 5 && n - 5 < words.size() ? words[n - 5] : std::to_string(n);
}

// The name of today's record: lanthor-2026-12-25, by the local clock.
std::string dated_stem() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now); // one thread: the shared buffer is fine
    // The plain stem is there first, so a failed localtime still leaves a usable name. The dated
    // form takes 18 characters with a four-digit year, well inside the buffer.
    char text[32] = "lanthor";
    if (local != nullptr) {
        std::strftime(text, sizeof text, "lanthor-%Y-%m-%d", local);
    }
    return text;
}

// The root candidates of lanthor_root_scores, best first; equal scores in
// index order, the order in which the engine tries them.
std::vector<int32_t> ranked_candidates(const std::vector<int32_t>& scores) {
    std::vector<int32_t> ranked;
    for (std::size_t cell = 0; cell < scores.size(); ++cell) {
        // LANTHOR_SCORE_MIN is taken as the mark of a cell that is no candidate. With scores 5,
        // MIN, 9, 5 the result is cells 2, 0, 3: the best first, the two fives in index order.
        if (scores[cell] != LANTHOR_SCORE_MIN) {
            ranked.push_back(static_cast<int32_t>(cell));
        }
    }
    // The sort must be stable, for it is the index order of the loop above that settles equal
    // scores.
    std::stable_sort(ranked.begin(), ranked.end(), [&scores](int32_t a, int32_t b) {
        return scores[static_cast<std::size_t>(a)] > scores[static_cast<std::size_t>(b)];
    });
    return ranked;
}

// "   1. h8 (7,7)          510", in columns.
std::string analysis_line(const game_record& game, std::size_t rank, int32_t cell, int32_t score) {
    // The min keeps the subtraction from wrapping around when the text is already wider than its
    // column; such text is printed whole and merely pushes the rest to the right.
    const auto padded_left = [](std::string text, std::size_t width) {
        return std::string(width - std::min(width, text.size()), ' ') + text;
    };
    std::string where = move_text(game, cell);
    where.resize(std::max<std::size_t>(where.size(), 12), ' ');
    return padded_left(std::to_string(rank) + ". ", 6) + where +
           padded_left(std::to_string(score), 9);
}

// Written by hand, apart from the code that recognises the commands in human_turn, after_the_end
// and common_command. A command added or changed there needs its line here too.
const char* help_text() {
    return "Type a move as a column letter and a row number (h8; row 1 is the top row)\n"
           "or as 0-based x,y (7,7 is h8). Commands:\n"
           "  undo            take back your last move and the engine's reply to it, if\n"
           "                  it made one (after the end of a game too)\n"
           "  new [N] [x|o]   start a new game, on an N x N board or as X or O if given\n"
           "  hint            show the engine's best move for you, marked + on the board\n"
           "  analysis        the engine's best candidates for you with their scores,\n"
           "                  ranked 1 to 9 on the board\n"
           "  fouls           mark the cells where X may not play (!) and list them\n"
           "  save [FILE]     write the game to a new file FILE, adding .sgf when it is\n"
           "                  missing; without FILE, to lanthor-DATE.sgf (SGF, FF[4] GM[4])\n"
           "  help            this text\n"
           "  quit            leave the program\n"
           "The first player (X) loses by an overline (six or more), a double three or a\n"
           "double four; exactly five wins. The second player (O) wins with five or more.\n"
           "On the board [X] is the last move, and *X* the stones of a winning five.\n";
}

// What `new` was given: a size, a side, both or neither, or why not.
struct new_game_request {
    // An empty field means "keep what the game has now". When error is set the other two may be
    // half filled and must not be used.
    std::optional<int32_t> size;
    std::optional<int32_t> human;
    std::string error;
};

// Takes the words in either order, and a repeated one replaces the earlier. It compares with
// lower-case x and o, so the caller passes the lower-cased line. The first word that fits neither
// ends the reading with an error.
new_game_request read_new_game(std::string_view arguments) {
    new_game_request request;
    std::istringstream words{std::string(arguments)};
    std::string word;
    while (words >> word) {
        if (word == "x" || word == "o") {
            request.human = word == "x" ? LANTHOR_FIRST_PLAYER : LANTHOR_SECOND_PLAYER;
        } else if (const auto size = small_number(word);
                   size && *size >= min_board_size && *size <= max_board_size) {
            request.size = *size;
        } else {
            request.error = "new takes a board size from " + std::to_string(min_board_size) +
                            " to " + std::to_string(max_board_size) + " and x or o, not '" +
                            printable(word) + "'";
            return request;
        }
    }
    return request;
}

class terminal_game {
public:
    // The options are copied, since new may change the side the person plays. The streams are held
    // by reference and must outlive the game.
    terminal_game(std::istream& in, std::ostream& out, const play_options& options)
        : in_(in), out_(out), options_(options), game_(options.size) {}

    int run();

private:
    // With auto_play the person's side is ignored, so each turn is the engine's.
    bool engine_to_move() const { return options_.auto_play || game_.to_move() != options_.human; }
    // The engine's move for the side to move: true when it made one.
    bool engine_turn();
    // The person's lines until one is a move or ends the turn otherwise:
    // false when the person leaves.
    bool human_turn();
    // After a verdict: undo or new go on (true), quit and the end of input
    // leave (false).
    bool after_the_end();
    // A line that is a command in any phase; true when it was one.
    bool common_command(const std::string& text, const std::string& typed);
    void undo();
    // False (and a reason shown) when the arguments are not a size or side.
    bool new_game(std::string_view arguments);
    void hint();
    void analysis();
    void show_fouls();
    void save(const std::string& name);
    // Stores the move, names it and judges it.
    void play(int32_t cell, const char* who, const apps::guarded_move* engine = nullptr);
    void replay_opening();
    // The board, once for each position and never with --quiet.
    void show_board();
    // The marks every drawing of this position carries.
    board_marks position_marks() const;
    void announce_end();
    // The verdict, said to the person: "You win: ...".
    std::string verdict_text() const;
    // "You win", "lanthor wins", or with --auto "X wins".
    std::string winner_text(int32_t player) const;
    bool is_person(int32_t player) const { return !options_.auto_play && player == options_.human; }
    std::optional<std::string> read_line(const char* prompt);
    // Depends on the verdict at the moment of leaving: quitting after a finished game still counts
    // as finished, while taking the last move back first makes it unfinished.
    int exit_code() const { return apps::game_over(status_) ? exit_finished : exit_unfinished; }

    std::istream& in_;
    std::ostream& out_;
    play_options options_;
    game_record game_;
    int32_t status_ = LANTHOR_GAME_ON; // the verdict on the last move
    // Every change of the position gets a new number; the board on screen
    // shows position `shown_`.
    int64_t position_ = 0;
    // Starts different from position_, so the first show_board draws.
    int64_t shown_ = -1;
    // Set by announce_end and cleared wherever the game becomes open again, in undo and new_game.
    // A new way to reopen a game must clear it too, or its next ending would go unannounced.
    bool end_announced_ = false;
};

std::optional<std::string> terminal_game::read_line(const char* prompt) {
    if (!options_.quiet) {
        // The flush is needed because the prompt has no newline and could otherwise stay in the
        // buffer while the program waits.
        out_ << prompt << std::flush;
    }
    std::string line;
    // A last line without a newline is still returned; the call after it reports the end of input.
    if (!std::getline(in_, line)) {
        return std::nullopt;
    }
    return line;
}

board_marks terminal_game::position_marks() const {
    board_marks marks;
    marks.colour = options_.colour;
    // The winning stones are looked up only after a verdict, and for a foul or a draw
    // winning_lines gives none. When two lines win at once, the last move lies on both and is
    // listed twice.
    if (apps::game_over(status_)) {
        for (const std::vector<int32_t>& line : winning_lines(game_)) {
            marks.five.insert(marks.five.end(), line.begin(), line.end());
        }
    }
    // Foul cells concern X's next move, so they are left off when O is to move or the game is
    // over.
    if (options_.show_fouls && !apps::game_over(status_) &&
        game_.to_move() == LANTHOR_FIRST_PLAYER) {
        for (const foul_point& foul : first_player_fouls(game_)) {
            marks.fouls.push_back(foul.cell);
        }
    }
    return marks;
}

void terminal_game::show_board() {
    // With --quiet shown_ stays behind as well; announce_end draws the final board itself in that
    // case.
    if (options_.quiet || shown_ == position_) {
        return;
    }
    out_ << render_board(game_, position_marks());
    shown_ = position_;
}

std::string terminal_game::winner_text(int32_t player) const {
    if (is_person(player)) {
        return "You win";
    }
    return std::string(options_.auto_play ? side_name(player) : "lanthor") + " wins";
}

// Expects a finished game. The draw and the wins are dealt with first, so the statuses that reach
// the end are the fouls, and there a last move must exist for the dereference.
std::string terminal_game::verdict_text() const {
    if (status_ == LANTHOR_BOARD_FULL) {
        return "The board is full: a draw.";
    }
    const int32_t mover = game_.last_mover();
    if (status_ == LANTHOR_FIRST_PLAYER_WINS || status_ == LANTHOR_SECOND_PLAYER_WINS) {
        const auto lines = winning_lines(game_);
        std::string text = winner_text(mover);
        // A move can complete more than one line, which are joined like "five in a row, ...; and
        // five in a row, ...".
        for (std::size_t k = 0; k < lines.size(); ++k) {
            text += k == 0 ? ": " : "; and ";
            text += run_length_word(lines[k].size()) + " in a row, " + cell_list(game_, lines[k]);
        }
        return text + ".";
    }
    // A foul: the first player moved last, and so the second wins.
    std::string whose = "your";
    if (!is_person(mover)) {
        whose = options_.auto_play ? "X's" : "lanthor's";
    }
    // The winner is the opponent of the one who moved last, unlike in the branch above, where the
    // mover wins.
    return winner_text(apps::opponent_of(mover)) + ": " + whose + " " +
           move_text(game_, *game_.last_move()) + " made " + apps::foul_name(status_) +
           ", a foul for X.";
}

void terminal_game::play(int32_t cell, const char* who, const apps::guarded_move* engine) {
    // Read before the move is stored, because storing it passes the turn to the other side. The
    // number printed below is taken afterwards and so includes this move.
    const int32_t player = game_.to_move();
    game_.play(cell);
    ++position_;
    out_ << game_.moves().size() << ". " << side_name(player) << " (" << who << ") "
         << move_text(game_, cell);
    // Only an engine move comes with this record. When the guard passed over a foul, the move the
    // search wanted is named with the reason.
    if (engine != nullptr && engine->replaced()) {
        out_ << ", not its first choice " << move_text(game_, engine->engine_cell) << ", "
             << apps::foul_name(engine->engine_foul);
    }
    out_ << "\n";
    status_ = game_.verdict();
    // In a game with a person the board waits until human_turn or announce_end, so a person's move
    // and the engine's reply appear in one drawing.
    if (options_.auto_play) {
        show_board();
    }
}

bool terminal_game::engine_turn() {
    const apps::point focus = game_.focus();
    // Asks for the side to move, which with auto_play can be either. The foul policy and the pick
    // come from the options, and the answer can differ from the search's first choice.
    const apps::guarded_move move =
        apps::guarded_best_move(game_.board_data(), game_.size(), focus.x, focus.y, options_.scope,
                                game_.to_move(), options_.fouls, options_.pick);
    // The answer is tested before it is stored. Returning false makes run leave with the
    // unfinished exit code, as status_ is still open.
    if (move.cell < 0 || !game_.is_empty_cell(move.cell)) {
        // check_game_end reports a full board first, so this is a fault.
        out_ << "The engine found no move (answer " << move.cell << "): game stopped.\n";
        return false;
    }
    play(move.cell, "engine", &move);
    return true;
}

// Back to the person's turn before their last move: the engine's replies
// after it go, then the move itself. After a move of the person's that
// ended the game, that is one move; after the engine's winning reply, two.
void terminal_game::undo() {
    // When the person plays O, the first stone is X's and not theirs to take back, so one move on
    // the board still means nothing to undo.
    const std::size_t before_first_human_move = options_.human == LANTHOR_FIRST_PLAYER ? 0 : 1;
    if (game_.moves().size() <= before_first_human_move) {
        out_ << "Nothing to undo: you have not moved yet.\n";
        return;
    }
    std::size_t taken = 0;
    // Sides alternate, so this runs at most once. With X human and four moves played, X is to
    // move: move 4 goes here and move 3 below, two in all. After X's own winning move 3, O is to
    // move, the loop is skipped and one move goes.
    while (game_.to_move() == options_.human) {
        game_.take_back(); // the engine's replies
        ++taken;
    }
    game_.take_back(); // and the person's move
    ++taken;
    ++position_;
    status_ = LANTHOR_GAME_ON; // the game went on after every earlier move
    end_announced_ = false;
    out_ << "Took back " << count_of(taken, "move") << ".\n";
}

bool terminal_game::new_game(std::string_view arguments) {
    const new_game_request request = read_new_game(arguments);
    // A bad argument returns before anything is changed, so the game in progress goes on.
    if (!request.error.empty()) {
        out_ << request.error << ".\n";
        return false;
    }
    // A side or size that was not given stays as it was. The loaded opening is not played again:
    // the new board starts empty.
    options_.human = request.human.value_or(options_.human);
    game_ = game_record(request.size.value_or(game_.size()));
    ++position_;
    status_ = LANTHOR_GAME_ON;
    end_announced_ = false;
    out_ << "New game on a " << game_.size() << "x" << game_.size() << " board: you play "
         << side_name(options_.human)
         << (options_.human == LANTHOR_FIRST_PLAYER ? " and move first.\n" : " and move second.\n");
    return true;
}

void terminal_game::hint() {
    const apps::point focus = game_.focus();
    // Searches for options_.human, which is the side to move here because human_turn is the only
    // caller. The move is shown but not played.
    const apps::guarded_move move =
        apps::guarded_best_move(game_.board_data(), game_.size(), focus.x, focus.y, options_.scope,
                                options_.human, options_.fouls, options_.pick);
    if (move.cell < 0) {
        out_ << "No move left.\n";
        return;
    }
    if (!options_.quiet) {
        // Works on a fresh copy of the marks and draws directly, past show_board. The + therefore
        // belongs to this one drawing, and shown_ is left alone.
        board_marks marks = position_marks();
        marks.hint = move.cell;
        out_ << render_board(game_, marks);
    }
    out_ << "Hint: the engine would play " << move_text(game_, move.cell);
    if (move.replaced()) {
        out_ << " (its first choice " << move_text(game_, move.engine_cell) << " is "
             << apps::foul_name(move.engine_foul) << ")";
    }
    out_ << ", marked +.\n";
}

void terminal_game::analysis() {
    const apps::point focus = game_.focus();
    const int32_t player = game_.to_move();
    // One slot for each cell, for the engine to fill by cell index. ranked_candidates later turns
    // these indices into the list.
    std::vector<int32_t> scores(static_cast<std::size_t>(game_.cell_count()));
    const int32_t count = lanthor_root_scores(game_.board_data(), game_.size(), focus.x, focus.y,
                                              options_.scope, player, scores.data());
    if (count < 0) {
        out_ << "The engine could not score this board.\n";
        return;
    }
    if (count == 0) {
        // The centre is size/2 rows down and size/2 columns across: for 15 that is 7 * 15 + 7 = 7
        // * 16 = 112, which is h8.
        out_ << "No candidates: on an empty board the engine opens at the centre, "
             << cell_name(game_, (game_.size() / 2) * (game_.size() + 1)) << ".\n";
        return;
    }
    const std::vector<int32_t> ranked = ranked_candidates(scores);
    // The list is sorted, so its front has the best score. Taking front needs a candidate, which
    // the count of 0 handled above has made sure of.
    const int32_t best = scores[static_cast<std::size_t>(ranked.front())];
    // Counts how many share the top score: for 9, 9, 4 it is 2, and the text below then speaks of
    // a pick among two.
    const auto tied = std::count_if(ranked.begin(), ranked.end(), [&](int32_t cell) {
        return scores[static_cast<std::size_t>(cell)] == best;
    });
    if (!options_.quiet) {
        board_marks marks = position_marks();
        marks.ranked = ranked;
        out_ << render_board(game_, marks);
    }
    std::vector<foul_point> fouls;
    // Fouls exist for X alone. For O the list stays empty, which drops both the notes on the lines
    // and the remark about passing over fouls.
    if (player == LANTHOR_FIRST_PLAYER) {
        fouls = first_player_fouls(game_);
    }
    out_ << "Analysis for " << side_name(player) << ": " << count_of(ranked.size(), "candidate")
         << " scored by the engine's search; "
         << (tied == 1 ? "it plays the best one"
                       : "it picks at random among the " + std::to_string(tied) + " scored best")
         << (fouls.empty() || options_.fouls == apps::foul_policy::pure
                 ? ".\n"
                 : ", passing over the fouls.\n");
    // Prints ten lines at most. With 14 candidates the rest are summed up below as "4 more
    // candidates".
    for (std::size_t k = 0; k < std::min(ranked.size(), analysis_lines); ++k) {
        const int32_t cell = ranked[k];
        out_ << analysis_line(game_, k + 1, cell, scores[static_cast<std::size_t>(cell)]);
        for (const foul_point& foul : fouls) {
            if (foul.cell == cell) {
                out_ << "  " << apps::foul_name(foul.foul) << ", a foul for X";
            }
        }
        out_ << "\n";
    }
    if (ranked.size() > analysis_lines) {
        out_ << "  and " << count_of(ranked.size() - analysis_lines, "more candidate") << ".\n";
    }
}

void terminal_game::show_fouls() {
    // Computed for X whoever is to move, so a person playing O can ask too, and it works after the
    // end of a game.
    const std::vector<foul_point> fouls = first_player_fouls(game_);
    if (fouls.empty()) {
        out_ << "X has no foul cell on this board.\n";
        return;
    }
    if (!options_.quiet) {
        board_marks marks = position_marks();
        for (const foul_point& foul : fouls) {
            marks.fouls.push_back(foul.cell);
        }
        out_ << render_board(game_, marks);
    }
    out_ << "X may not play " << count_of(fouls.size(), "cell") << ", marked !:";
    for (const foul_point& foul : fouls) {
        out_ << " " << cell_name(game_, foul.cell) << " (" << apps::foul_name(foul.foul) << ")";
    }
    out_ << ".\n";
}

void terminal_game::save(const std::string& name) {
    // With the person as X, Black is "you" and White the engine; with auto_play both names are the
    // engine's.
    const bool engine_is_black = options_.auto_play || options_.human != LANTHOR_FIRST_PLAYER;
    const bool engine_is_white = options_.auto_play || options_.human != LANTHOR_SECOND_PLAYER;
    const sgf_names names{engine_is_black ? "lanthor_f32" : "you",
                          engine_is_white ? "lanthor_f32" : "you"};
    const std::string text = to_sgf(game_, status_, names);
    saved_file saved;
    if (name.empty()) {
        saved = save_numbered_file(dated_stem(), text);
    } else {
        // The length test keeps size() - 4 from wrapping around. The ending is compared without
        // case, so Game.SGF stays as it is while game becomes game.sgf.
        const std::string ending = name.size() >= 4 ? lower(name.substr(name.size() - 4)) : "";
        saved.path = ending == ".sgf" ? name : name + ".sgf";
        saved.reason = save_new_file(saved.path, text);
    }
    if (saved.reason.empty()) {
        out_ << "Saved " << count_of(game_.moves().size(), "move") << " to "
             << printable(saved.path) << ".\n";
    } else {
        out_ << "Could not save to " << printable(saved.path) << ": " << saved.reason << ".\n";
    }
}

// Matches on the lower-case text but cuts the file name from the typed line, at offset 4, the
// length of "save". Both must come from the same trimmed line. A bare save leaves an empty name,
// which makes save choose a dated one.
bool terminal_game::common_command(const std::string& text, const std::string& typed) {
    if (text == "help") {
        out_ << help_text();
    } else if (text == "fouls") {
        show_fouls();
    } else if (is_command(text, "save")) {
        // The name as typed, case and all.
        save(std::string(trim(std::string_view(typed).substr(4))));
    } else {
        return false;
    }
    return true;
}

bool terminal_game::human_turn() {
    // Drawn once on entry, not at each prompt, so a mistyped line does not repeat the board.
    show_board();
    while (true) {
        const std::string prompt = std::string("Your move (") + side_name(options_.human) + "): ";
        const auto line = read_line(prompt.c_str());
        if (!line) {
            // The newline closes the prompt line, which no Enter has ended; with --quiet there was
            // no prompt.
            out_ << (options_.quiet ? "" : "\n") << "End of input: game left unfinished after "
                 << count_of(game_.moves().size(), "move") << ".\n";
            return false;
        }
        const std::string typed(trim(*line));
        const std::string text = lower(typed);
        if (text.empty()) {
            continue;
        }
        if (text == "quit" || text == "exit") {
            out_ << "Game left unfinished after " << count_of(game_.moves().size(), "move")
                 << ".\n";
            return false;
        }
        // Commands are tested before moves, so whatever matches none of them goes to parse_move,
        // which also words the error for an unknown command.
        if (is_command(text, "new")) {
            if (new_game(std::string_view(text).substr(3))) {
                // Ends the turn although no move was made: the person may now play O, and run has
                // to decide afresh who moves.
                return true;
            }
        } else if (common_command(text, typed)) {
            continue;
        } else if (text == "undo") {
            // Stays in the loop, unlike new, because after undo it is the person's turn again.
            undo();
            show_board();
        } else if (text == "hint") {
            hint();
        } else if (text == "analysis") {
            analysis();
        } else {
            const move_input move = parse_move(game_, text);
            if (move.cell) {
                play(*move.cell, "you");
                return true;
            }
            out_ << move.error << "\n";
        }
    }
}

void terminal_game::announce_end() {
    if (end_announced_) {
        return;
    }
    end_announced_ = true;
    // show_board does nothing with --quiet, so the final board is drawn here. Otherwise the call
    // below draws it, unless auto_play has already shown this position.
    if (options_.quiet) {
        // The one board --quiet draws: the end, with the five marked.
        out_ << render_board(game_, position_marks());
        shown_ = position_;
    }
    show_board();
    out_ << "Game over after " << count_of(game_.moves().size(), "move") << ". " << verdict_text()
         << "\n";
    if (!options_.auto_play && !options_.quiet) {
        out_ << "Type undo to take back your last move and the engine's reply, new for a\n"
                "new game, save to keep it, or quit.\n";
    }
}

// The commands hint and analysis are not taken here, as there is no next move to search for; help,
// fouls and save are, through common_command.
bool terminal_game::after_the_end() {
    while (true) {
        const auto line = read_line("Game over (undo, new, save, quit): ");
        if (!line) {
            out_ << (options_.quiet ? "" : "\n");
            return false;
        }
        const std::string typed(trim(*line));
        const std::string text = lower(typed);
        if (text.empty()) {
            continue;
        }
        if (text == "quit" || text == "exit") {
            return false;
        }
        if (text == "undo") {
            undo();
            // Returns even when there was nothing to take back. The verdict would then still
            // stand, run would come back here, and end_announced_ would keep the end from being
            // told twice.
            return true;
        }
        if (is_command(text, "new")) {
            if (new_game(std::string_view(text).substr(3))) {
                return true;
            }
        } else if (!common_command(text, typed)) {
            // Reached for a line that is no command at all, a move included. A new with bad
            // arguments has already shown its own reason and does not come here.
            out_ << "The game is over: type undo, new, save or quit.\n";
        }
    }
}

void terminal_game::replay_opening() {
    // Plays the cells without testing them, so whoever fills the opening must have checked that
    // each is on the board and free. The verdict kept is that of the last move, so a finished
    // record leads straight to its ending; an empty opening leaves the game open.
    for (const int32_t cell : options_.opening) {
        game_.play(cell);
        status_ = game_.verdict();
    }
    ++position_;
    if (!options_.opening_name.empty()) {
        out_ << "Loaded " << count_of(game_.moves().size(), "move") << " from "
             << printable(options_.opening_name) << ".\n";
    }
}

int terminal_game::run() {
    if (!options_.quiet) {
        if (options_.auto_play) {
            out_ << "The engine plays both sides on a " << game_.size() << "x" << game_.size()
                 << " board.\n";
        } else {
            out_ << "You play " << side_name(options_.human)
                 << (options_.human == LANTHOR_FIRST_PLAYER ? " and move first"
                                                            : " and move second")
                 << " on a " << game_.size() << "x" << game_.size()
                 << " board. Type help for the commands.\n";
        }
    }
    replay_opening();
    // play draws after a move, so the starting position of an automatic game has to be drawn here.
    // With a person human_turn does it.
    if (options_.auto_play) {
        show_board();
    }
    while (true) {
        // Comes before the move limit, so a game decided by the very last allowed move is reported
        // as finished and not as stopped.
        if (apps::game_over(status_)) {
            announce_end();
            if (options_.auto_play || !after_the_end()) {
                return exit_code();
            }
            continue;
        }
        // The moves of the opening count too: with a limit of 10 and an opening of 10 moves the
        // game stops at once. The size is taken as a signed number to compare with the option.
        if (options_.max_moves && std::ssize(game_.moves()) >= *options_.max_moves) {
            show_board();
            out_ << "Stopped after " << count_of(game_.moves().size(), "move")
                 << " without a result.\n";
            return exit_code();
        }
        if (engine_to_move()) {
            if (!engine_turn()) {
                return exit_code();
            }
        } else if (!human_turn()) {
            return exit_code();
        }
    }
}

} // namespace

// A NO_COLOR that is set but empty does not turn colour off. A missing TERM does not either; only
// the value dumb does.
bool colour_wanted(bool out_is_terminal) {
    const char* no_colour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return out_is_terminal && (no_colour == nullptr || *no_colour == '\0') &&
           (term == nullptr || std::string_view(term) != "dumb");
}

move_input parse_move(const game_record& game, std::string_view text) {
    const std::string typed = lower(trim(text));
    std::optional<int64_t> x;
    std::optional<int64_t> y;
    // A comma selects the x,y form for good: "h,8" is not tried again as a letter and a row, but
    // ends as unreadable.
    if (const std::size_t comma = typed.find(','); comma != std::string::npos) {
        const auto left = small_number(std::string_view(typed).substr(0, comma));
        const auto right = small_number(std::string_view(typed).substr(comma + 1));
        if (left && right) {
            x = *left;
            y = *right;
        }
    } else if (typed.size() >= 2 && typed[0] >= 'a' && typed[0] <= 'z') {
        // Rows are typed from 1 and stored from 0, so h8 becomes (7,7). Row 0 leaves x and y empty
        // and is reported as no move, while a row beyond the board gets the off-the-board message
        // below.
        if (const auto row = small_number(std::string_view(typed).substr(1)); row && *row >= 1) {
            x = typed[0] - 'a';
            y = *row - 1;
        }
    }
    if (!x || !y) {
        // Appended, not chained with operator+: GCC 12 warns falsely
        // (-Wrestrict) on some chains that start with a literal.
        std::string error = "'";
        error += printable(typed);
        error += "' is neither a move (like h8 or 7,7) nor a command; type help";
        return {std::nullopt, error};
    }
    // Must come before the casts and cell_of below, which need coordinates on the board. The
    // limits are spelled out in the reply, as the size can vary from game to game.
    if (!game.on_board(*x, *y)) {
        return {std::nullopt, typed + " is off the board: " + board_limits(game)};
    }
    const int32_t cell = game.cell_of({static_cast<int32_t>(*x), static_cast<int32_t>(*y)});
    if (!game.is_empty_cell(cell)) {
        return {std::nullopt, move_text(game, cell) + " is already taken"};
    }
    return {cell, {}};
}

int run_game(std::istream& in, std::ostream& out, const play_options& options) {
    terminal_game game(in, out, options);
    return game.run();
}

} // namespace lanthor::play
