#include "search/coded_position.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__) && !defined(__wasm__)
#include <emmintrin.h>
#endif

#include "analysis/board_eval.h"
#include "board/board.h"
#include "board/wasm_wide.h"

namespace lanthor {
namespace {

constexpr auto max_changes = static_cast<int32_t>(std::tuple_size_v<change_list>);
// A stone's block reaches into the wall, never past it.
static_assert(wall_width >= candidate_reach);
// How far from the root's stones a leaf's changes reach: each stone of a
// line lies within candidate_reach of a stone before it, and a change
// alters the readings of cells up to room_needed away along its lines (or
// farther only along a run of stones, whose next cell lies nearer).
constexpr int32_t change_reach = max_path * candidate_reach + room_needed;
// How far a root move's lines reach past the stones: the changes of every
// path reach no farther right or below, where the paths rise (see below).
constexpr int32_t move_reach = candidate_reach + room_needed;

// The cells where the board with `from` placed differs from the board with
// `to` placed, with their codes under `from`. Placed cells are empty on the
// root board.
int32_t differences(const stone_set& from, const stone_set& to, change_list& out) {
    int32_t n = 0;
    uint32_t in_from = 0; // bit j: to's stone j is on a cell of `from`
    for (int32_t i = 0; i < from.count; ++i) {
        const placed_stone& s = from.stones[static_cast<std::size_t>(i)];
        bool same = false;
        for (int32_t j = 0; j < to.count; ++j) {
            const placed_stone& t = to.stones[static_cast<std::size_t>(j)];
            if (t.cell == s.cell) {
                in_from |= 1U << j;
                same = t.code == s.code;
                break;
            }
        }
        if (!same) {
            out[static_cast<std::size_t>(n++)] = {s.cell, s.code};
        }
    }
    for (int32_t j = 0; j < to.count; ++j) {
        if ((in_from & (1U << j)) == 0) {
            out[static_cast<std::size_t>(n++)] = {to.stones[static_cast<std::size_t>(j)].cell,
                                                  code_empty};
        }
    }
    return n;
}

// The stones of `placed` that the board holds as they are: those of the
// path, as every other stone `placed` names was put on a cell empty on the
// root board, and the path's cells hold the path's stones.
stone_set stones_still_on(const stone_set& placed, const uint8_t* coded) {
    stone_set common;
    for (int32_t i = 0; i < placed.count; ++i) {
        const placed_stone& s = placed.stones[static_cast<std::size_t>(i)];
        if (coded[s.cell] == s.code) {
            common.stones[static_cast<std::size_t>(common.count++)] = s;
        }
    }
    return common;
}

#if defined(__SSE2__) && !defined(__wasm__)
// On SSE2 targets the root candidates are found sixteen cells at a time and
// listed four cells at a time, each four writing four entries of which the
// list keeps as many as are candidates: the list has room for the last
// four's spill past its end. Other targets look at the cells one by one.
constexpr int32_t list_group = 4;

// The cells of each pattern of candidates among four, as offsets from the
// first, in order, and their number.
struct group_cells {
    alignas(16) std::array<std::array<int32_t, list_group>, 1U << list_group> offsets;
    std::array<int32_t, 1U << list_group> count;
};

constexpr group_cells make_group_cells() {
    group_cells t{};
    for (uint32_t bits = 0; bits < (1U << list_group); ++bits) {
        int32_t n = 0;
        for (int32_t k = 0; k < list_group; ++k) {
            if ((bits >> k) & 1U) {
                t.offsets[bits][static_cast<std::size_t>(n++)] = k;
            }
        }
        t.count[bits] = n;
    }
    return t;
}
constexpr group_cells group_table = make_group_cells();

// Bit i set where cell i of the 16 from `coded` and `near` is a candidate:
// empty and near a stone.
constexpr int32_t candidate_run = 16;
uint32_t candidate_bits(const uint8_t* coded, const uint8_t* near) {
    static_assert(code_empty == 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coded));
    const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(near));
    const __m128i empty = _mm_cmpeq_epi8(codes, zero);
    const __m128i quiet = _mm_cmpeq_epi8(counts, zero);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(quiet, empty)));
}

