/*
 * Chooses a move on a five-in-a-row board by fixed-depth minimax, and can also fill a board at
 * random. best_move has score_root_moves play every candidate; search explores the replies, and
 * its leaves go to evaluate_board, which adds up evaluate_point, itself built from readings of the
 * four lines through a cell. The search writes its stones into the caller's array and empties each
 * cell again before trying the next. Scoring and the tie pick imitate float rounding in integer
 * arithmetic.
 */
#include "oracle.h"

#include <algorithm>
#include <cstdlib>

namespace oracle {

namespace {

const int32_t dxs[4] = {1, 0, 1, 1};
const int32_t dys[4] = {0, 1, 1, -1};

bool empty_on(board_view b, int32_t cx, int32_t cy) {
    return b.on(cx, cy) && b.at(cx, cy) == 0;
}

// |a - b| in 32-bit two's complement: the difference wraps, and the magnitude
// of -2^31 stays -2^31, which is "at most 1". So a window centre 2^31 away
// from a line still takes that line.
int32_t distance32(int32_t a, int32_t b) {
    // Both the subtraction and the negation below go through uint32_t, because overflow in signed
    // arithmetic would be undefined.
    const auto d = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    return d < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(d)) : d;
}

} // namespace

// Counts the player's stones next to (sx, sy), which is itself not read. The sign carries the far
// end: positive if the run stops at an empty cell, negative if at the edge or another value. With
// no stones the result is 0 either way.
int32_t check_line(board_view b, int32_t dx, int32_t dy, int32_t player, int32_t sx, int32_t sy,
                   int32_t step) {
    int32_t cx = sx + dx * step;
    int32_t cy = sy + dy * step;
    int32_t run = 0;
    while (b.on(cx, cy) && b.at(cx, cy) == player) {
        ++run;
        cx += dx * step;
        cy += dy * step;
    }
    return empty_on(b, cx, cy) ? run : -run;
}

// Never reads (x, y) but counts it as the player's stone, so the same code rates a stone already
// there and a move not yet made.
line_info get_line_info(board_view b, int32_t x, int32_t y, int32_t dx, int32_t dy,
                        int32_t player) {
    line_info info{0, 0, 0, 0};

    int32_t fx = x + dx;
    int32_t fy = y + dy;
    int32_t forward = 0;
    while (b.on(fx, fy) && b.at(fx, fy) == player) {
        ++forward;
        fx += dx;
        fy += dy;
    }
    const bool forward_open = empty_on(b, fx, fy);
    const int32_t forward_gap = forward_open ? check_line(b, dx, dy, player, fx, fy, 1) : 0;

    int32_t bx = x - dx;
    int32_t by = y - dy;
    int32_t backward = 0;
    while (b.on(bx, by) && b.at(bx, by) == player) {
        ++backward;
        bx -= dx;
        by -= dy;
    }
    const bool backward_open = empty_on(b, bx, by);
    const int32_t backward_gap = backward_open ? check_line(b, dx, dy, player, bx, by, -1) : 0;

    info.count = forward + backward + 1;
    info.open_ends = (forward_open ? 1 : 0) + (backward_open ? 1 : 0);

    // The gap must be positive, so the far end is open as well. In .XX.X. seen from the pair,
    // count 2 and gap 1 make 3.
    if (forward_gap > 0 && forward_gap + info.count == 3 && backward_open) {
        ++info.threes;
    }
    // The sign is dropped because filling the gap makes five even when both outer ends are
    // blocked: XX.XX has count 2 and gap 2. One line can hold two fours, as XXX.X.XXX does from
    // its middle stone.
    if (forward_gap != 0 && std::abs(forward_gap) + info.count == 4) {
        ++info.fours;
    }
    if (backward_gap > 0 && backward_gap + info.count == 3 && forward_open) {
        ++info.threes;
    }
    if (backward_gap != 0 && std::abs(backward_gap) + info.count == 4) {
        ++info.fours;
    }
    if (info.count == 4 && info.open_ends > 0) {
        ++info.fours;
    }
    // An unbroken three also needs a second empty cell beyond one of its ends: O.XXX.O does not
    // count, O.XXX.. does.
    if (info.fours == 0 && info.count == 3 && info.open_ends == 2) {
        if (empty_on(b, fx + dx, fy + dy) || empty_on(b, bx - dx, by - dy)) {
            ++info.threes;
        }
    }
    return info;
}

