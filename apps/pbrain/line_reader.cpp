/*
 * Cuts a byte stream into lines whatever the sizes of the reads, holding the unfinished line, its
 * overlong flag and a preceding CR between calls.
 */
#include "line_reader.h"

#include <utility>

namespace lanthor::pbrain {

void line_reader::end_line(std::vector<input_line>& lines) {
    lines.push_back({std::move(pending_), overlong_});
    // The moved-from string has unspecified contents until it is cleared.
    pending_.clear();
    overlong_ = false;
}

void line_reader::feed(std::string_view bytes, std::vector<input_line>& lines) {
    for (const char c : bytes) {
        const bool lf_after_cr = after_cr_ && c == '\n';
        // Updated for every byte, so the flag covers just the next one: CR LF ends one line, LF LF
        // two.
        after_cr_ = c == '\r';
        if (lf_after_cr) {
            continue; // the second half of CR LF
        }
        if (c == '\r' || c == '\n') {
            end_line(lines);
        } else if (pending_.size() < max_line_bytes) {
            pending_.push_back(c);
        } else {
            overlong_ = true;
        }
    }
}

std::optional<input_line> line_reader::finish() {
    after_cr_ = false;
    if (pending_.empty() && !overlong_) {
        return std::nullopt;
    }
    input_line last{std::move(pending_), overlong_};
    pending_.clear();
    overlong_ = false;
    return last;
}

} // namespace lanthor::pbrain