// Appends the cell of each set bit of `bits` to list[n...], `first` for the
// lowest, and returns the new length. Four cells a group, stored as one:
// the group's first cell plus its pattern's offsets, in place of a test
// and a jump a cell, which the candidates, most of the cells looked at,
// would pay nearly every time.
int32_t list_candidates(uint32_t bits, int32_t first, int32_t* list, int32_t n) {
    static_assert(sizeof(group_table.offsets[0]) == sizeof(__m128i));
    __m128i cells = _mm_set1_epi32(first);
    const __m128i step = _mm_set1_epi32(list_group);
    for (; bits != 0; bits >>= list_group) {
        const uint32_t group = bits & ((1U << list_group) - 1U);
        const __m128i offsets =
            _mm_load_si128(reinterpret_cast<const __m128i*>(group_table.offsets[group].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(list + n), _mm_add_epi32(cells, offsets));
        n += group_table.count[group];
        cells = _mm_add_epi32(cells, step);
    }
    return n;
}

// The root candidates of `rows` rows of width + 1 cells, the first from
// `row`, `stride` apart, appended to list[n...]; returns the new length.
// The last run's cells past a row are cut off: they are read (the wall or
// the next row's cells, as the row sums read a stretch past the region's
// end), not listed.
int32_t list_root_candidates(const uint8_t* coded, const uint8_t* near, int32_t row, int32_t last,
                             int32_t width, int32_t stride, int32_t* list) {
    const int32_t whole_runs = (width + 1) / candidate_run * candidate_run;
    const uint32_t tail_bits = (1U << (width + 1 - whole_runs)) - 1U;
    int32_t n = 0;
    for (; row <= last; row += stride) {
        int32_t x = 0;
        for (; x < whole_runs; x += candidate_run) {
            n = list_candidates(candidate_bits(coded + row + x, near + row + x), row + x, list, n);
        }
        if (tail_bits != 0) {
            n = list_candidates(candidate_bits(coded + row + x, near + row + x) & tail_bits,
                                row + x, list, n);
        }
    }
    return n;
}
constexpr std::size_t candidate_spill = list_group;
#else
int32_t list_root_candidates(const uint8_t* coded, const uint8_t* near, int32_t row, int32_t last,
                             int32_t width, int32_t stride, int32_t* list) {
    int32_t n = 0;
    for (; row <= last; row += stride) {
        for (int32_t c = row, end = row + width; c <= end; ++c) {
            // A candidate: an empty cell near a stone.
            if (coded[c] == code_empty && near[c] != 0) {
                list[n++] = c;
            }
        }
    }
    return n;
}
constexpr std::size_t candidate_spill = 0;
#endif

// Hands out the pieces of the caller's scratch buffer; without a buffer it
// only counts their bytes, so that the count and the carving are one code.
class scratch_cursor {
public:
    explicit scratch_cursor(void* base) : base_(static_cast<unsigned char*>(base)) {}

    template <typename T>
    T* take(std::size_t count) {
        T* piece = base_ == nullptr ? nullptr : reinterpret_cast<T*>(base_ + used_);
        used_ += (count * sizeof(T) + 7U) & ~std::size_t{7};
        return piece;
    }

    std::size_t used() const { return used_; }

private:
    unsigned char* base_;
    std::size_t used_ = 0;
};

void carve_snapshot(scratch_cursor& cursor, std::size_t cells, std::size_t board_cells,
                    eval_snapshot& snap) {
    snap.packs = cursor.take<line_pack>(cells);
    snap.scores = cursor.take<int32_t>(cells);
    snap.steps = cursor.take<int32_t>(board_cells);
    snap.sums = cursor.take<uint32_t>(board_cells + 1);
    snap.own = cursor.take<int32_t>(board_cells);
    snap.own_before = cursor.take<int32_t>(board_cells);
    snap.shift_low = cursor.take<int32_t>(board_cells);
    snap.shift_high = cursor.take<int32_t>(board_cells);
    snap.views = cursor.take<uint64_t>(cells);
}

coded_scratch carve(scratch_cursor& cursor, int32_t size) {
    const auto cells = static_cast<std::size_t>(make_layout(size).cells);
    const std::size_t board_cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    coded_scratch p{};
    p.window_place = cursor.take<int32_t>(cells);
    p.window_cells = cursor.take<int32_t>(board_cells);
    p.bonus = cursor.take<int32_t>(cells);
    p.root_candidates = cursor.take<int32_t>(board_cells + candidate_spill);
    p.changes.slot_of = cursor.take<int32_t>(cells);
    p.changes.touched = cursor.take<touched_cell>(cells);
    carve_snapshot(cursor, cells, board_cells, p.root_snapshot);
    carve_snapshot(cursor, cells, board_cells, p.trailing_snapshot);
    p.coded = cursor.take<uint8_t>(cells);
    p.near = cursor.take<uint8_t>(cells);
    p.trailing_codes = cursor.take<uint8_t>(cells);
#if defined(LANTHOR_SELF_CHECK)
    p.checks.board = cursor.take<int32_t>(board_cells);
    p.checks.stones = cursor.take<int32_t>(board_cells);
    p.checks.near = cursor.take<uint8_t>(board_cells);
    p.checks.expected = cursor.take<int32_t>(board_cells);
    p.checks.tried = cursor.take<int32_t>(board_cells);
#endif
    return p;
}

coded_scratch carve_from(void* scratch, int32_t size) {
    scratch_cursor cursor(scratch);
    return carve(cursor, size);
}

// The near counts of the board cells of `region`, from the stones on
// `coded`: each cell's 5 x 5 block is the sum of five rows of five cells,
// so each row's count around every column is taken once (a ring of the
// last five rows) and five of them added. A stretch of columns at a time,
// the whole stretch even past the region's end, so that each loop is of a
// fixed length over bytes, which the compiler makes a few wide
// instructions: a count written past the region is that cell's own, taken
// as count_near would take it, and the reads stay within the wall and the
// rows below (a stretch is narrower than the wall rows).
constexpr int32_t near_stretch = 16;

// The farthest cell a stretch reads, from the last column and row of the
// board: within the coded board for every size it serves.
constexpr bool stretch_reads_within() {
    for (int32_t size = 1; size <= max_coded_size; ++size) {
        const coded_layout layout = make_layout(size);
        const int32_t farthest =
            layout.at(size - 1 + near_stretch - 1 + candidate_reach, size - 1 + candidate_reach);
        if (farthest >= layout.cells) {
            return false;
        }
    }
    return true;
}
static_assert(stretch_reads_within());
#if defined(__SSE2__) && !defined(__wasm__)
// The root candidates' runs read no farther.
static_assert(candidate_run <= near_stretch);
#endif

void count_near_by_rows(const uint8_t* coded, const coded_layout& layout, const view_box& region,
                        uint8_t* near) {
    constexpr int32_t rows = 2 * candidate_reach + 1;
    constexpr auto lanes = static_cast<std::size_t>(near_stretch);
    for (int32_t x = region.x0; x <= region.x1; x += near_stretch) {
        std::array<std::array<uint8_t, lanes>, rows> ring{};
        // The sum of the ring's rows, kept as each row enters it and the
        // one five rows up leaves (counts of at most 25, so the bytes'
        // wrapping in between cancels out).
        std::array<uint8_t, lanes> window{};
        std::size_t slot = 0; // the ring's row that leaves it as row y enters
        for (int32_t y = region.y0 - candidate_reach; y <= region.y1 + candidate_reach;
             ++y, slot = slot + 1 == rows ? 0 : slot + 1) {
            // The stones of row y (any non-zero board cell, not the wall)
            // among the five columns around each of the stretch's: a
            // stone's code has one of the two low bits, the wall's and the
            // empty cell's neither (one mask and one comparison a load).
            static_assert(code_empty == 0 && (code_wall & 3U) == 0 &&
                          ((code_first | code_second | code_other) & ~3U) == 0);
            const uint8_t* codes = coded + layout.at(x - candidate_reach, y);
            std::array<uint8_t, lanes>& sums = ring[slot];
#if defined(__wasm_simd128__)
            // The compiler keeps this loop to single bytes in the module.
            static_assert(lanes == 16);
            const v128_t count = wasm_counts_in_span(codes, rows, code_wall);
            const v128_t moved = wasm_i8x16_sub(count, wasm_v128_load(sums.data()));
            wasm_v128_store(window.data(), wasm_i8x16_add(wasm_v128_load(window.data()), moved));
            wasm_v128_store(sums.data(), count);
#else
            for (std::size_t i = 0; i < lanes; ++i) {
                uint8_t count = 0;
                for (std::size_t k = 0; k < rows; ++k) {
                    count = static_cast<uint8_t>(count + ((codes[i + k] & 3U) != 0 ? 1 : 0));
                }
                window[i] = static_cast<uint8_t>(window[i] + count - sums[i]);
                sums[i] = count;
            }
#endif
            const int32_t centre = y - candidate_reach;
            if (centre < region.y0) {
                continue;
            }
            std::memcpy(near + layout.at(x, centre), window.data(), lanes);
        }
    }
}

// What each way of counting costs, in instructions, about: a stone adds
// itself to its block's five rows; the row sums take a stretch of a row.
constexpr int64_t near_cost_per_stone = 36;
constexpr int64_t near_cost_per_stretch_row = 48;

// The near counts of a board by row sums, where its stones crowd their box
// enough for them to cost less than the stones one by one; whether it took
// them. (A small board's box is the board and counts as full.)
[[gnu::noinline]] bool count_crowded_near(const uint8_t* coded, const coded_layout& layout,
                                          const stone_box& stones, uint8_t* near) {
    const int32_t edge = layout.size - 1;
    const view_box region{
        std::max(stones.x0 - candidate_reach, 0), std::min(stones.x1 + candidate_reach, edge),
        std::max(stones.y0 - candidate_reach, 0), std::min(stones.y1 + candidate_reach, edge)};
    const int64_t stretches = (region.x1 - region.x0 + near_stretch) / near_stretch;
    const int64_t rows = region.y1 - region.y0 + 1 + 2 * candidate_reach;
    if (int64_t{stones.stones} * near_cost_per_stone <=
        stretches * rows * near_cost_per_stretch_row) {
        return false;
    }
    count_near_by_rows(coded, layout, region, near);
    return true;
}

// A block copy up to this size is wide moves, a longer one a string move
// of a step a byte; and a copy a row costs about as much as this many bytes
// more of a block.
constexpr std::size_t short_copy_bytes = 8192;
constexpr std::size_t row_copy_bytes = 256;

// Copies `rows` rows of `width` entries, `stride` apart, from entry `first`:
// in one block (what lies between the rows comes along unread) while it is
// short and the rows nearly meet, else a row at a time, so that a large
// board's empty rest is not copied. (The test bounds the rows, not the
// block: a copy of a length known to be short is made inline, a word at a
// time.)
template <typename T>
void copy_box(T* to, const T* from, int32_t first, int32_t rows, int32_t width, int32_t stride) {
    const auto gap = static_cast<std::size_t>(std::max(stride - width, 0));
    const auto span = static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride);
    if (span * sizeof(T) <= short_copy_bytes && gap * sizeof(T) <= row_copy_bytes) {
        const std::size_t block = span - static_cast<std::size_t>(stride - width);
        std::memcpy(to + first, from + first, block * sizeof(T));
        return;
    }
    for (int32_t k = first, row = 0; row < rows; ++row, k += stride) {
        std::memcpy(to + k, from + k, static_cast<std::size_t>(width) * sizeof(T));
    }
}

