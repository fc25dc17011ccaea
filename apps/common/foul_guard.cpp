#include "foul_guard.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "lanthor_f32_ops.h"

namespace lanthor::apps {

namespace {

bool is_foul_status(int32_t status) {
    return status == LANTHOR_FOUL_OVERLINE || status == LANTHOR_FOUL_DOUBLE_THREE ||
           status == LANTHOR_FOUL_DOUBLE_FOUR;
}

// One of the cells (at least one), `pick` choosing by its place in the list.
int32_t draw(const std::vector<int32_t>& cells, tie_pick pick) {
    const uint32_t k = pick(static_cast<uint32_t>(cells.size()));
    return cells[k < cells.size() ? k : cells.size() - 1];
}

// One of the best-scored (cell, score) entries, ties going to `pick` in
// the entries' order; nullopt when there is none.
std::optional<int32_t> pick_best(const std::vector<std::pair<int32_t, int64_t>>& entries,
                                 tie_pick pick) {
    std::vector<int32_t> tied;
    int64_t best = std::numeric_limits<int64_t>::min();
    for (const auto& [cell, score] : entries) {
        if (score > best) {
            best = score;
            tied.clear();
        }
        if (score == best) {
            tied.push_back(cell);
        }
    }
    if (tied.empty()) {
        return std::nullopt;
    }
    return draw(tied, pick);
}

// The board the engine gets for one request: the game's own board for the
// whole board, else a copy of the window.
class window_board {
public:
    explicit window_board(const move_request& request) : request_(request) {
        if (whole()) {
            return;
        }
        const board_window& w = request.window;
        copy_.resize(static_cast<std::size_t>(w.edge) * static_cast<std::size_t>(w.edge));
        for (int32_t y = 0; y < w.edge; ++y) {
            for (int32_t x = 0; x < w.edge; ++x) {
                copy_[static_cast<std::size_t>(x + y * w.edge)] =
                    request.board[w.x0 + x + (w.y0 + y) * request.size];
            }
        }
    }

    int32_t* data() { return whole() ? request_.board : copy_.data(); }
    int32_t edge() const { return request_.window.edge; }

    // A cell of this board as a cell of the game's board (-1 stays -1).
    int32_t to_game(int32_t cell) const {
        if (cell < 0 || whole()) {
            return cell;
        }
        const board_window& w = request_.window;
        return w.x0 + cell % w.edge + (w.y0 + cell / w.edge) * request_.size;
    }

private:
    bool whole() const { return request_.window.edge == request_.size; }

    const move_request& request_;
    std::vector<int32_t> copy_;
};

struct scored_cell {
    int32_t cell; // of the game's board
    int32_t score;
};

// Every root candidate with its score, best first, in index order within a
// score (the order of get_best_move's tie list); empty when the engine gave
// no scores.
std::vector<scored_cell> ranked_candidates(window_board& board, const move_request& request) {
    if (board.edge() < 1 || board.edge() > LANTHOR_MAX_SIZE) {
        return {}; // refused by the engine too
    }
    std::vector<int32_t> scores(static_cast<std::size_t>(board.edge()) *
                                static_cast<std::size_t>(board.edge()));
    const int32_t count =
        lanthor_root_scores(board.data(), board.edge(), request.focus.x, request.focus.y,
                            request.scope, request.player, scores.data());
    std::vector<scored_cell> ranked;
    ranked.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; count > 0 && i < scores.size(); ++i) {
        if (scores[i] != LANTHOR_SCORE_MIN) {
            ranked.push_back({board.to_game(static_cast<int32_t>(i)), scores[i]});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const scored_cell& a, const scored_cell& b) { return a.score > b.score; });
    return ranked;
}

// The cells of `ranked` from `begin` on that share its score.
std::size_t tie_end(const std::vector<scored_cell>& ranked, std::size_t begin) {
    std::size_t end = begin;
    while (end < ranked.size() && ranked[end].score == ranked[begin].score) {
        ++end;
    }
    return end;
}

// Step 2: the first score, best first, that some cell without a foul has,
// and a draw among those cells.
bool play_best_legal(const std::vector<scored_cell>& ranked, const move_request& request,
                     tie_pick pick, guarded_move& move) {
    std::vector<int32_t> legal;
    for (std::size_t begin = 0; begin < ranked.size(); begin = tie_end(ranked, begin)) {
        legal.clear();
        for (std::size_t i = begin; i < tie_end(ranked, begin); ++i) {
            if (first_player_foul(request.board, request.size, ranked[i].cell) == 0) {
                legal.push_back(ranked[i].cell);
            }
        }
        if (!legal.empty()) {
            move.cell = draw(legal, pick);
            move.source = move_source::best_legal;
            move.played = {ranked[begin].score, static_cast<int32_t>(legal.size())};
            return true;
        }
    }
    return false;
}

} // namespace