// Tells whether five in a row could still fit through (x, y). Both loops share room, so four cells
// not held by the opponent, counted over the two sides together, are enough.
int32_t get_line_five(board_view b, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t player) {
    const int32_t opponent = 3 - player;
    int32_t room = 0;
    for (int32_t k = 1; room < 4; ++k) {
        const int32_t cx = x + k * dx;
        const int32_t cy = y + k * dy;
        if (!b.on(cx, cy) || b.at(cx, cy) == opponent) {
            break;
        }
        ++room;
    }
    for (int32_t k = 1; room < 4; ++k) {
        const int32_t cx = x - k * dx;
        const int32_t cy = y - k * dy;
        if (!b.on(cx, cy) || b.at(cx, cy) == opponent) {
            break;
        }
        ++room;
    }
    return room >= 4 ? 1 : 0;
}

int32_t evaluate_point(board_view b, int32_t x, int32_t y, int32_t player) {
    int32_t score = 0;
    int32_t threes = 0;
    int32_t fours = 0;
    bool five = false;
    bool overline = false;
    for (int d = 0; d < 4; ++d) {
        const line_info l = get_line_info(b, x, y, dxs[d], dys[d], player);
        const int32_t room = get_line_five(b, x, y, dxs[d], dys[d], player);
        threes += l.threes;
        fours += l.fours;
        if (l.count == 5) {
            five = true;
        } else if (l.count > 5) {
            overline = true;
        } else if (l.count == 4 && l.open_ends > 0) {
            score += 5000;
        } else if (l.fours == 1) {
            score += 500;
        } else if (l.count == 3 && l.open_ends == 2) {
            score += 500;
        } else if (l.threes == 1) {
            score += 50;
        } else if (l.count == 2 && room == 1 && l.open_ends == 2) {
            score += 50;
        } else if (l.count == 2 && room == 1 && l.open_ends == 1) {
            score += 10;
        }
    }
    // The order matters: for player 1 a five wins even when the same stone makes an overline, two
    // fours or two threes, which otherwise give -10000. For the other player an overline wins too.
    if (player == 1) {
        if (five) {
            return 10000;
        }
        if (fours > 1 || overline || threes > 1) {
            return -10000;
        }
    } else if (five || overline) {
        return 10000;
    }
    // The bonus falls with squared distance from the centre: on size 15, h is 7, so the centre
    // gets 245 and a corner -245.
    const int64_t h = b.size / 2;
    const int64_t bonus = 5 * (h * h - (x - h) * (x - h) - (y - h) * (y - h));
    return static_cast<int32_t>(score + bonus);
}

