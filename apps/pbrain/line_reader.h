// Bytes from the manager -> lines.
//
// A line ends at LF, at CR, or at CR LF (one terminator, even when the CR
// and the LF arrive in different reads). A line longer than
// max_line_bytes keeps its first max_line_bytes bytes, is flagged as
// overlong, and the rest of it up to the terminator is dropped, so a
// runaway manager cannot make the brain's memory grow.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanthor::pbrain {

inline constexpr std::size_t max_line_bytes = 4096;

struct input_line {
    std::string text;
    bool overlong = false;
};

class line_reader {
public:
    // Takes the next bytes of input and appends every line they complete.
    void feed(std::string_view bytes, std::vector<input_line>& lines);
    // End of input: the last line if it had no terminator.
    std::optional<input_line> finish();

private:
    void end_line(std::vector<input_line>& lines);

    std::string pending_;
    bool overlong_ = false;
    bool after_cr_ = false;
};

} // namespace lanthor::pbrain
