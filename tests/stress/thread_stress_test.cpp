// Games played on several threads at once. The engine keeps no state of its
// own between calls except the per-thread random stream, so threads must not
// see each other: a game played beside seven others ends exactly as it ends
// alone, and every thread draws its own random sequence. Run under
// ThreadSanitizer (the tsan preset) this is also the race check.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "lanthor_f32.h"
#include "referee/game_end.h"
#include "search/move_selection.h"
#include "search/random_source.h"

namespace {

constexpr int thread_count = 8;
constexpr int games_per_thread = 2;
constexpr int draws_per_thread = 64;
constexpr float two_to_24 = 16777216.0f;

// The tie-break draw a game is played with: a counter-based sequence kept per
// thread and restarted from the game's own seed, so the r values of a game
// depend on the game alone, never on which thread plays it or beside whom.
thread_local uint64_t draw_counter = 0;

float driven_draw() {
    uint64_t z = (draw_counter += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27U)) * 0x94d049bb133111ebULL;
    z ^= z >> 31U;
    return static_cast<float>(z >> 40U) / two_to_24;
}

struct game_setup {
    int32_t size;
    int32_t scope;
    uint64_t seed;
};

// Small boards keep a game to a fraction of a second under the sanitizer;
// every third game evaluates the whole board, the others the 3 x 3 block.
game_setup setup_of(int game) {
    const auto g = static_cast<uint32_t>(game);
    return {static_cast<int32_t>(7 + g % 5), g % 3 == 0 ? 9 : 3, 1000003ULL * (g + 1)};
}

struct game_trace {
    std::vector<int32_t> moves;
    std::vector<int32_t> statuses;
    bool operator==(const game_trace&) const = default;
};

// One engine-against-engine game to the referee's verdict, through the C++
// entry points with the driven draw.
game_trace play_driven(const game_setup& g) {
    draw_counter = g.seed;
    std::vector<int32_t> board(static_cast<std::size_t>(g.size * g.size), 0);
    int32_t player = 1;
    int32_t x = g.size / 2;
    int32_t y = g.size / 2;
    game_trace trace;
    for (;;) {
        const int32_t move =
            lanthor::get_best_move(board.data(), g.size, x, y, g.scope, player, driven_draw);
        trace.moves.push_back(move);
        if (move < 0) {
            break;
        }
        board[static_cast<std::size_t>(move)] = player;
        x = move % g.size;
        y = move / g.size;
        const auto status =
            static_cast<int32_t>(lanthor::check_game_end(board.data(), g.size, x, y, player));
        trace.statuses.push_back(status);
        if (status != LANTHOR_GAME_ON) {
            break;
        }
        player = 3 - player;
    }
    return trace;
}

TEST(ThreadStress, GamesOnEightThreadsEndAsTheyDoOnOne) {
    constexpr int games = thread_count * games_per_thread;
    std::vector<game_trace> alone(games);
    for (int g = 0; g < games; ++g) {
        alone[static_cast<std::size_t>(g)] = play_driven(setup_of(g));
    }

    std::vector<game_trace> together(games);
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int g = t; g < games; g += thread_count) {
                together[static_cast<std::size_t>(g)] = play_driven(setup_of(g));
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }

    std::size_t moves = 0;
    for (int g = 0; g < games; ++g) {
        const auto i = static_cast<std::size_t>(g);
        EXPECT_EQ(together[i], alone[i]) << "game " << g;
        EXPECT_FALSE(alone[i].statuses.empty()) << "game " << g;
        moves += alone[i].moves.size();
    }
    std::printf("%d threads played %d games together: %zu get_best_move and %zu check_game_end "
                "calls each way\n",
                thread_count, games, moves, moves - static_cast<std::size_t>(games));
}

TEST(ThreadStress, EveryThreadDrawsItsOwnStream) {
    std::vector<std::vector<float>> draws(thread_count + 1);
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    const auto take = [](std::vector<float>& out) {
        for (int k = 0; k < draws_per_thread; ++k) {
            out.push_back(lanthor::draw_unit());
        }
    };
    for (int t = 0; t < thread_count; ++t) {
        // All threads make their first draw at once: the process seed is set
        // up once, under whichever thread comes first.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            take(draws[static_cast<std::size_t>(t)]);
        });
    }
    take(draws[thread_count]);
    for (std::thread& th : threads) {
        th.join();
    }

    std::set<std::vector<float>> distinct;
    for (const std::vector<float>& seq : draws) {
        for (float r : seq) {
            ASSERT_GE(r, 0.0f);
            ASSERT_LT(r, 1.0f);
            ASSERT_EQ(std::floor(r * two_to_24), r * two_to_24) << "not a multiple of 2^-24";
        }
        distinct.insert(seq);
    }
    EXPECT_EQ(distinct.size(), draws.size()) << "two threads drew the same sequence";
}

// The exported entry points with the library's own random source, one game
// per thread on its own board. Every answer must be legal and every board
// restored; ThreadSanitizer watches for races inside the library.
TEST(ThreadStress, ExportedEntryPointsOnEightThreads) {
    constexpr int32_t size = 9;
    constexpr int32_t scope = 3;
    std::atomic<int> calls{0};
    std::atomic<int> faults{0};
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            std::vector<int32_t> board(size * size, 0);
            int32_t player = 1;
            int32_t x = size / 2;
            int32_t y = size / 2;
            for (int32_t status = LANTHOR_GAME_ON; status == LANTHOR_GAME_ON;) {
                const std::vector<int32_t> before = board;
                const int32_t move = get_best_move(board.data(), size, x, y, scope, player);
                calls.fetch_add(1, std::memory_order_relaxed);
                if (board != before || move < 0 || move >= size * size ||
                    board[static_cast<std::size_t>(move)] != 0) {
                    faults.fetch_add(1, std::memory_order_relaxed);
                    return;
                }
                board[static_cast<std::size_t>(move)] = player;
                x = move % size;
                y = move / size;
                status = check_game_end(board.data(), size, x, y, scope, player);
                calls.fetch_add(1, std::memory_order_relaxed);
                player = 3 - player;
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(faults.load(), 0);
    std::printf("%d threads made %d exported calls\n", thread_count, calls.load());
}

} // namespace