// The own stones' fold, the total and the boxes.
void copy_fold(const eval_snapshot& from, eval_snapshot& to) {
    // A few own stones in one loop; more in four block copies, whose calls
    // cost a few of them each.
    constexpr int32_t few_own = 6;
    if (from.own_count <= few_own) {
        for (int32_t o = 0; o < from.own_count; ++o) {
            to.own[o] = from.own[o];
            to.own_before[o] = from.own_before[o];
            to.shift_low[o] = from.shift_low[o];
            to.shift_high[o] = from.shift_high[o];
        }
    } else {
        const auto own_bytes = static_cast<std::size_t>(from.own_count) * sizeof(int32_t);
        std::memcpy(to.own, from.own, own_bytes);
        std::memcpy(to.own_before, from.own_before, own_bytes);
        std::memcpy(to.shift_low, from.shift_low, own_bytes);
        std::memcpy(to.shift_high, from.shift_high, own_bytes);
    }
    to.own_count = from.own_count;
    to.total = from.total;
    to.reached = from.reached;
    to.viewed = from.viewed;
    to.safe = from.safe;
}

// The cells a leaf's changes can reach. Under the move choice's shared
// bounds every node below the root tries only its first candidate, but for
// the node at the end of the first root move's line (search_tree.h). A
// position's first candidate lies two rows above its top stone, no farther
// right than that row's first stone, unless the top stone is in the board's
// top two rows. Where the stones' top lies max_path * candidate_reach rows
// or more from the board's top, no path climbs that far: every path stone
// but the root move and the last one of the first line's leaves lies above
// and left of the root's stones, and those two within candidate_reach of
// them or of the line. So the changes climb and go left as far as ever, but
// to the right and below reach only as far as a root move's lines. (A small
// board's box is most of the board either way, and keeps the wider bounds.)
view_box reach_of_paths(const stone_box& stones, int32_t size) {
    view_box reach{stones.x0 - change_reach, stones.x1 + change_reach, stones.y0 - change_reach,
                   stones.y1 + change_reach};
    if (size > small_board && stones.y0 >= max_path * candidate_reach) {
        reach.x1 = stones.x1 + move_reach;
        reach.y1 = stones.y1 + move_reach;
    }
    return reach;
}

