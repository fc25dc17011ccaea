/*
 * Starts a program with fork and execv, its standard streams joined to pipes, and exchanges data
 * with it under deadlines. A descriptor of -1 means that stream is closed, and the loops use this
 * to know when to stop. Output is read in chunks into buffers, from which the line readers cut
 * whole lines and keep the rest for the next call. The exit status is collected once and stored,
 * so waiting, killing and destruction can follow each other. run_program bypasses the line buffers
 * and polls the streams together.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace lanthor_test {

namespace {

using clock_type = std::chrono::steady_clock;

// The static initializer runs once per process. The setting is process-wide, and an ignored signal
// stays ignored across exec, so the children start with it too.
void ignore_sigpipe() {
    // A child that exits before reading all its input must not take the
    // test down with it.
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Clamped at 0 because poll takes a negative timeout as "wait forever". A remainder under one
// millisecond also becomes 0.
int ms_left(clock_type::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Reads what is there into `into`; false at end of stream.
bool drain(int fd, std::string& into) {
    // One call makes one read of at most 4096 bytes, so callers poll first and loop for more.
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    // An interrupted read counts as "still open", so the caller polls again. Other read errors end
    // the stream just as end of file does.
    return got < 0 && errno == EINTR;
}

} // namespace

child_process::child_process(const std::vector<std::string>& argv, bool capture_stderr) {
    ignore_sigpipe();
    int in_pipe[2];
    int out_pipe[2];
    int err_pipe[2] = {-1, -1};
    if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 ||
        (capture_stderr && ::pipe(err_pipe) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        if (capture_stderr) {
            ::dup2(err_pipe[1], 2);
        }
        // The child must drop its copy of its own stdin's write end, or it would never see end of
        // file when the parent closes its end. The test below keeps the standard streams and skips
        // the -1 entries of an unused stderr pipe.
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            if (fd > 2) {
                ::close(fd);
            }
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        // execv needs the null terminator and returns only on failure. The constructor has
        // succeeded by then, so a program that can't be started shows up as exit code 127 from
        // wait().
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    in_fd_ = in_pipe[1];
    out_fd_ = out_pipe[0];
    if (capture_stderr) {
        ::close(err_pipe[1]);
        err_fd_ = err_pipe[0];
    }
}

// A child not yet waited for is killed at once and reaped, so call wait() first if its own exit
// code matters.
child_process::~child_process() {
    close_fd(in_fd_);
    if (!reaped_) {
        kill_now();
    }
    close_fd(out_fd_);
    close_fd(err_fd_);
}

bool child_process::write(std::string_view bytes) {
    while (!bytes.empty() && in_fd_ >= 0) {
        const ssize_t put = ::write(in_fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take only part of the bytes; the loop goes on with the remainder.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return bytes.empty();
}

void child_process::close_input() {
    close_fd(in_fd_);
}

std::optional<std::string> child_process::read_line(std::chrono::milliseconds timeout) {
    timed_out_ = false;
    const auto deadline = clock_type::now() + timeout;
    while (true) {
        // Buffered lines are served before the descriptor is looked at. If one read brings
        // "OK\n7,7\n", this call returns "OK" and the next returns "7,7" without polling, even
        // once the stream has closed.
        const std::size_t end = out_buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = out_buffer_.substr(0, end);
            out_buffer_.erase(0, end + 1);
            return line;
        }
        if (out_fd_ < 0) {
            return std::nullopt;
        }
        pollfd watch{out_fd_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, ms_left(deadline));
        if (ready == 0) {
            timed_out_ = true;
            return std::nullopt;
        }
        if (ready > 0 && !drain(out_fd_, out_buffer_)) {
            close_fd(out_fd_);
        }
    }
}

std::vector<std::string> child_process::read_error_lines(std::chrono::milliseconds timeout) {
    const auto deadline = clock_type::now() + timeout;
    while (err_fd_ >= 0) {
        const bool have_line = err_buffer_.find('\n') != std::string::npos;
        pollfd watch{err_fd_, POLLIN, 0};
        // Once a complete line is buffered the timeout drops to 0, so the loop only picks up what
        // has already arrived.
        const int ready = ::poll(&watch, 1, have_line ? 0 : ms_left(deadline));
        if (ready <= 0) {
            break;
        }
        if (!drain(err_fd_, err_buffer_)) {
            close_fd(err_fd_);
        }
    }
    std::vector<std::string> lines;
    for (std::size_t end = err_buffer_.find('\n'); end != std::string::npos;
         end = err_buffer_.find('\n')) {
        // Text after the last LF stays in the buffer until a later call completes it.
        lines.push_back(err_buffer_.substr(0, end));
        err_buffer_.erase(0, end + 1);
    }
    return lines;
}

// The stored status answers repeated calls, since a child can be reaped only once. A child ended
// by SIGKILL, signal 9, gives 128 + 9 = 137.
int child_process::wait() {
    if (!reaped_) {
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    if (WIFEXITED(status_)) {
        return WEXITSTATUS(status_);
    }
    return 128 + WTERMSIG(status_);
}

void child_process::kill_now() {
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
}

run_result run_program(const std::vector<std::string>& argv, std::string_view input,
                       std::chrono::milliseconds timeout) {
    child_process child(argv, true);
    run_result result;
    const auto deadline = clock_type::now() + timeout;
    while (child.out_fd_ >= 0 || child.err_fd_ >= 0) {
        std::vector<pollfd> watch;
        if (child.in_fd_ >= 0) {
            // Closing stdin once all input is written gives the child its end of file; with empty
            // input this happens on the first pass.
            if (input.empty()) {
                child.close_input();
            } else {
                watch.push_back({child.in_fd_, POLLOUT, 0});
            }
        }
        for (int fd : {child.out_fd_, child.err_fd_}) {
            if (fd >= 0) {
                watch.push_back({fd, POLLIN, 0});
            }
        }
        const int ready = ::poll(watch.data(), watch.size(), ms_left(deadline));
        if (ready == 0) {
            child.kill_now();
            // Output collected before the timeout stays in the result.
            result.exit_code = -1;
            return result;
        }
        for (const pollfd& entry : watch) {
            // Hang-up and error flags also pass this test, so a stream closed by the child reaches
            // drain, which reports its end and lets the outer loop finish.
            if (entry.revents == 0) {
                continue;
            }
            if (entry.fd == child.in_fd_) {
                const ssize_t put = ::write(child.in_fd_, input.data(), input.size());
                if (put < 0 && errno != EINTR) {
                    child.close_input(); // the child stopped reading
                } else if (put > 0) {
                    input.remove_prefix(static_cast<std::size_t>(put));
                }
            } else if (entry.fd == child.out_fd_) {
                if (!drain(child.out_fd_, result.out)) {
                    close_fd(child.out_fd_);
                }
            } else if (!drain(child.err_fd_, result.err)) {
                close_fd(child.err_fd_);
            }
        }
    }
    // The child may close both outputs while input is still pending, so stdin is closed before
    // waiting for the exit.
    child.close_input();
    result.exit_code = child.wait();
    return result;
}

// A final LF adds no empty line, but empty lines inside the text are kept: "a\n\nb\n" gives "a",
// "" and "b". Empty text gives no lines.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace lanthor_test
