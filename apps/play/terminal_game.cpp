#include "terminal_game.h"

#include <istream>
#include <ostream>
#include <vector>

#include "lanthor_cli/text.h"
#include "lanthor_f32.h"
#include "sgf.h"

namespace lanthor::play {

namespace {

using apps::game_record;
using cli::printable;
using cli::trim;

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
    const auto value = cli::parse_decimal(trim(text), 999'999'999);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

char column_letter(int32_t x) {
    return static_cast<char>('a' + x);
}

char glyph(int32_t value) {
    switch (value) {
    case apps::first_player:
        return 'X';
    case apps::second_player:
        return 'O';
    default:
        return '.';
    }
}

const char* side_name(int32_t player) {
    return player == apps::first_player ? "X" : "O";
}

std::string board_limits(const game_record& game) {
    // Built by appending: GCC 12 for 32-bit targets warns falsely
    // (-Wrestrict) on some operator+ chains of std::string.
    const std::string last = std::to_string(game.size() - 1);
    std::string text = "columns a to ";
    text += column_letter(game.size() - 1);
    text += ", rows 1 to ";
    text += std::to_string(game.size());
    text += "; or x,y from 0,0 to ";
    text += last;
    text += ',';
    text += last;
    return text;
}

std::string letters_line(int32_t size) {
    std::string line = "   ";
    for (int32_t x = 0; x < size; ++x) {
        line += ' ';
        line += column_letter(x);
    }
    return line + "\n";
}

std::string move_text(const game_record& game, int32_t cell) {
    const apps::point p = game.point_of(cell);
    return cell_name(game, cell) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

const char* help_text() {
    return "Type a move as a column letter and a row number (h8; row 1 is the top row)\n"
           "or as 0-based x,y (7,7 is h8). Commands:\n"
           "  undo        take back your last move and the engine's reply (after the\n"
           "              end of a game too, to take back a losing move)\n"
           "  new         start a new game\n"
           "  hint        ask the engine for your best move\n"
           "  save FILE   write the game to a new file FILE.sgf (SGF, FF[4] GM[4])\n"
           "  help        this text\n"
           "  quit        leave the program\n"
           "The first player (X) loses by an overline (six or more), a double three or a\n"
           "double four; exactly five wins. The second player (O) wins with five or more.\n";
}

class terminal_game {
public:
    terminal_game(std::istream& in, std::ostream& out, const play_options& options)
        : in_(in), out_(out), options_(options), game_(options.size) {}

    int run();

private:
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
    void new_game();
    void hint();
    void save(const std::string& name);
    // Stores the move, names it and judges it.
    void play(int32_t cell, const char* who, const apps::guarded_move* engine = nullptr);
    void replay_opening();
    // The board, once for each position and never with --quiet.
    void show_board();
    void announce_end();
    std::optional<std::string> read_line(const char* prompt);
    int exit_code() const { return apps::game_over(status_) ? exit_finished : exit_unfinished; }

    std::istream& in_;
    std::ostream& out_;
    play_options options_;
    game_record game_;
    int32_t status_ = LANTHOR_GAME_ON; // the verdict on the last move
    // Every change of the position gets a new number; the board on screen
    // shows position `shown_`.
    int64_t position_ = 0;
    int64_t shown_ = -1;
    bool end_announced_ = false;
};

std::optional<std::string> terminal_game::read_line(const char* prompt) {
    if (!options_.quiet) {
        out_ << prompt << std::flush;
    }
    std::string line;
    if (!std::getline(in_, line)) {
        return std::nullopt;
    }
    return line;
}

void terminal_game::show_board() {
    if (options_.quiet || shown_ == position_) {
        return;
    }
    out_ << render_board(game_);
    shown_ = position_;
}

void terminal_game::play(int32_t cell, const char* who, const apps::guarded_move* engine) {
    const int32_t player = game_.to_move();
    game_.play(cell);
    ++position_;
    out_ << game_.moves().size() << ". " << side_name(player) << " (" << who << ") "
         << move_text(game_, cell);
    if (engine != nullptr && engine->replaced()) {
        out_ << ", not its first choice " << move_text(game_, engine->engine_cell) << ", "
             << apps::foul_name(engine->engine_foul);
    }
    out_ << "\n";
    status_ = game_.verdict();
    if (options_.auto_play) {
        show_board();
    }
}

bool terminal_game::engine_turn() {
    const apps::point focus = game_.focus();
    const apps::guarded_move move =
        apps::guarded_best_move(game_.board_data(), game_.size(), focus.x, focus.y, options_.scope,
                                game_.to_move(), options_.fouls, options_.pick);
    if (move.cell < 0 || !game_.is_empty_cell(move.cell)) {
        // check_game_end reports a full board first, so this is a fault.
        out_ << "The engine found no move (answer " << move.cell << "): game stopped.\n";
        return false;
    }
    play(move.cell, "engine", &move);
    return true;
}

void terminal_game::undo() {
    const std::size_t before_first_human_move = options_.human == apps::first_player ? 0 : 1;
    if (game_.moves().size() <= before_first_human_move) {
        out_ << "Nothing to undo: you have not moved yet.\n";
        return;
    }
    int32_t taken = 0;
    while (game_.to_move() == options_.human) {
        game_.take_back(); // the engine's replies
        ++taken;
    }
    game_.take_back(); // and the person's move
    ++taken;
    ++position_;
    status_ = LANTHOR_GAME_ON; // the game went on after every earlier move
    end_announced_ = false;
    out_ << "Took back " << taken << (taken == 1 ? " move.\n" : " moves.\n");
}

void terminal_game::new_game() {
    game_ = game_record(game_.size());
    ++position_;
    status_ = LANTHOR_GAME_ON;
    end_announced_ = false;
    out_ << "New game on a " << game_.size() << "x" << game_.size() << " board.\n";
}

void terminal_game::hint() {
    const apps::point focus = game_.focus();
    const apps::guarded_move move =
        apps::guarded_best_move(game_.board_data(), game_.size(), focus.x, focus.y, options_.scope,
                                options_.human, options_.fouls, options_.pick);
    if (move.cell < 0) {
        out_ << "No move left.\n";
        return;
    }
    out_ << "Hint: the engine would play " << move_text(game_, move.cell);
    if (move.replaced()) {
        out_ << " (its first choice " << move_text(game_, move.engine_cell) << " is "
             << apps::foul_name(move.engine_foul) << ")";
    }
    out_ << ".\n";
}

void terminal_game::save(const std::string& name) {
    const bool engine_is_black = options_.auto_play || options_.human != apps::first_player;
    const bool engine_is_white = options_.auto_play || options_.human != apps::second_player;
    const sgf_names names{engine_is_black ? "lanthor_f32" : "you",
                          engine_is_white ? "lanthor_f32" : "you"};
    const std::string reason = save_new_file(name, to_sgf(game_, status_, names));
    if (reason.empty()) {
        out_ << "Saved " << game_.moves().size() << " moves to " << name << ".\n";
    } else {
        out_ << "Not saved to " << printable(name) << ": " << reason << ".\n";
    }
}

bool terminal_game::common_command(const std::string& text, const std::string& typed) {
    if (text == "help") {
        out_ << help_text();
    } else if (text == "save" || text.rfind("save ", 0) == 0) {
        // The name as typed, case and all.
        save(std::string(trim(std::string_view(typed).substr(4))));
    } else {
        return false;
    }
    return true;
}

bool terminal_game::human_turn() {
    show_board();
    while (true) {
        const std::string prompt = std::string("Your move (") + side_name(options_.human) + "): ";
        const auto line = read_line(prompt.c_str());
        if (!line) {
            out_ << (options_.quiet ? "" : "\n") << "End of input: game left unfinished after "
                 << game_.moves().size() << " moves.\n";
            return false;
        }
        const std::string typed(trim(*line));
        const std::string text = lower(typed);
        if (text.empty()) {
            continue;
        }
        if (text == "quit" || text == "exit") {
            out_ << "Game left unfinished after " << game_.moves().size() << " moves.\n";
            return false;
        }
        if (text == "new") {
            new_game();
            return true;
        }
        if (common_command(text, typed)) {
            continue;
        }
        if (text == "undo") {
            undo();
            show_board();
        } else if (text == "hint") {
            hint();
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
    show_board();
    out_ << "Game over after " << game_.moves().size()
         << " moves: " << apps::describe_status(status_) << ".\n";
    if (!options_.auto_play && !options_.quiet) {
        out_ << "Type undo to take back the last move, new for a new game, save FILE to keep "
                "it, or quit.\n";
    }
}

bool terminal_game::after_the_end() {
    while (true) {
        const auto line = read_line("Game over (undo, new, save FILE, quit): ");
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
            return true;
        }
        if (text == "new") {
            new_game();
            return true;
        }
        if (!common_command(text, typed)) {
            out_ << "The game is over: type undo, new, save FILE or quit.\n";
        }
    }
}

void terminal_game::replay_opening() {
    for (const int32_t cell : options_.opening) {
        game_.play(cell);
        status_ = game_.verdict();
    }
    ++position_;
    if (!options_.opening_name.empty()) {
        out_ << "Loaded " << game_.moves().size() << " moves from "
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
                 << (options_.human == apps::first_player ? " and move first" : " and move second")
                 << " on a " << game_.size() << "x" << game_.size()
                 << " board. Type help for the commands.\n";
        }
    }
    replay_opening();
    if (options_.auto_play) {
        show_board();
    }
    while (true) {
        if (apps::game_over(status_)) {
            announce_end();
            if (options_.auto_play || !after_the_end()) {
                return exit_code();
            }
            continue;
        }
        if (options_.max_moves && std::ssize(game_.moves()) >= *options_.max_moves) {
            show_board();
            out_ << "Stopped after " << game_.moves().size() << " moves without a result.\n";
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

std::string cell_name(const game_record& game, int32_t cell) {
    const apps::point p = game.point_of(cell);
    std::string name(1, column_letter(p.x));
    name += std::to_string(p.y + 1);
    return name;
}

std::string render_board(const game_record& game) {
    const int32_t size = game.size();
    const auto last = game.last_move();
    std::string text = letters_line(size);
    for (int32_t y = 0; y < size; ++y) {
        const std::string number = std::to_string(y + 1);
        std::string row = std::string(3 - number.size(), ' ') + number;
        // Separators sit between the cells, so brackets can frame one.
        std::string cells(static_cast<std::size_t>(2 * size + 1), ' ');
        for (int32_t x = 0; x < size; ++x) {
            const int32_t cell = game.cell_of({x, y});
            cells[static_cast<std::size_t>(2 * x + 1)] = glyph(game.at(cell));
            if (last && *last == cell) {
                cells[static_cast<std::size_t>(2 * x)] = '[';
                cells[static_cast<std::size_t>(2 * x + 2)] = ']';
            }
        }
        text += row + cells + number + "\n";
    }
    return text + letters_line(size);
}

move_input parse_move(const game_record& game, std::string_view text) {
    const std::string typed = lower(trim(text));
    std::optional<int64_t> x;
    std::optional<int64_t> y;
    if (const std::size_t comma = typed.find(','); comma != std::string::npos) {
        const auto left = small_number(std::string_view(typed).substr(0, comma));
        const auto right = small_number(std::string_view(typed).substr(comma + 1));
        if (left && right) {
            x = *left;
            y = *right;
        }
    } else if (typed.size() >= 2 && typed[0] >= 'a' && typed[0] <= 'z') {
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