// Whether the cells near a stone, in `near`, are at most half of the board
// cells of `reached`.
bool mostly_quiet(view_box reached, const view_box& near, int32_t size) {
    reached = {std::max(reached.x0, 0), std::min(reached.x1, size - 1), std::max(reached.y0, 0),
               std::min(reached.y1, size - 1)};
    const auto area = [](const view_box& b) {
        return int64_t{b.x1 - b.x0 + 1} * int64_t{b.y1 - b.y0 + 1};
    };
    return 2 * area(near) <= area(reached);
}

} // namespace

std::size_t coded_position::scratch_bytes(int32_t size) {
    scratch_cursor counter(nullptr);
    carve(counter, size);
    return counter.used();
}

coded_position::coded_position(const int32_t* board, int32_t size, int32_t x, int32_t y,
                               int32_t scope, int32_t player, void* scratch)
    : layout_(make_layout(size)), player_(code_of(player)), opponent_(code_of(opponent_of(player))),
      x_(x), y_(y), scope_(scope), memory_(carve_from(scratch, size)) {
    const stone_box stones = encode_board(board, layout_, memory_.coded);
    find_root_candidates(stones);
    const view_box reached = stones.empty() ? view_box{0, -1, 0, -1} : reach_of_paths(stones, size);
    // Where the box is mostly quiet (a large board's few stones), the
    // frame's loop writes the root snapshot's quiet entries as it goes.
    // Where the cells near a stone are most of it (a small board, a crowded
    // one), they would be written twice: the snapshot writes the quiet rest
    // around them.
    const bool large = size > small_board;
    const bool quiet_in_frame =
        large && !stones.empty() && mostly_quiet(reached, root_near_.box, size);
    const quiet_entries quiet = quiet_entries_of(memory_.root_snapshot);
    frame_ = make_eval_frame(layout_, x, y, scope, player,
                             {memory_.window_cells, memory_.window_place, memory_.bonus}, reached,
                             quiet_in_frame ? &quiet : nullptr);
    describe_narrow_window(frame_, narrow_);
    clear_change_slots(frame_, memory_.changes);
    take_snapshot(memory_.coded, memory_.near, frame_, memory_.root_snapshot, reached,
                  large ? &root_near_ : nullptr, quiet_in_frame);
#if defined(LANTHOR_SELF_CHECK)
    start_self_check(memory_.coded, layout_, memory_.checks);
#endif
}

