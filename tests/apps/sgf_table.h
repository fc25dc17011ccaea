// The shared table of SGF records in tests/sgf: manifest.txt says, for
// each file, whether a reader loads it (and then the size and the moves)
// or refuses it (and then the kind of fault).
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lanthor_test {

struct sgf_point {
    int32_t x;
    int32_t y;
    bool operator==(const sgf_point&) const = default;
};

struct sgf_table_case {
    std::string file; // the name in tests/sgf
    bool loads = false;
    int32_t size = 0;             // when it loads
    std::vector<sgf_point> moves; // when it loads
    std::string fault;            // when it is refused: "syntax", "turn", ...
};

inline std::string sgf_table_path(const std::string& file) {
    return std::string(LANTHOR_SGF_DIR) + "/" + file;
}

// The manifest's lines, in its order; an unreadable line becomes a case
// whose file names the line, so that the test of it fails visibly.
inline std::vector<sgf_table_case> read_sgf_table() {
    std::vector<sgf_table_case> table;
    std::ifstream in(sgf_table_path("manifest.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        sgf_table_case c;
        std::string outcome;
        words >> c.file >> outcome;
        c.loads = outcome == "loads";
        if (c.loads) {
            words >> c.size;
            std::string move;
            while (words >> move) {
                sgf_point p{-1, -1};
                char comma = 0;
                std::istringstream(move) >> p.x >> comma >> p.y;
                c.moves.push_back(p);
            }
        } else if (outcome == "refused") {
            words >> c.fault;
        } else {
            c.file = "unreadable manifest line: " + line;
        }
        table.push_back(c);
    }
    return table;
}

} // namespace lanthor_test
