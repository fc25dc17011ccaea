// A program run with pipes on its standard streams, for tests that drive
// the real executables (POSIX only).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace lanthor_test {

struct run_result {
    int exit_code = -1; // -1 when the run timed out and the child was killed
    std::string out;
    std::string err;
};

// Runs a program to the end with `input` on stdin, collecting both output
// streams; kills it after `timeout`.
run_result run_program(const std::vector<std::string>& argv, std::string_view input,
                       std::chrono::milliseconds timeout);

class child_process {
public:
    // Starts argv[0] with argv. stderr goes to a pipe when capture_stderr,
    // else to this process's stderr. Throws std::runtime_error on failure.
    explicit child_process(const std::vector<std::string>& argv, bool capture_stderr = false);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // Writes all bytes to the child's stdin; false if the child has closed it.
    bool write(std::string_view bytes);
    void close_input();

    // The next stdout line without its LF; nullopt at end of output or when
    // `timeout` passes first (timed_out() then says which).
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    bool timed_out() const { return timed_out_; }

    // With capture_stderr: the complete stderr lines there are, waiting up
    // to `timeout` for the first one.
    std::vector<std::string> read_error_lines(std::chrono::milliseconds timeout);

    // Waits for the child to exit: its exit code, or 128 + signal.
    int wait();
    void kill_now();

private:
    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_buffer_;
    std::string err_buffer_;
    bool timed_out_ = false;
    bool reaped_ = false;
    int status_ = 0;

    friend run_result run_program(const std::vector<std::string>&, std::string_view,
                                  std::chrono::milliseconds);
};

// The lines of a text, without their LF.
std::vector<std::string> split_lines(std::string_view text);

} // namespace lanthor_test