// Clears the near counts where they are ever read or written: on a large
// board the rows a line of the search can reach from the stones (its
// stones' blocks, the candidates it scans for, the snapshot's reached box),
// walls included; on a small one, or one without a stone, all of them.
inline void coded_position::clear_near(const stone_box& stones) {
    // Cleared in blocks of a fixed size, each a few wide stores made inline.
    constexpr int32_t block = 64;
    int32_t cleared = 0;
    int32_t end = layout_.cells;
    if (layout_.size > small_board && !stones.empty()) {
        cleared = layout_.at(-wall_width, std::max(stones.y0 - change_reach, -wall_width));
        end = layout_.at(-wall_width,
                         std::min(stones.y1 + change_reach, layout_.size + wall_width - 1) + 1);
    }
    // The last block ends at the end, over cells cleared already: every
    // coded board is at least a block long, and so are the rows of a large
    // one within change_reach of a stone.
    static_assert(make_layout(1).cells >= block &&
                  (change_reach + 1) * make_layout(small_board + 1).stride >= block);
    for (; cleared + block < end; cleared += block) {
        std::memset(memory_.near + cleared, 0, block);
    }
    std::memset(memory_.near + end - block, 0, block);
}

// The near counts of the root board, and its candidates in index order:
// only the box of the stones is looked at for them, widened by
// candidate_reach for the candidates.
void coded_position::find_root_candidates(const stone_box& stones) {
    clear_near(stones);
    if (stones.empty()) {
        memory_.root_candidates[0] = std::numeric_limits<int32_t>::max();
        return;
    }
    const int32_t edge = layout_.size - 1;
    const int32_t x0 = std::max(stones.x0 - candidate_reach, 0);
    const int32_t x1 = std::min(stones.x1 + candidate_reach, edge);
    const int32_t y1 = std::min(stones.y1 + candidate_reach, edge);
    // A small board's stones are not counted, and its box is the board: of
    // one stretch a row, its row sums cost about what finding its stones
    // does, and less where there are more than a few; of two, they cost
    // more than a sparse board's stones.
    const bool uncounted_wide = layout_.size <= small_board && layout_.size > near_stretch;
    if (uncounted_wide || !count_crowded_near(memory_.coded, layout_, stones, memory_.near)) {
        count_root_stones_near(stones);
    }
    constexpr int32_t path_reach = max_path * candidate_reach;
    path_box_ = {std::max(stones.x0 - path_reach, 0), std::min(stones.x1 + path_reach, edge),
                 std::max(stones.y0 - path_reach, 0), std::min(stones.y1 + path_reach, edge)};
    const int32_t y0 = std::max(stones.y0 - candidate_reach, 0);
    root_candidate_count_ =
        list_root_candidates(memory_.coded, memory_.near, layout_.at(x0, y0), layout_.at(x0, y1),
                             x1 - x0, layout_.stride, memory_.root_candidates);
    // The box of a large board's stones is tight, so its cells near a stone
    // are that box widened, and the empty ones the candidates.
    root_near_ = {{x0, x1, y0, y1}, root_candidate_count_};
    // A stop for the root loop's walk: a board with a stone has fewer
    // candidates than cells, so there is room.
    memory_.root_candidates[root_candidate_count_] = std::numeric_limits<int32_t>::max();
}

