#include "foul_guard.h"

#include <limits>
#include <mutex>
#include <random>

#include "game_record.h"
#include "lanthor_f32.h"
#include "lanthor_f32_ops.h"

namespace lanthor::apps {

namespace {

// The bounds the move choice starts from: the search's sentinels, which
// lanthor_f32_ops.h gives as the scores of nodes without a candidate.
constexpr int32_t search_bound = 2'000'000;

// The root searches start one ply below the root move, with the opponent
// to move.
constexpr int32_t root_child_depth = 1;
constexpr int32_t opponent_moves = 0;

bool is_foul_status(int32_t status) {
    return status == LANTHOR_FOUL_OVERLINE || status == LANTHOR_FOUL_DOUBLE_THREE ||
           status == LANTHOR_FOUL_DOUBLE_FOUR;
}

// The first of the best-scored entries, in order, that `keep` accepts; ties
// go to `pick`.
template <typename Entries, typename Keep>
std::optional<int32_t> pick_best(const Entries& entries, Keep keep, tie_pick pick) {
    std::vector<int32_t> tied;
    int64_t best = std::numeric_limits<int64_t>::min();
    for (const auto& [cell, score] : entries) {
        if (!keep(cell)) {
            continue;
        }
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
    const uint32_t k = pick(static_cast<uint32_t>(tied.size()));
    return tied[k < tied.size() ? k : tied.size() - 1];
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

std::vector<root_score> score_root_moves(int32_t* board, int32_t size, int32_t x, int32_t y,
                                         int32_t scope, int32_t player) {
    // One pair of bounds for the whole loop: each search updates them in
    // place and nothing restores them, as in the library's move choice.
    int32_t alpha = -search_bound;
    int32_t beta = search_bound;
    std::vector<root_score> scores;
    const int32_t cells = size * size;
    for (int32_t i = 0; i < cells; ++i) {
        if (board[i] != empty_cell || __lanthor_ai_MOD_is_candidate(board, &size, &i) == 0) {
            continue;
        }
        board[i] = player;
        const int32_t score =
            __lanthor_ai_MOD_search(board, &size, &x, &y, &scope, &root_child_depth, &alpha, &beta,
                                    &opponent_moves, &player);
        board[i] = empty_cell;
        scores.push_back({i, score});
    }
    return scores;
}

uint32_t random_tie_pick(uint32_t count) {
    static std::mutex guard;
    static std::mt19937 generator{std::random_device{}()};
    const std::lock_guard<std::mutex> lock(guard);
    return std::uniform_int_distribution<uint32_t>(0, count - 1)(generator);
}

std::optional<int32_t> best_without_foul(const std::vector<root_score>& scores,
                                         const foul_test& is_foul, tie_pick pick) {
    std::vector<std::pair<int32_t, int64_t>> entries;
    entries.reserve(scores.size());
    for (const root_score& s : scores) {
        entries.emplace_back(s.cell, s.score);
    }
    return pick_best(
        entries, [&](int32_t cell) { return !is_foul(cell); }, pick);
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
    return pick_best(
        entries, [](int32_t) { return true; }, pick);
}

std::optional<int32_t> replacement_for_foul(int32_t* board, int32_t size, int32_t x, int32_t y,
                                            int32_t scope, tie_pick pick) {
    const auto scores = score_root_moves(board, size, x, y, scope, first_player);
    const auto is_foul = [&](int32_t cell) { return first_player_foul(board, size, cell) != 0; };
    if (const auto cell = best_without_foul(scores, is_foul, pick)) {
        return cell;
    }
    return best_point_without_foul(board, size, pick);
}

guarded_move guarded_best_move(int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                               int32_t player, foul_policy policy, tie_pick pick) {
    guarded_move move;
    move.engine_cell = get_best_move(board, size, x, y, scope, player);
    move.cell = move.engine_cell;
    if (policy == foul_policy::pure || player != first_player || move.engine_cell < 0) {
        return move;
    }
    move.engine_foul = first_player_foul(board, size, move.engine_cell);
    if (move.engine_foul != 0) {
        move.cell = replacement_for_foul(board, size, x, y, scope, pick).value_or(move.engine_cell);
    }
    return move;
}

} // namespace lanthor::apps
