// pbrain-lanthor fed what no sane manager sends: random bytes, lines of
// megabytes, thousands of commands, absurd board sizes, input that stops in
// the middle of a game. Whatever it gets, the brain must answer or exit
// cleanly with status 0, within a time bound, with its memory bounded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr auto run_limit = std::chrono::seconds(60);
// The brain keeps at most one 4096-byte line and one board of at most
// 100 x 100 cells; everything else is small. A brain that kept one of the
// 32 MiB lines below would pass this. Sanitizer builds carry shadow memory
// and are not held to it.
constexpr long rss_limit_kb = 16 * 1024;
// The longest reply echoes a kept line with a short message around it.
constexpr std::size_t longest_reply = 4096 + 128;

// What to send: head, then `filler_bytes` copies of `filler`, then tail. The
// filler is produced while writing, so that the test process stays small:
// a child forked from it starts with its pages, and wait4's peak counts them.
struct brain_input {
    std::string head;
    std::size_t filler_bytes = 0;
    char filler = 'X';
    std::string tail;

    std::size_t size() const { return head.size() + filler_bytes + tail.size(); }
    // The bytes from `at` on, at most `room` of them, into buf.
    std::size_t copy(std::size_t at, char* buf, std::size_t room) const {
        std::size_t n = 0;
        while (n < room && at + n < size()) {
            const std::size_t pos = at + n;
            if (pos < head.size()) {
                const std::size_t k = std::min(room - n, head.size() - pos);
                std::copy_n(head.data() + pos, k, buf + n);
                n += k;
            } else if (pos < head.size() + filler_bytes) {
                const std::size_t k = std::min(room - n, head.size() + filler_bytes - pos);
                std::fill_n(buf + n, k, filler);
                n += k;
            } else {
                const std::size_t t = pos - head.size() - filler_bytes;
                const std::size_t k = std::min(room - n, tail.size() - t);
                std::copy_n(tail.data() + t, k, buf + n);
                n += k;
            }
        }
        return n;
    }
};

brain_input whole(std::string text) {
    return {std::move(text), 0, 'X', ""};
}