// The near counts of the root board, a stone at a time.
void coded_position::count_root_stones_near(const stone_box& stones) {
    const int32_t first = layout_.at(stones.x0, stones.y0);
    const int32_t width = stones.x1 - stones.x0 + 1;
    const int32_t rows = stones.y1 - stones.y0 + 1;
    const auto add = [&](int32_t c) { count_near(c, 1); };
    if (layout_.size > small_board) {
        for_each_stone(memory_.coded, first, width, rows, layout_.stride, add);
    } else {
        for_each_stone_of_crowd(memory_.coded, first, width, rows, layout_.stride, add);
    }
}

// A leaf is scored from the snapshot it differs from least. When two leaves
// in a row differ in one stone only (the wide node's replies, or root moves
// whose lines below are the same), the trailing snapshot moves to what they
// share, so the leaves after them differ from it in one stone too; unless
// the leaves to come are unlikely to come back there (see
// leaves_come_back_to), when the move would serve this leaf alone.
int32_t coded_position::evaluate_from_snapshots(change_list& changes) {
    int32_t n = trailing_valid_ ? trailing_changes(changes) : max_changes;
    if (std::min(path_.count, n) >= 2 && have_previous_leaf_ && follow_previous_leaf()) {
        n = trailing_changes(changes);
    }
    previous_leaf_ = path_;
    have_previous_leaf_ = true;
    const bool trailing = n < path_.count;
    if (!trailing) {
        n = root_changes(changes);
    }
    return trailing ? score_leaf(memory_.trailing_snapshot, changes, n, "trailing snapshot")
                    : score_leaf(memory_.root_snapshot, changes, n, "root snapshot");
}