const char* foul_name(int32_t status) {
    switch (status) {
    case LANTHOR_FOUL_OVERLINE:
        return "an overline";
    case LANTHOR_FOUL_DOUBLE_THREE:
        return "a double three";
    case LANTHOR_FOUL_DOUBLE_FOUR:
        return "a double four";
    default:
        return "a foul";
    }
}

int32_t first_player_foul(const int32_t* board, int32_t size, int32_t cell) {
    const int32_t status = check_game_end(board, size, cell % size, cell / size, 0, first_player);
    return is_foul_status(status) ? status : 0;
}

uint32_t random_tie_pick(uint32_t count) {
    static std::mutex guard;
    static std::mt19937 generator{std::random_device{}()};
    const std::lock_guard<std::mutex> lock(guard);
    return std::uniform_int_distribution<uint32_t>(0, count - 1)(generator);
}

std::optional<int32_t> best_point_without_foul(const int32_t* board, int32_t size, tie_pick pick) {
    std::vector<std::pair<int32_t, int64_t>> entries;
    const int32_t player = first_player;
    for (int32_t i = 0; i < size * size; ++i) {
        if (board[i] != empty_cell || first_player_foul(board, size, i) != 0) {
            continue;
        }
        const int32_t x = i % size;
        const int32_t y = i / size;
        entries.emplace_back(i, __lanthor_ai_MOD_evaluate_point(board, &size, &x, &y, &player));
    }
    return pick_best(entries, pick);
}

guarded_move guarded_best_move(const move_request& request, foul_policy policy, tie_pick pick) {
    guarded_move move;
    window_board board(request);
    const std::vector<scored_cell> ranked = ranked_candidates(board, request);
    if (ranked.empty()) {
        move.engine_cell =
            board.to_game(get_best_move(board.data(), board.edge(), request.focus.x,
                                        request.focus.y, request.scope, request.player));
    } else {
        // Step 1: the draw get_best_move makes, among its tie list.
        std::vector<int32_t> best;
        for (std::size_t i = 0; i < tie_end(ranked, 0); ++i) {
            best.push_back(ranked[i].cell);
        }
        move.engine_cell = draw(best, pick);
        move.engine_best = {ranked.front().score, static_cast<int32_t>(best.size())};
        move.played = move.engine_best;
    }
    move.cell = move.engine_cell;
    if (policy == foul_policy::pure || request.player != first_player || move.cell < 0) {
        return move;
    }
    move.engine_foul = first_player_foul(request.board, request.size, move.engine_cell);
    if (move.engine_foul == 0 || play_best_legal(ranked, request, pick, move)) {
        return move;
    }
    if (const auto cell = best_point_without_foul(request.board, request.size, pick)) {
        move.cell = *cell;
        move.source = move_source::best_point;
        move.played = {};
    }
    return move;
}

guarded_move guarded_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                               int32_t player, foul_policy policy, tie_pick pick) {
    return guarded_best_move({board, size, {0, 0, size}, {x, y}, scope, player}, policy, pick);
}

} // namespace lanthor::apps
