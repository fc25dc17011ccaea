#include "analysis/board_eval.h"

#include "analysis/point_eval.h"
#include "boundary/board.h"

namespace lanthor {
namespace {

// float -> int32 truncating toward zero, with out-of-range values mapped to
// int32 minimum the way the x86 conversion instruction reports them.
int32_t truncate_to_int32(float f) {
    constexpr float limit = 2147483648.0f; // 2^31, exact in single precision
    if (!(f > -limit && f < limit)) {
        return int32_min; // also -2^31 itself, which is int32 minimum anyway
    }
    return static_cast<int32_t>(f);
}

bool in_window(int32_t scope, int32_t c, int32_t r, int32_t x, int32_t y) {
    if (scope > narrow_scope_limit) {
        return true;
    }
    return wrap_abs(wrap_sub(c, x)) <= narrow_window_reach &&
           wrap_abs(wrap_sub(r, y)) <= narrow_window_reach;
}

} // namespace

int32_t add_one_and_a_half(int32_t total, int32_t value) {
    // Both operands are multiples of one half below 2^33 in magnitude, so the
    // double sum is exact and the only rounding is the one to float.
    const double exact_sum = static_cast<double>(static_cast<float>(total)) +
                             1.5 * static_cast<double>(value);
    return truncate_to_int32(static_cast<float>(exact_sum));
}

int32_t evaluate_board(const int32_t* board, int32_t size, int32_t x, int32_t y, int32_t scope,
                       int32_t player) {
    const int32_t opponent = opponent_of(player);
    const int32_t cells = cell_count(size);
    int32_t total = 0;
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t c = wrap_mod(i, size);
        const int32_t r = wrap_div(i, size);
        if (!in_window(scope, c, r, x, y)) {
            continue;
        }
        const int32_t cell = board[i];
        if (cell == player) {
            total = add_one_and_a_half(total, evaluate_point(board, size, c, r, player));
        } else if (cell == opponent) {
            total = wrap_sub(total, evaluate_point(board, size, c, r, opponent));
        } else if (cell == empty_cell) {
            const int32_t threat = evaluate_point(board, size, c, r, opponent);
            if (threat > empty_threat_threshold) {
                total = wrap_sub(total, wrap_mul(empty_threat_weight, threat));
            }
        }
    }
    return total;
}

} // namespace lanthor