// Moves the trailing snapshot to what this leaf shares with the one before
// it, where that is one stone less and worth it; whether it moved.
bool coded_position::follow_previous_leaf() {
    const stone_set shared = stones_still_on(previous_leaf_, memory_.coded);
    if (path_.count - shared.count != 1 || !leaves_come_back_to(shared)) {
        return false;
    }
    move_trailing_snapshot(shared);
    return true;
}

// Whether the leaves to come are likely to be one stone from `shared`, the
// stones this leaf shares with the one before it, so that a snapshot there
// pays for its move (which costs about what scoring a leaf of four changes
// does). They are when `shared` is the path's first stones: the last node
// tries its next candidates. Or when it is the path's last stones and the
// reply among them is the root's first candidate: the root move did not
// bring the reply into its block, so the next root moves leave the line
// below them as it is. Where the reply came from the root move's block, it
// moves on with the next root move (the root moves near the top of the
// stones), and so does the rest of the line.
bool coded_position::leaves_come_back_to(const stone_set& shared) const {
    if (path_stones_from(shared, 0)) {
        return true;
    }
    return path_stones_from(shared, 1) && root_candidate_count_ > 0 &&
           shared.stones[0].cell == memory_.root_candidates[0];
}

// Where the board differs from the trailing snapshot's: its stones that the
// path lifted or recoloured, and the path's stones it lacks. The map of its
// stones saves matching every stone against every other.
int32_t coded_position::trailing_changes(change_list& out) const {
    int32_t n = 0;
    for (int32_t i = 0; i < trailing_stones_.count; ++i) {
        const placed_stone& t = trailing_stones_.stones[static_cast<std::size_t>(i)];
        if (memory_.coded[t.cell] == code_empty) {
            out[static_cast<std::size_t>(n++)] = {t.cell, t.code};
        }
    }
    for (int32_t i = 0; i < path_.count; ++i) {
        const placed_stone& s = path_.stones[static_cast<std::size_t>(i)];
        const uint8_t was = memory_.trailing_codes[s.cell];
        if (was != s.code) {
            out[static_cast<std::size_t>(n++)] = {s.cell, was};
        }
    }
    return n;
}

// Where the board differs from the root's: the path's cells, empty there.
int32_t coded_position::root_changes(change_list& out) const {
    for (int32_t i = 0; i < path_.count; ++i) {
        out[static_cast<std::size_t>(i)] = {path_.stones[static_cast<std::size_t>(i)].cell,
                                            code_empty};
    }
    return path_.count;
}

void coded_position::copy_root_snapshot() {
    const eval_snapshot& root = memory_.root_snapshot;
    eval_snapshot& trailing = memory_.trailing_snapshot;
    const auto places = static_cast<std::size_t>(frame_.window_size);
    copy_fold(root, trailing);
    if (frame_.window_size <= max_window_lines * max_window_lines) {
        for (std::size_t k = 0; k < places; ++k) {
            const int32_t cell = memory_.window_cells[k];
            trailing.packs[cell] = root.packs[cell];
            trailing.scores[cell] = root.scores[cell];
        }
        std::memcpy(trailing.steps, root.steps, places * sizeof(int32_t));
        std::memcpy(trailing.sums, root.sums, (places + 1) * sizeof(uint32_t));
        return;
    }
    // The whole board, whose place of a cell is its row times the size plus
    // its column. The root keeps the cells of its reached box (their sums,
    // one past each, the first and the last) and the views of their box: on
    // a large board little of it.
    const view_box& r = root.reached;
    if (r.x0 <= r.x1) {
        const int32_t size = layout_.size;
        const int32_t rows = r.y1 - r.y0 + 1;
        const int32_t width = r.x1 - r.x0 + 1;
        const int32_t cell = layout_.at(r.x0, r.y0);
        const int32_t place = r.y0 * size + r.x0;
        copy_box(trailing.packs, root.packs, cell, rows, width, layout_.stride);
        copy_box(trailing.scores, root.scores, cell, rows, width, layout_.stride);
        copy_box(trailing.steps, root.steps, place, rows, width, size);
        copy_box(trailing.sums, root.sums, place, rows, width + 1, size);
    }
    trailing.sums[0] = root.sums[0];
    trailing.sums[places] = root.sums[places];
    const view_box& v = root.viewed;
    if (v.x0 <= v.x1) {
        copy_box(trailing.views, root.views, layout_.at(v.x0, v.y0), v.y1 - v.y0 + 1,
                 v.x1 - v.x0 + 1, layout_.stride);
    }
}

