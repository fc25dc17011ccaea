#include "time_guard.h"

#include <algorithm>

namespace lanthor::pbrain {

std::optional<int64_t> move_budget_ms(int64_t timeout_turn_ms,
                                      std::optional<int64_t> time_left_ms) {
    std::optional<int64_t> budget;
    if (timeout_turn_ms > 0) {
        budget = timeout_turn_ms;
    }
    if (time_left_ms) {
        const int64_t share = std::max<int64_t>(*time_left_ms, 0) / time_left_share;
        budget = budget ? std::min(*budget, share) : share;
    }
    return budget;
}

int32_t count_candidates(const int32_t* board, int32_t size) {
    int32_t count = 0;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            if (board[x + y * size] != 0) {
                continue;
            }
            bool near_stone = false;
            for (int32_t ny = std::max(0, y - 2); ny <= std::min(size - 1, y + 2) && !near_stone;
                 ++ny) {
                for (int32_t nx = std::max(0, x - 2); nx <= std::min(size - 1, x + 2); ++nx) {
                    if (board[nx + ny * size] != 0) {
                        near_stone = true;
                        break;
                    }
                }
            }
            count += near_stone ? 1 : 0;
        }
    }
    return count;
}

int32_t choose_scope(int32_t requested_scope, int64_t work_units, std::optional<int64_t> budget_ms,
                     double ns_per_unit) {
    if (requested_scope <= narrow_scope || !budget_ms) {
        return requested_scope;
    }
    const double predicted_ms = static_cast<double>(work_units) * ns_per_unit / 1e6;
    return predicted_ms > static_cast<double>(*budget_ms) / 2 ? narrow_scope : requested_scope;
}

} // namespace lanthor::pbrain