struct brain_run {
    int exit_code = -1; // -1 when it was killed at the time limit
    int signal = 0;     // the signal that ended it, if one did
    long max_rss_kb = 0;
    double seconds = 0;
    std::string out;
};

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Starts the brain, writes `input` to its stdin and closes it, collects
// stdout (stderr is drained and dropped) until the brain exits or the time
// limit passes, and reports the exit and the peak memory from wait4. The
// peak is an upper bound: it includes the pages the child shared with this
// process between fork and exec.
brain_run run_brain(const brain_input& input) {
    std::array<int, 2> in{};
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0 || pipe(err.data()) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL); // as under a real manager
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        execl(PBRAIN_PATH, PBRAIN_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    set_nonblocking(in[1]);
    set_nonblocking(out[0]);
    set_nonblocking(err[0]);

    brain_run run;
    std::size_t written = 0;
    int to_brain = in[1];
    if (input.size() == 0) {
        close(to_brain);
        to_brain = -1;
    }
    bool out_open = true;
    bool err_open = true;
    bool killed = false;
    std::array<char, 65536> buf{};
    std::array<char, 65536> pending{};
    std::size_t pending_at = 0;
    std::size_t pending_end = 0;
    while (out_open || err_open) {
        const auto left = run_limit - (std::chrono::steady_clock::now() - start);
        if (left <= std::chrono::milliseconds(0)) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        std::array<pollfd, 3> fds = {{{out_open ? out[0] : -1, POLLIN, 0},
                                      {err_open ? err[0] : -1, POLLIN, 0},
                                      {to_brain, POLLOUT, 0}}};
        const auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        if (poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(wait_ms, 1000))) <
            0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents != 0) {
            const ssize_t n = read(out[0], buf.data(), buf.size());
            if (n > 0) {
                run.out.append(buf.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                out_open = false;
            }
        }
        if (fds[1].revents != 0) {
            const ssize_t n = read(err[0], buf.data(), buf.size());
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                err_open = false;
            }
        }
        if (to_brain >= 0 && fds[2].revents != 0) {
            if (pending_at == pending_end) {
                pending_at = 0;
                pending_end = input.copy(written, pending.data(), pending.size());
            }
            const ssize_t n =
                write(to_brain, pending.data() + pending_at, pending_end - pending_at);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                pending_at += static_cast<std::size_t>(n);
            }
            // A brain that stopped reading (it exited) ends the writing too.
            if (written == input.size() || (n < 0 && errno != EAGAIN)) {
                close(to_brain);
                to_brain = -1;
            }
        }
    }
    if (to_brain >= 0) {
        close(to_brain);
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.max_rss_kb = usage.ru_maxrss;
    if (!killed && WIFEXITED(status)) {
        run.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && !killed) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// What every run must show, whatever it was fed.
void expect_clean(const brain_run& run, const std::string& what, std::size_t input_bytes) {
    std::printf("%-28s %9zu bytes in, %7zu bytes out, %6.2f s, max RSS %ld KiB\n", what.c_str(),
                input_bytes, run.out.size(), run.seconds, run.max_rss_kb);
    EXPECT_EQ(run.signal, 0) << what << ": killed by signal " << run.signal;
    EXPECT_EQ(run.exit_code, 0) << what
                                << (run.exit_code == -1 ? ": still running at the limit"
                                                        : ": bad exit status");
#ifndef LANTHOR_SANITIZED
    EXPECT_LE(run.max_rss_kb, rss_limit_kb) << what;
#endif
    EXPECT_EQ(run.out.find('\0'), std::string::npos) << what << ": NUL byte in the output";
    for (const std::string& line : lines_of(run.out)) {
        EXPECT_LE(line.size(), longest_reply) << what;
        EXPECT_EQ(line.find('\r'), std::string::npos) << what << ": CR inside a reply";
    }
}

bool starts_with(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(BrainAbuse, RandomBytes) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        std::string input(1 << 20, '\0');
        for (char& c : input) {
            c = static_cast<char>(rng() & 0xffU);
        }
        expect_clean(run_brain(whole(input)), "random bytes, seed " + std::to_string(seed),
                     input.size());
    }
}

// Protocol words, numbers and junk in random order: the brain gets real
// games started, moved in, set up and taken back, between lines of garbage.
TEST(BrainAbuse, RandomCommandSoup) {
    // clang-format off
    static const std::vector<std::string> pieces = {
        "START 5\n", "START 12\n", "START 20\n", "BEGIN\n", "TURN ", "BOARD\n", "DONE\n",
        "TAKEBACK ", "RESTART\n", "INFO timeout_turn 50\n", "INFO rule 4\n", "ABOUT\n",
        "RECTSTART 9,9\n", "\r\n", "\r", "\n", ",", ",1\n", ",2\n", ",3\n", "0", "7", "19",
        "-1", std::string("\xff\x00\x80", 3), " ", "4294967296"};
    // clang-format on
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        std::string input;
        // No END: it would stop the brain reading the rest.
        for (int k = 0; k < 4000; ++k) {
            input += pieces[rng() % pieces.size()];
        }
        expect_clean(run_brain(whole(input)), "command soup, seed " + std::to_string(seed),
                     input.size());
    }
}

TEST(BrainAbuse, LinesOfMegabytes) {
#ifdef LANTHOR_SANITIZED
    constexpr std::size_t huge = 8 << 20; // the sanitizers read them byte by byte, slowly
#else
    constexpr std::size_t huge = 32 << 20;
#endif
    {
        const brain_input input{"", huge, 'X', "\nABOUT\n"};
        const brain_run run = run_brain(input);
        expect_clean(run, "huge line, then ABOUT", input.size());
        const auto lines = lines_of(run.out);
        ASSERT_EQ(lines.size(), 2U) << run.out.substr(0, 200);
        EXPECT_TRUE(starts_with(lines[0], "ERROR")) << lines[0].substr(0, 100);
        EXPECT_TRUE(starts_with(lines[1], "name=")) << lines[1];
    }
    {
        const brain_input input{"", huge, 'X', ""};
        expect_clean(run_brain(input), "huge line, no line end at all", input.size());
    }
    {
        const brain_input input{"START 15\nBOARD\n", huge, '7', "\n7,7,1\nDONE\n"};
        const brain_run run = run_brain(input);
        expect_clean(run, "huge line in a BOARD block", input.size());
        const auto lines = lines_of(run.out);
        ASSERT_EQ(lines.size(), 2U) << run.out.substr(0, 200);
        EXPECT_EQ(lines[0], "OK");
        EXPECT_TRUE(starts_with(lines[1], "ERROR")) << lines[1].substr(0, 100);
    }
}

