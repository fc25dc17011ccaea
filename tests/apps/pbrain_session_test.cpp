// The brain's protocol, line by line: scripted sessions of input lines and
// the replies each one must give.
//
// Expected replies are exact, with four patterns:
//   "{move}"   a move "x,y" that the brain has just stored as its own stone
//              on a cell that was empty (the engine's choice among ties is
//              random, so only legality is pinned)
//   "{fouls}"  the notice of the foul policy that opens the first move reply
//              the brain gives as the first player in a game
//   "ERROR*"   any ERROR line; the position must be the one before the line
//   "MESSAGE*" any MESSAGE line
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lanthor_f32.h"
#include "pbrain/brain.h"
#include "pbrain/command_parser.h"
#include "pbrain/commands.h"

namespace {

using lanthor::pbrain::brain_state;
using lanthor::pbrain::handle_line;

constexpr int32_t any_colour = -1;

struct step {
    std::string input;
    std::vector<std::string> replies;
    int32_t own_after = any_colour; // the brain's colour afterwards, 0 unknown
};

struct session_case {
    std::string name;
    std::vector<step> steps;
    int32_t scope = lanthor::pbrain::full_scope;
};

// What the brain holds, to prove a rejected line changed nothing.
struct snapshot {
    bool has_game;
    int32_t size;
    std::vector<int32_t> board;
    std::vector<int32_t> moves;
    int32_t own;
    bool operator==(const snapshot&) const = default;
};

snapshot take_snapshot(const brain_state& state) {
    if (!state.game) {
        return {false, 0, {}, {}, state.own};
    }
    const auto& game = *state.game;
    return {true, game.size(),
            std::vector<int32_t>(game.board_data(), game.board_data() + game.cell_count()),
            game.moves(), state.own};
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

void expect_move(const brain_state& state, const std::string& reply) {
    const auto xy = lanthor::pbrain::parse_pair(reply);
    ASSERT_TRUE(xy && reply.find(' ') == std::string::npos) << "not a move: '" << reply << "'";
    ASSERT_TRUE(state.game && state.game->on_board(xy->first, xy->second)) << reply;
    const int32_t cell = state.game->cell_of({xy->first, xy->second});
    EXPECT_EQ(state.game->last_move(), cell) << reply << " is not the stored move";
    EXPECT_NE(state.own, 0);
    EXPECT_EQ(state.game->at(cell), state.own) << reply << " is not the brain's stone";
}

void PrintTo(const session_case& c, std::ostream* os) {
    *os << c.name;
}

class protocol_session : public testing::TestWithParam<session_case> {};

TEST_P(protocol_session, answers_each_line) {
    brain_state state;
    state.options.scope = GetParam().scope;
    for (const step& s : GetParam().steps) {
        SCOPED_TRACE("input line: " + s.input);
        const snapshot before = take_snapshot(state);
        const auto replies = handle_line(state, s.input);
        ASSERT_EQ(replies.size(), s.replies.size()) << (replies.empty() ? "" : replies.front());
        bool rejected = false;
        for (std::size_t i = 0; i < replies.size(); ++i) {
            const std::string& want = s.replies[i];
            if (want == "{move}") {
                expect_move(state, replies[i]);
            } else if (want == "{fouls}") {
                EXPECT_EQ(replies[i], lanthor::pbrain::policy_notice(state.options.fouls));
            } else if (want == "ERROR*" || want == "MESSAGE*") {
                EXPECT_TRUE(starts_with(replies[i], want.substr(0, want.size() - 1) + " "))
                    << replies[i];
                rejected = rejected || want == "ERROR*";
            } else {
                EXPECT_EQ(replies[i], want);
                rejected = rejected || starts_with(want, "UNKNOWN ");
            }
        }
        if (rejected) {
            EXPECT_TRUE(take_snapshot(state) == before) << "a rejected line changed the position";
        }
        if (s.own_after != any_colour) {
            EXPECT_EQ(state.own, s.own_after);
        }
    }
}

// The 9x9 position with one best cell for the first player, (5,6):
//   first player (the brain) at (4,4) (3,3) (4,5), opponent at (5,4) (5,5) (3,5).
std::vector<step> nine_by_nine_board() {
    return {{"START 9", {"OK"}}, {"BOARD", {}}, {"4,4,1", {}},
            {"5,4,2", {}},       {"3,3,1", {}}, {"5,5,2", {}},
            {"4,5,1", {}},       {"3,5,2", {}}, {"DONE", {"{fouls}", "5,6"}, 1}};
}

// A 5x5 board filled in index order from cell 0 up to `stones` - 1, the
// opponent on even cells (so the opponent moved first when stones is odd).
std::vector<step> filled_five_by_five(int32_t stones) {
    std::vector<step> steps{{"START 5", {"OK"}}, {"BOARD", {}}};
    for (int32_t cell = 0; cell < stones; ++cell) {
        steps.push_back({std::to_string(cell % 5) + "," + std::to_string(cell / 5) + "," +
                             (cell % 2 == 0 ? "2" : "1"),
                         {}});
    }
    return steps;
}

std::vector<session_case> sessions() {
    std::vector<session_case> cases;
    const std::string about =
        "name=\"pbrain-lanthor\", version=\"" + std::to_string(LANTHOR_VERSION_MAJOR) + "." +
        std::to_string(LANTHOR_VERSION_MINOR) + "." + std::to_string(LANTHOR_VERSION_PATCH) +
        "\", author=\"The lanthor developers\", country=\"-\"";

    cases.push_back({"about_first_and_in_any_case",
                     {{"ABOUT", {about}}, {"about", {about}}, {"START 15", {"OK"}}}});

    cases.push_back({"start_sizes",
                     {{"START 4", {"ERROR*"}},
                      {"START 101", {"ERROR*"}},
                      {"START 99999999999999999999", {"ERROR*"}},
                      {"START -7", {"ERROR*"}},
                      {"START", {"ERROR*"}},
                      {"START 5", {"OK"}},
                      {"start 100", {"OK"}},
                      {"BEGIN", {"{fouls}", "50,50"}, 1}}});

    cases.push_back({"rectstart_square_only",
                     {{"RECTSTART 10,12", {"ERROR*"}},
                      {"RECTSTART 10", {"ERROR*"}},
                      {"RECTSTART 3,3", {"ERROR*"}},
                      {"RECTSTART 10,10", {"OK"}},
                      {"BEGIN", {"{fouls}", "5,5"}, 1}}});

    cases.push_back({"commands_before_start",
                     {{"BEGIN", {"ERROR*"}},
                      {"TURN 1,1", {"ERROR*"}},
                      {"TAKEBACK 1,1", {"ERROR*"}},
                      {"RESTART", {"ERROR*"}},
                      {"BOARD", {}},
                      {"1,1,1", {}},
                      {"DONE", {"ERROR*"}}}});

    cases.push_back({"unknown_and_stray_lines",
                     {{"START 15", {"OK"}},
                      {"SWAP2BOARD", {"UNKNOWN SWAP2BOARD"}},
                      {"PLAY 7,7", {"UNKNOWN PLAY 7,7"}},
                      {"  hello \t world  ", {"UNKNOWN hello ? world"}},
                      {std::string("bell\x07"
                                   "x"),
                       {"UNKNOWN bell?x"}},
                      {"7,7", {"UNKNOWN 7,7"}},
                      {"DONE", {"ERROR*"}},
                      {"", {}},
                      {"   ", {}},
                      {"BEGIN", {"{fouls}", "7,7"}}}});

    cases.push_back({"begin_plays_the_centre_as_first_player",
                     {{"START 15", {"OK"}},
                      {"BEGIN now", {"ERROR*"}},
                      {"BEGIN", {"{fouls}", "7,7"}, 1},
                      {"BEGIN", {"ERROR*"}},
                      {"TURN 8,8", {"{move}"}, 1}}});

    cases.push_back(
        {"turn_on_an_empty_board_makes_the_brain_second",
         {{"START 15", {"OK"}}, {"TURN 0,0", {"{move}"}, 2}, {"TURN 14,14", {"{move}"}, 2}}});

    // The fouls notice waits until the brain is the first player: a BOARD
    // with equal counts makes it so in the same game, once.
    cases.push_back({"fouls_notice_once_the_brain_plays_first",
                     {{"START 15", {"OK"}},
                      {"TURN 7,7", {"{move}"}, 2},
                      {"BOARD", {}},
                      {"7,7,1", {}},
                      {"8,8,2", {}},
                      {"DONE", {"{fouls}", "{move}"}, 1},
                      {"TURN 0,0", {"{move}"}, 1},
                      {"BOARD", {}},
                      {"7,7,1", {}},
                      {"8,8,2", {}},
                      {"DONE", {"{move}"}, 1}}});

    cases.push_back({"malformed_and_illegal_turns",
                     {{"START 15", {"OK"}},
                      {"TURN 7,7", {"{move}"}, 2},
                      {"TURN 7,7", {"ERROR*"}},
                      {"TURN", {"ERROR*"}},
                      {"TURN 7", {"ERROR*"}},
                      {"TURN 7,", {"ERROR*"}},
                      {"TURN a,b", {"ERROR*"}},
                      {"TURN 7,7,7", {"ERROR*"}},
                      {"TURN -1,3", {"ERROR*"}},
                      {"TURN +1,3", {"ERROR*"}},
                      {"TURN 15,0", {"ERROR*"}},
                      {"TURN 0,15", {"ERROR*"}},
                      {"TURN 4294967296,0", {"ERROR*"}},
                      {"TURN 0x1,2", {"ERROR*"}},
                      {"turn  1 , 2 ", {"{move}"}, 2}}});

    cases.push_back({"takeback",
                     {{"START 15", {"OK"}},
                      {"BEGIN", {"{fouls}", "7,7"}, 1},
                      {"TAKEBACK 7,7", {"OK"}, 0},
                      {"TAKEBACK 7,7", {"ERROR*"}},
                      {"TURN 7,7", {"{move}"}, 2},
                      {"TAKEBACK 7,7", {"ERROR*"}}, // the brain moved last
                      {"TAKEBACK 20,20", {"ERROR*"}},
                      {"TAKEBACK x", {"ERROR*"}}}});

    cases.push_back({"nine_by_nine_has_one_best_answer", nine_by_nine_board()});
    {
        // The same answer whatever order the stones come in, and whatever
        // the last opponent stone is: the full scope ignores the focus.
        session_case reordered{"nine_by_nine_in_another_order",
                               {{"START 9", {"OK"}},
                                {"BOARD", {}},
                                {"3,5,2", {}},
                                {"4,5,1", {}},
                                {"5,5,2", {}},
                                {"3,3,1", {}},
                                {"5,4,2", {}},
                                {"4,4,1", {}},
                                {"DONE", {"{fouls}", "5,6"}, 1}}};
        cases.push_back(reordered);
    }

    cases.push_back({"board_colour_from_counts",
                     {{"START 15", {"OK"}},
                      {"BOARD", {}},
                      {"DONE", {"{fouls}", "7,7"}, 1}, // nothing down: the brain starts
                      {"BOARD", {}},
                      {"7,7,2", {}},
                      {"DONE", {"{move}"}, 2},
                      {"BOARD", {}},
                      {"7,7,2", {}},
                      {"8,8,1", {}},
                      {"DONE", {"{move}"}, 1},
                      {"BOARD", {}},
                      {"7,7,1", {}},
                      {"DONE", {"ERROR*"}},
                      {"BOARD", {}},
                      {"7,7,2", {}},
                      {"8,7,2", {}},
                      {"DONE", {"ERROR*"}}}});

    cases.push_back({"board_block_with_a_bad_line_is_rejected_whole",
                     {{"START 9", {"OK"}},  {"BEGIN", {"{fouls}", "4,4"}, 1},
                      {"BOARD", {}},        {"1,1,2", {}},
                      {"1,1", {}},          {"DONE", {"ERROR*"}},
                      {"BOARD", {}},        {"a,b,c", {}},
                      {"DONE", {"ERROR*"}}, {"BOARD", {}},
                      {"9,0,2", {}},        {"DONE", {"ERROR*"}},
                      {"BOARD", {}},        {"1,1,2", {}},
                      {"1,1,2", {}},        {"DONE", {"ERROR*"}},
                      {"BOARD", {}},        {"1,1,0", {}},
                      {"DONE", {"ERROR*"}}, {"BOARD", {}},
                      {"1,1,4", {}},        {"DONE", {"ERROR*"}},
                      {"BOARD", {}},        {"1,1,3", {}},
                      {"DONE", {"ERROR*"}}, {"BOARD x", {}},
                      {"DONE", {"ERROR*"}}, {"TURN 5,5", {"{move}"}, 1}}});

    cases.push_back({"board_block_cut_short_by_a_command",
                     {{"START 9", {"OK"}},
                      {"BOARD", {}},
                      {"1,1,2", {}},
                      {"ABOUT", {"ERROR*", about}},
                      {"DONE", {"ERROR*"}},
                      {"BOARD", {}},
                      {"1,1,2", {}},
                      {"done", {"{move}"}, 2}}});

    cases.push_back({"restart_keeps_the_size",
                     {{"START 11", {"OK"}},
                      {"BEGIN", {"{fouls}", "5,5"}},
                      {"RESTART now", {"ERROR*"}},
                      {"RESTART", {"OK"}, 0},
                      {"BEGIN", {"{fouls}", "5,5"}, 1}}});

    cases.push_back({"start_resets_the_game",
                     {{"START 15", {"OK"}},
                      {"INFO rule 1", {}},
                      {"BEGIN", {"{fouls}", "MESSAGE*", "7,7"}, 1},
                      {"TURN 0,0", {"{move}"}},
                      {"START 9", {"OK"}, 0},
                      {"TURN 4,4", {"MESSAGE*", "{move}"}, 2},
                      {"START 9", {"OK"}, 0},
                      {"INFO rule 4", {}},
                      {"BEGIN", {"{fouls}", "4,4"}, 1}}});

    cases.push_back({"info_is_silent_and_complaints_wait_for_a_move",
                     {{"START 15", {"OK"}},
                      {"INFO timeout_turn 5000", {}},
                      {"INFO Timeout_Match 180000", {}},
                      {"INFO time_left 2147483647", {}},
                      {"INFO time_left -50", {}},
                      {"INFO max_memory 83886080000", {}},
                      {"INFO game_type 1", {}},
                      {"INFO evaluate 3,3", {}},
                      {"INFO folder /tmp", {}},
                      {"INFO", {}},
                      {"INFO timeout_turn soon", {}},
                      {"INFO RULE 1", {}},
                      {"TAKEBACK 0,0", {"ERROR*"}},
                      {"BEGIN", {"MESSAGE*", "{fouls}", "MESSAGE*", "7,7"}},
                      {"TURN 0,0", {"{move}"}}}});

    // A negative value is named as such, not as a non-number; only
    // time_left may be negative (a player over time).
    cases.push_back(
        {"negative_info_values_are_named",
         {{"START 15", {"OK"}},
          {"INFO timeout_turn -5", {}},
          {"INFO timeout_match -1", {}},
          {"INFO timeout_turn -x", {}},
          {"BEGIN",
           {"MESSAGE INFO timeout_turn -5 ignored: the value must not be negative",
            "MESSAGE INFO timeout_match -1 ignored: the value must not be negative",
            "MESSAGE INFO timeout_turn -x ignored: the value is not a number", "{fouls}", "7,7"},
           1}}});

    {
        session_case full{"full_board_gives_no_move", filled_five_by_five(25)};
        full.steps.push_back({"DONE", {"ERROR no move left"}, 2});
        cases.push_back(full);
    }

    cases.push_back(
        {"end_ends_everything", {{"START 15", {"OK"}}, {"END", {}}, {"ABOUT", {}}, {"BEGIN", {}}}});

    cases.push_back({"end_inside_a_board_block",
                     {{"START 15", {"OK"}}, {"BOARD", {}}, {"END", {}}, {"ABOUT", {}}}});

    // scope 3 evaluates only around the focus: the brain must pass the
    // last opponent stone, and the centre before any.
    cases.push_back(
        {"narrow_scope_uses_the_last_move",
         {{"START 15", {"OK"}}, {"BEGIN", {"{fouls}", "7,7"}}, {"TURN 0,0", {"{move}"}}},
         3});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(pbrain, protocol_session, testing::ValuesIn(sessions()),
                         [](const testing::TestParamInfo<session_case>& param) {
                             return param.param.name;
                         });

// The brain's reply on a board with one empty cell left must be that cell,
// and the opponent's move onto it leaves nothing to answer.
TEST(pbrain_board, last_empty_cell_is_played_then_nothing_is_left) {
    brain_state state;
    for (const char* line : {"START 5", "BOARD"}) {
        handle_line(state, line);
    }
    // 23 stones, opponent first: the brain takes one of cells 23 and 24.
    for (int32_t cell = 0; cell < 23; ++cell) {
        handle_line(state, std::to_string(cell % 5) + "," + std::to_string(cell / 5) + "," +
                               (cell % 2 == 0 ? "2" : "1"));
    }
    const auto reply = handle_line(state, "DONE");
    ASSERT_EQ(reply.size(), 1u); // the move alone: no fouls notice for the second player
    ASSERT_TRUE(reply[0] == "3,4" || reply[0] == "4,4") << reply[0];
    const std::string other = reply[0] == "3,4" ? "TURN 4,4" : "TURN 3,4";
    EXPECT_EQ(handle_line(state, other), std::vector<std::string>{"ERROR no move left"});
    EXPECT_TRUE(state.game->full());
}

// Once the brain's reply is taken back the brain is to move again, so a
// TURN would give the opponent two stones in a row.
TEST(pbrain_turn, refused_when_the_opponent_moved_last) {
    brain_state state;
    handle_line(state, "START 7");
    const auto reply = handle_line(state, "TURN 3,3");
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(handle_line(state, "TAKEBACK " + reply[0]), std::vector<std::string>{"OK"});
    const auto refused = handle_line(state, "TURN 0,0");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(starts_with(refused[0], "ERROR ")) << refused[0];
    EXPECT_EQ(state.game->moves(), std::vector<int32_t>{3 + 3 * 7});
    // Taking back the opponent's stone too empties the board: colours are
    // open again and the brain may begin, now as the first player, which
    // the fouls notice says.
    EXPECT_EQ(handle_line(state, "TAKEBACK 3,3"), std::vector<std::string>{"OK"});
    EXPECT_EQ(state.own, 0);
    EXPECT_EQ(
        handle_line(state, "BEGIN"),
        (std::vector<std::string>{lanthor::pbrain::policy_notice(state.options.fouls), "3,3"}));
    EXPECT_EQ(state.own, 1);
}

// TAKEBACK names the stone; after a BOARD set-up, whose order of stones is
// not the order they were played in, any stone of the side that moved last
// may be named, and the move list keeps alternating.
TEST(pbrain_turn, takeback_of_a_board_stone_out_of_list_order) {
    brain_state state;
    for (const char* line : {"START 9", "BOARD", "0,0,2", "1,0,1", "2,0,2", "3,0,1", "4,0,2"}) {
        handle_line(state, line);
    }
    const auto reply = handle_line(state, "DONE");
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(state.own, 2);
    EXPECT_EQ(handle_line(state, "TAKEBACK " + reply[0]), std::vector<std::string>{"OK"});
    EXPECT_EQ(handle_line(state, "TAKEBACK 0,0"), std::vector<std::string>{"OK"});
    const auto& game = *state.game;
    ASSERT_EQ(game.moves().size(), 4u);
    for (std::size_t i = 0; i < game.moves().size(); ++i) {
        EXPECT_EQ(game.at(game.moves()[i]), i % 2 == 0 ? 1 : 2) << "move " << i;
    }
    EXPECT_EQ(game.at(0), 0);
    // Now the opponent (first, with 2 stones against 2) is to move.
    const auto next = handle_line(state, "TURN 8,8");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(game.at(8 + 8 * 9), 1);
}

} // namespace
