// The engine's behaviour, pinned and cross-checked.
//
//   lanthor-signature           print the signature of the fixed position table
//   lanthor-signature --forms   check that the incremental and the plain move
//                               choice agree on every benchmark position
//
// Built for every configuration, the Windows cross build included, so the
// same value computed by 32-bit Windows code shows that the wrapping
// arithmetic and the single-precision steps come out bit for bit alike.
#include <cstdio>
#include <cstring>
#include <vector>

#include "positions.h"
#include "search/move_selection.h"

namespace {

int check_forms() {
    using lanthor::bench::position;
    std::vector<const position*> table;
    for (const position& pos : lanthor::bench::fixed_positions()) {
        table.push_back(&pos);
    }
    for (const position& pos : lanthor::bench::scaling_positions()) {
        if (!pos.heavy) {
            table.push_back(&pos);
        }
    }
    int searches = 0;
    int failures = 0;
    for (const position* pos : table) {
        for (int32_t scope : {100, 3}) {
            for (int32_t player : {1, 2}) {
                std::vector<int32_t> board = pos->board;
                std::vector<int32_t> plain_ties(board.size());
                std::vector<int32_t> ties(board.size());
                const lanthor::root_scores plain =
                    lanthor::score_root_moves_plain(board.data(), pos->size, pos->last_x,
                                                    pos->last_y, scope, player, plain_ties.data());
                const lanthor::root_scores fast = lanthor::score_root_moves(
                    board.data(), pos->size, pos->last_x, pos->last_y, scope, player, ties.data());
                plain_ties.resize(static_cast<std::size_t>(plain.ties));
                ties.resize(static_cast<std::size_t>(fast.ties));
                ++searches;
                if (plain.best != fast.best || plain.candidates != fast.candidates ||
                    plain.evaluations != fast.evaluations || plain_ties != ties ||
                    board != pos->board) {
                    ++failures;
                    std::printf(
                        "MISMATCH %s scope %d player %d: best %d/%d, candidates %d/%d, "
                        "evaluations %lld/%lld, ties %zu/%zu\n",
                        pos->name.c_str(), scope, player, plain.best, fast.best, plain.candidates,
                        fast.candidates, static_cast<long long>(plain.evaluations),
                        static_cast<long long>(fast.evaluations), plain_ties.size(), ties.size());
                }
            }
        }
    }
    std::printf("%d of %d move choices agree\n", searches - failures, searches);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::printf("%s\n", lanthor::bench::engine_signature().c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--forms") == 0) {
        return check_forms();
    }
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    std::fprintf(help ? stdout : stderr,
                 "usage: lanthor-signature [--forms]\n"
                 "  (no option)  print the hash of the engine's answers on the fixed position\n"
                 "               table, which the tests compare with tests/engine_signature.txt\n"
                 "  --forms      check that the incremental and the plain move choice agree on\n"
                 "               every benchmark position (exit status 1 if not)\n");
    return help ? 0 : 2;
}