// Sets the cells of `box` in `map` to code_empty: in one stretch of whole
// rows where the box spans the board (a small board, most often), else a
// row at a time, leaving the rest of a large board alone.
void coded_position::clear_rows(uint8_t* map, const view_box& box) const {
    if (box.x0 > box.x1) {
        return;
    }
    const int32_t first = layout_.at(box.x0, box.y0);
    const int32_t last = layout_.at(box.x1, box.y1);
    if (box.x0 == 0 && box.x1 == layout_.size - 1) {
        fill_in_blocks(map + first, last - first + 1, code_empty);
        return;
    }
    const auto width = static_cast<std::size_t>(box.x1 - box.x0 + 1);
    for (int32_t c = first; c <= last; c += layout_.stride) {
        std::memset(map + c, code_empty, width);
    }
}

void coded_position::move_trailing_snapshot(const stone_set& target) {
    // The coded board holds the path; the snapshot is taken of `target`.
    stone_set lifted;
    for (int32_t i = 0; i < path_.count; ++i) {
        const placed_stone& s = path_.stones[static_cast<std::size_t>(i)];
        if (target.find(s.cell) == nullptr) {
            memory_.coded[s.cell] = code_empty;
            lifted.stones[static_cast<std::size_t>(lifted.count++)] = s;
        }
    }
    change_list changes{};
    int32_t n = trailing_valid_ ? differences(trailing_stones_, target, changes) : max_changes;
    if (n > target.count) {
        copy_root_snapshot();
        n = differences(stone_set{}, target, changes);
    }
    advance_snapshot(memory_.coded, frame_, memory_.trailing_snapshot, changes.data(), n,
                     memory_.changes);
    if (trailing_valid_) {
        for (int32_t i = 0; i < trailing_stones_.count; ++i) {
            memory_.trailing_codes[trailing_stones_.stones[static_cast<std::size_t>(i)].cell] =
                code_empty;
        }
    } else {
        // Only the path's cells are ever read.
        clear_rows(memory_.trailing_codes, path_box_);
    }
    for (int32_t i = 0; i < target.count; ++i) {
        const placed_stone& s = target.stones[static_cast<std::size_t>(i)];
        memory_.trailing_codes[s.cell] = s.code;
    }
    trailing_stones_ = target;
    trailing_valid_ = true;
    for (int32_t i = 0; i < lifted.count; ++i) {
        const placed_stone& s = lifted.stones[static_cast<std::size_t>(i)];
        memory_.coded[s.cell] = s.code;
    }
}

#if defined(LANTHOR_SELF_CHECK)
checked_position coded_position::checked() const {
    checked_position pos{layout_, {}, {}, path_.count};
    for (std::size_t k = 0; k < static_cast<std::size_t>(path_.count); ++k) {
        pos.path_cells[k] = layout_.host_index(path_.stones[k].cell);
        pos.path_values[k] = path_.stones[k].code; // a player's code is its value
    }
    return pos;
}

// Every candidate the node will try, as the loop of search_tree.h walks the
// span (the board is the same at each step: the children restore it).
void coded_position::check_candidates(const cell_span& span) {
    int32_t n = 0;
    for (int32_t c = span.first; c <= span.last; c = later_candidate(c + 1, span.last)) {
        memory_.checks.tried[n++] = c;
    }
    check_node_candidates(memory_.checks, checked(), n);
}

void coded_position::check_leaf(int32_t score, const change_list& changes, int32_t change_count,
                                const char* snapshot) const {
    const int32_t player = player_ == code_first ? first_player : second_player;
    check_leaf_score(memory_.checks, checked(), {x_, y_, scope_, player}, score, changes.data(),
                     change_count, snapshot);
}
#endif

} // namespace lanthor
