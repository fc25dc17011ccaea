// Processes made by fork(), through the shared library as a host loads it.
// A forked child starts as a copy of its parent, random source included; it
// must still draw a tie-break stream of its own, unlike its parent's
// continuation and unlike every sibling forked at the same point.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "lanthor_f32.h"

namespace {

using picks = std::vector<int32_t>;

constexpr int32_t size = 15;
constexpr int32_t centre = 7;
constexpr int picks_per_process = 8;
constexpr int siblings = 4;

// One first-player stone at the centre and the evaluation window (scope 3)
// in the far corner, which no searched line reaches: every leaf scores 0,
// and the 24 cells around the stone tie. Each call is one draw, so two
// processes on the same stream give the same picks, and two on different
// streams the same eight picks once in 24^8.
picks draw_picks() {
    std::vector<int32_t> board(size * size, 0);
    board[centre + centre * size] = 1;
    picks out;
    for (int k = 0; k < picks_per_process; ++k) {
        out.push_back(get_best_move(board.data(), size, size - 1, size - 1, 3, 2));
    }
    return out;
}

bool is_tied_cell(int32_t pick) {
    const int32_t dx = pick % size - centre;
    const int32_t dy = pick / size - centre;
    return pick >= 0 && pick != centre + centre * size && dx >= -2 && dx <= 2 && dy >= -2 &&
           dy <= 2;
}

bool write_all(int fd, const void* data, std::size_t len) {
    const auto* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = write(fd, p, len);
        if (n <= 0) {
            return false;
        }
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs work in a forked child and returns what it drew. The child leaves
// through _exit: it must not run the test framework's exit handlers twice.
std::vector<picks> in_child(const std::function<std::vector<picks>()>& work) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        bool ok = true;
        for (const picks& seq : work()) {
            ok = ok && write_all(fds[1], seq.data(), seq.size() * sizeof(int32_t));
        }
        _exit(ok ? 0 : 3);
    }
    close(fds[1]);
    std::vector<int32_t> flat;
    int32_t value = 0;
    std::size_t have = 0;
    for (;;) {
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(&value) + have, sizeof value - have);
        if (n <= 0) {
            break;
        }
        have += static_cast<std::size_t>(n);
        if (have == sizeof value) {
            flat.push_back(value);
            have = 0;
        }
    }
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::vector<picks> out;
    for (std::size_t i = 0; i + picks_per_process <= flat.size(); i += picks_per_process) {
        out.emplace_back(flat.begin() + static_cast<std::ptrdiff_t>(i),
                         flat.begin() + static_cast<std::ptrdiff_t>(i + picks_per_process));
    }
    return out;
}

void expect_distinct(const std::vector<picks>& streams, std::size_t expected) {
    ASSERT_EQ(streams.size(), expected);
    std::set<picks> distinct;
    for (const picks& seq : streams) {
        for (int32_t pick : seq) {
            ASSERT_TRUE(is_tied_cell(pick)) << "pick " << pick << " is not one of the tied cells";
        }
        distinct.insert(seq);
    }
    EXPECT_EQ(distinct.size(), streams.size()) << "two processes drew the same tie-breaks";
}

// The way a tournament runner or a multiprocessing pool works: the parent
// has used the engine already (its stream is set up), then forks workers.
TEST(ForkedProcesses, ChildrenForkedAfterADrawEachDrawTheirOwn) {
    draw_picks();
    std::vector<picks> streams;
    for (int c = 0; c < siblings; ++c) {
        for (picks& seq : in_child([] { return std::vector<picks>{draw_picks()}; })) {
            streams.push_back(std::move(seq));
        }
    }
    streams.push_back(draw_picks()); // the parent's continuation
    expect_distinct(streams, siblings + 1);
}

// A forked child that forks in turn: the grandchildren differ from the child
// and from each other, and the child's thread keeps a working stream.
TEST(ForkedProcesses, GrandchildrenDrawTheirOwnToo) {
    draw_picks();
    std::vector<picks> streams = in_child([] {
        std::vector<picks> family{draw_picks()};
        for (int g = 0; g < 2; ++g) {
            for (picks& seq : in_child([] { return std::vector<picks>{draw_picks()}; })) {
                family.push_back(std::move(seq));
            }
        }
        family.push_back(draw_picks());
        return family;
    });
    streams.push_back(draw_picks());
    expect_distinct(streams, 5);
}

} // namespace
