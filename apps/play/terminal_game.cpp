#include "terminal_game.h"

#include <istream>
#include <ostream>
#include <vector>

#include "common/text.h"
#include "lanthor_f32.h"

namespace lanthor::play {

namespace {

using apps::game_record;
using apps::trim;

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
    const auto value = apps::parse_decimal(trim(text), 999'999'999);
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
           "  undo   take back the engine's reply and your last move\n"
           "  hint   ask the engine for your best move\n"
           "  help   this text\n"
           "  quit   leave the game\n"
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
    int32_t engine_move(int32_t player);
    // The move of the side to move: true when the game goes on.
    bool engine_turn();
    // Reads lines until one is a move; false when the person stops.
    bool human_turn();
    void undo();
    void hint();
    // Stores the move, names it and judges it: true while the game goes on.
    bool play(int32_t cell, const char* who);

    std::istream& in_;
    std::ostream& out_;
    play_options options_;
    game_record game_;
};

int32_t terminal_game::engine_move(int32_t player) {
    const apps::point focus = game_.focus();
    return get_best_move(game_.board_data(), game_.size(), focus.x, focus.y, options_.scope,
                         player);
}

bool terminal_game::play(int32_t cell, const char* who) {
    const int32_t player = game_.to_move();
    game_.play(cell);
    out_ << game_.moves().size() << ". " << side_name(player) << " (" << who << ") "
         << move_text(game_, cell) << "\n";
    out_ << render_board(game_);
    const int32_t status = game_.verdict();
    if (apps::game_over(status)) {
        out_ << "Game over after " << game_.moves().size()
             << " moves: " << apps::describe_status(status) << ".\n";
        return false;
    }
    return true;
}

bool terminal_game::engine_turn() {
    const int32_t cell = engine_move(game_.to_move());
    if (cell < 0 || !game_.is_empty_cell(cell)) {
        // check_game_end reports a full board first, so this is a fault.
        out_ << "The engine found no move (answer " << cell << "): game stopped.\n";
        return false;
    }
    return play(cell, "engine");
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
    out_ << "Took back " << taken << (taken == 1 ? " move.\n" : " moves.\n");
    out_ << render_board(game_);
}

void terminal_game::hint() {
    const int32_t cell = engine_move(options_.human);
    if (cell < 0) {
        out_ << "No move left.\n";
        return;
    }
    out_ << "Hint: the engine would play " << move_text(game_, cell) << ".\n";
}

bool terminal_game::human_turn() {
    std::string line;
    while (true) {
        out_ << "Your move (" << side_name(options_.human) << "): " << std::flush;
        if (!std::getline(in_, line)) {
            out_ << "\nEnd of input: game left unfinished after " << game_.moves().size()
                 << " moves.\n";
            return false;
        }
        const std::string text = lower(trim(line));
        if (text.empty()) {
            continue;
        }
        if (text == "quit" || text == "exit") {
            out_ << "Game left unfinished after " << game_.moves().size() << " moves.\n";
            return false;
        }
        if (text == "help") {
            out_ << help_text();
        } else if (text == "undo") {
            undo();
        } else if (text == "hint") {
            hint();
        } else {
            const move_input move = parse_move(game_, text);
            if (move.cell) {
                return play(*move.cell, "you");
            }
            out_ << move.error << "\n";
        }
    }
}

int terminal_game::run() {
    if (options_.auto_play) {
        out_ << "The engine plays both sides on a " << game_.size() << "x" << game_.size()
             << " board.\n";
    } else {
        out_ << "You play " << side_name(options_.human)
             << (options_.human == apps::first_player ? " and move first" : " and move second")
             << " on a " << game_.size() << "x" << game_.size()
             << " board. Type help for the commands.\n";
    }
    out_ << render_board(game_);
    bool going = true;
    while (going) {
        if (options_.max_moves && std::ssize(game_.moves()) >= *options_.max_moves) {
            out_ << "Stopped after " << game_.moves().size() << " moves without a result.\n";
            break;
        }
        going = engine_to_move() ? engine_turn() : human_turn();
    }
    return 0;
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
        return {std::nullopt, "'" + typed +
                                  "' is neither a move (like h8 or 7,7) nor a command; "
                                  "type help"};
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