int64_t round_to_float(int64_t n) {
    const bool negative = n < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    int bits = 0;
    while (bits < 64 && (magnitude >> bits) != 0) {
        ++bits;
    }
    if (bits > 24) {
        const int drop = bits - 24;
        const uint64_t kept = magnitude >> drop;
        const uint64_t rest = magnitude & ((uint64_t{1} << drop) - 1);
        const uint64_t half = uint64_t{1} << (drop - 1);
        uint64_t rounded = kept;
        // Exact halves go to the even neighbour: 16777217 becomes 16777216, while 16777219 becomes
        // 16777220.
        if (rest > half || (rest == half && (kept & 1) != 0)) {
            ++rounded;
        }
        magnitude = rounded << drop;
    }
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// Adds 1.5 * value to total, counted in halves to stay exact until rounded. From 0, a value of
// -245 gives -735 halves and returns -367.
int32_t add_one_and_a_half(int32_t total, int32_t value) {
    const int64_t total_halves = round_to_float(2 * static_cast<int64_t>(total));
    const int64_t sum_halves = round_to_float(total_halves + 3 * static_cast<int64_t>(value));
    const int64_t limit_halves = int64_t{1} << 32; // 2^31 in halves
    if (sum_halves >= limit_halves || sum_halves <= -limit_halves) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(sum_halves / 2); // division truncates toward zero
}

int32_t evaluate_board(board_view b, int32_t x, int32_t y, int32_t scope, int32_t player) {
    const int32_t opponent = 3 - player;
    int32_t total = 0;
    for (int32_t r = 0; r < b.size; ++r) {
        for (int32_t c = 0; c < b.size; ++c) {
            // A scope up to 5 limits scoring to the 3 x 3 block around (x, y); a larger one takes
            // the whole board.
            if (scope <= 5 && (distance32(c, x) > 1 || distance32(r, y) > 1)) {
                continue;
            }
            const int32_t cell = b.at(c, r);
            if (cell == player) {
                // The total is truncated after each stone, so the scan order is part of the
                // result: two stones worth 5 give 7, then 14, not 15.
                total = add_one_and_a_half(total, evaluate_point(b, c, r, player));
            } else if (cell == opponent) {
                total -= evaluate_point(b, c, r, opponent);
            } else if (cell == 0) {
                // Empty cells count only as threats by the opponent. A point scoring -10000 for
                // player 1 fails the test and adds nothing.
                const int32_t v = evaluate_point(b, c, r, opponent);
                if (v > 499) {
                    total -= 2 * v;
                }
            }
        }
    }
    return total;
}

int32_t is_candidate(board_view b, int32_t i) {
    if (b.size == 0) {
        return 0;
    }
    const int32_t c = i % b.size;
    const int32_t r = i / b.size;
    for (int32_t cy = r - 2; cy <= r + 2; ++cy) {
        for (int32_t cx = c - 2; cx <= c + 2; ++cx) {
            if ((cx != c || cy != r) && b.on(cx, cy) && b.at(cx, cy) != 0) {
                return 1;
            }
        }
    }
    return 0;
}

// Alpha and beta are references, so a bound narrowed in one branch stays narrowed for all later
// ones; passing copies would change scores and evaluation counts. The window (x, y) does not
// follow the moves. A node without candidates returns its starting value of 2000000 or -2000000.
int32_t search(int32_t* cells, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t depth,
               int32_t& alpha, int32_t& beta, bool maximizing, int32_t player,
               search_counts& counts) {
    if (depth > 3) {
        ++counts.evaluations;
        return evaluate_board({cells, size}, x, y, scope, player);
    }
    int32_t best = maximizing ? -2000000 : 2000000;
    for (int32_t i = 0; i < size * size; ++i) {
        if (cells[i] != 0 || is_candidate({cells, size}, i) == 0) {
            continue;
        }
        cells[i] = maximizing ? player : 3 - player;
        const int32_t v =
            search(cells, size, x, y, scope, depth + 1, alpha, beta, !maximizing, player, counts);
        cells[i] = 0;
        if (maximizing) {
            best = std::max(best, v);
            alpha = std::max(alpha, best);
        } else {
            best = std::min(best, v);
            beta = std::min(beta, best);
        }
        if (beta <= alpha) {
            break;
        }
    }
    return best;
}

root_result score_root_moves(int32_t* cells, int32_t size, int32_t x, int32_t y, int32_t scope,
                             int32_t player) {
    root_result result;
    int32_t alpha = -2000000;
    int32_t beta = 2000000;
    search_counts counts;
    for (int32_t i = 0; i < size * size; ++i) {
        if (cells[i] != 0 || is_candidate({cells, size}, i) == 0) {
            continue;
        }
        cells[i] = player;
        // Starting at depth 1, the search adds three more stones, so a leaf is scored four plies
        // deep.
        const int32_t v = search(cells, size, x, y, scope, 1, alpha, beta, false, player, counts);
        cells[i] = 0;
        result.candidates.push_back(i);
        result.scores.push_back(v);
        // A better score discards the earlier ties; equal ones are appended, which keeps ties in
        // ascending cell order for pick_tie.
        if (v > result.best) {
            result.best = v;
            result.ties.assign(1, i);
        } else if (v == result.best) {
            result.ties.push_back(i);
        }
    }
    result.evaluations = counts.evaluations;
    return result;
}

// Maps m, a fraction in units of 2^-24, to a position from 1 to count: with 24 ties, m = 2^23
// gives 13. The final min matters at m = 2^24, where k would be count + 1.
int32_t pick_tie(int32_t count, uint32_t m) {
    // count * r in units of 2^-24, rounded like a float product.
    const int64_t product = round_to_float(static_cast<int64_t>(count) * m);
    const int32_t k = static_cast<int32_t>(product >> 24) + 1;
    return std::min(k, count);
}

int32_t best_move(int32_t* cells, int32_t size, int32_t x, int32_t y, int32_t scope, int32_t player,
                  uint32_t m) {
    const root_result root = score_root_moves(cells, size, x, y, scope, player);
    const int32_t count = static_cast<int32_t>(root.ties.size());
    if (count > 0) {
        return root.ties[static_cast<std::size_t>(pick_tie(count, m) - 1)];
    }
    for (int32_t i = 0; i < size * size; ++i) {
        if (cells[i] != 0) {
            return -1;
        }
    }
    // Centre of an empty board: for size 15, 7 * 16 = 112, which is column 7 of row 7.
    return (size / 2) * (size + 1);
}

std::vector<int32_t> random_board(std::mt19937& rng, int32_t size, double density, double stray) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int32_t strays[3] = {3, 7, -1};
    std::vector<int32_t> cells(static_cast<std::size_t>(size * size), 0);
    for (int32_t& cell : cells) {
        const double u = unit(rng);
        // One draw is split into bands: with stray 0.1 and density 0.3, 0.05 gives a stray value,
        // 0.35 a stone and 0.5 an empty cell. Filled cells take a further rng value, so reordering
        // the draws changes the board a seed produces.
        if (u < stray) {
            cell = strays[rng() % 3];
        } else if (u < stray + density) {
            cell = 1 + static_cast<int32_t>(rng() % 2);
        }
    }
    return cells;
}

} // namespace oracle