TEST(BrainAbuse, ThousandsOfCommands) {
    constexpr int rounds = 5000;
    std::string input = "START 10\n";
    for (int k = 0; k < rounds; ++k) {
        input += "ABOUT\nINFO timeout_turn 1000\nFOO\n\n";
    }
    input += "RESTART\nBEGIN\nEND\n";
    const brain_run run = run_brain(whole(input));
    expect_clean(run, "20000 commands", input.size());
    const auto lines = lines_of(run.out);
    // OK, then an about line and an UNKNOWN per round, then OK, the game's
    // policy notice and a move.
    ASSERT_EQ(lines.size(), 1U + 2U * rounds + 3U);
    EXPECT_EQ(lines.front(), "OK");
    EXPECT_TRUE(starts_with(lines[1], "name="));
    EXPECT_TRUE(starts_with(lines[2], "UNKNOWN"));
    EXPECT_EQ(lines[lines.size() - 3], "OK");
    EXPECT_TRUE(starts_with(lines[lines.size() - 2], "MESSAGE "));
    EXPECT_EQ(lines.back(), "5,5");
}

TEST(BrainAbuse, AbsurdBoardSizes) {
    static const std::vector<std::string> starts = {
        "START 0",   "START -1",      "START 1000000000000",   "START 99999",
        "START 4",   "START 101",     "START 4294967296",      "START 99999999999999999999999999",
        "START",     "START abc",     "START 15 15",           "START +15",
        "START 1e3", "RECTSTART 0,0", "RECTSTART 99999,99999", "RECTSTART -5,-5"};
    std::string input;
    for (const std::string& s : starts) {
        input += s + "\n";
    }
    input += "BEGIN\nSTART 15\nBEGIN\n";
    const brain_run run = run_brain(whole(input));
    expect_clean(run, "absurd START sizes", input.size());
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), starts.size() + 4) << run.out;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        EXPECT_TRUE(starts_with(lines[k], "ERROR")) << starts[k] << " -> " << lines[k];
    }
    EXPECT_TRUE(starts_with(lines[starts.size()], "ERROR")) << "BEGIN without a board";
    EXPECT_EQ(lines[starts.size() + 1], "OK");
    EXPECT_TRUE(starts_with(lines[starts.size() + 2], "MESSAGE ")); // the policy notice
    EXPECT_EQ(lines[starts.size() + 3], "7,7");
}

struct cut_case {
    const char* name;
    const char* input;
    std::size_t replies;
};

// The manager goes away (its end of the pipe closes) at awkward moments.
TEST(BrainAbuse, InputClosedMidGame) {
    static const std::vector<cut_case> cases = {
        {"nothing at all", "", 0},
        {"after two moves", "START 15\nBEGIN\nTURN 8,8\n", 4}, // with the policy notice
        {"inside a TURN line", "START 15\nBEGIN\nTURN 8,", 4},
        {"inside a BOARD block", "START 15\nBOARD\n7,7,1\n8,8,2\n", 1},
        {"CR without its LF", "START 15\r", 1},
    };
    for (const cut_case& c : cases) {
        const brain_input input = whole(c.input);
        const brain_run run = run_brain(input);
        expect_clean(run, std::string("closed ") + c.name, input.size());
        EXPECT_EQ(lines_of(run.out).size(), c.replies) << c.name << ": " << run.out;
    }
}

} // namespace
