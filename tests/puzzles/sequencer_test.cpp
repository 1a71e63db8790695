// The sequencers played headless from templates: taps on their cells, frames stepped through
// the highlight cycle and the playbacks, groups, variables and shell effects read back.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "puzzles/sequencer.h"
#include "support/template_level.h"

namespace ScriptTest {
namespace {

// A puzzle of `cells` cells in a row at y 960, 150 px apart from x 240; `fields` are the
// puzzle component's fields after its type.
std::string SequencerLevel(const std::string& type, const std::string& fields, int cells) {
    // The cells become direct children of "Puzzle" named C0, C1 and so on, the names by which
    // TapCell finds them.
    std::string children;
    for (int i = 0; i < cells; ++i) {
        if (i) children += ",";
        children +=
            R"({"name": "C)" + std::to_string(i) + R"(", "rect": {"anchoredPosition": [)" +
            std::to_string(-300 + 150 * i) +
            R"(, 0]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]})";
    }
    // `fields` is pasted between a comma and the closing brace, so it must hold at least one JSON
    // member and no trailing comma.
    return R"({
  "name": "Level_5",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Sequencer"}],
  "children": [{"name": "Puzzle", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                "components": [{"type": "Puzzle.Puzzles.)" +
           type + R"(", "puzzlerName": "seq", )" + fields + R"(}],
                "children": [)" +
           children + "]}]}";
}

// Every group the puzzles run; each logs its run line.
SceneData Script() {
    // The groups hold no commands, so running one has no effect on the puzzle and its log line is
    // the whole result.
    SceneData data;
    for (const char* name : {"init", "right", "wrong", "done", "lit", "begin", "end", "show"})
        data.execs.push_back(Group(name, std::vector<Command>{}));
    return data;
}

class SequencerTest : public TemplateLevel {
protected:
    void OpenPuzzle(const std::string& type, const std::string& fields, int cells) {
        // A failed ASSERT in a helper returns from the helper only; the test that called it
        // carries on.
        ASSERT_NE(
            Open(SequencerLevel(type, fields, cells), Script(), "Test/Sequencer", "Level_5.json"),
            nullptr);
        log.Clear();  // "init" and the like
    }
    void TapCell(int i) {
        driver.Tap(
            Engine::HeadlessDriver::CenterOf(*root->FindChild("Puzzle/C" + std::to_string(i))));
    }
    // Steps frames until the condition holds; fails after `seconds` of game time.
    void StepUntil(const std::function<bool()>& holds, float seconds = 5) {
        // The condition is tested before each frame, so one that already holds costs no game time.
        // With the default of 5 seconds the loop gives up after 300 frames.
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !holds(); ++frame)
            driver.StepFrames(1);
        ASSERT_TRUE(holds());
    }
    int Times(const std::string& group) const {
        const Strings groups = Groups();
        return static_cast<int>(std::count(groups.begin(), groups.end(), group));
    }
    Strings Groups() const {
        Strings out;
        for (const std::string& line : log.Lines()) {
            // The search at position 0 only accepts lines that start with the prefix. The prefix
            // is 12 characters long and the closing bracket is one more, so "Run action [right]",
            // 18 characters, yields the 5 characters "right".
            if (line.rfind("Run action [", 0) == 0)
                out.push_back(line.substr(12, line.size() - 13));
        }
        return out;
    }
};

TEST_F(SequencerTest, TapsInTheAnswersOrderCompleteAndAWrongTapStartsOver) {
    OpenPuzzle(
        "Sequencer",
        R"("answer": [2, 0, 1], "correctAction": "right", "wrongAction": "wrong", "completeAction": "done")",
        3);
    // The first tap is right and moves the expected entry on from 2 to 0.
    TapCell(2);
    TapCell(1);  // wrong: the next tap is compared with the first entry again
    EXPECT_EQ(Var("seq"), "1");
    TapCell(0);  // so 0 is wrong too
    TapCell(2);
    TapCell(0);
    EXPECT_EQ(Var("seq"), "0");
    TapCell(1);
    // The last right tap runs the correct action first and the complete action after it. The
    // variable holds the last tapped index whether the tap was right or wrong.
    EXPECT_EQ(Groups(), (Strings{"right", "wrong", "wrong", "right", "right", "right", "done"}));
    EXPECT_EQ(Var("seq"), "1");
    EXPECT_FALSE(Get<Puzzle::Puzzles::Sequencer>("Puzzle").IsEnabled());

    log.Clear();
    TapCell(2);  // complete: taps are ignored
    // Calling the handler directly does not depend on how a tap reaches a disabled puzzle, so the
    // handler itself must ignore cells once the answer is complete.
    Get<Puzzle::Puzzles::Sequencer>("Puzzle").OnClickCell(Get<Puzzle::Elements::Cell>("Puzzle/C2"));
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(SequencerTest, EmptyAnswerIsInertWithOneLine) {
    for (const char* type : {"Sequencer", "SequencerLooper", "SequencerPlayer"}) {
        log.Clear();
        // Open is called directly, because OpenPuzzle would clear the log and with it the line
        // this test looks for.
        ASSERT_NE(
            Open(SequencerLevel(
                     type, R"("answer": [], "correctAction": "right", "wrongAction": "wrong")", 3),
                 Script(), "Test/Sequencer", "Level_5.json"),
            nullptr);
        TapCell(0);
        // The pause between the taps gives the looper and the player time to start a cycle or a
        // round, which an empty answer must prevent.
        driver.Advance(3);
        TapCell(1);
        EXPECT_EQ(log.Lines(), (Strings{"Run action [init]",
                                        "Sequencer \"seq\": the answer is empty; the puzzle takes "
                                        "no input."}))
            << type;
        EXPECT_EQ(Var("seq"), "") << type;
        Close();
    }
}

TEST_F(SequencerTest, LooperCountsATapWhileTheRightPositionIsLit) {
    // There are three cells but numChildren is 4: the cycle runs over numChildren positions, so it
    // also lights position 3, which has no cell.
    OpenPuzzle(
        "SequencerLooper",
        R"("answer": [2, 1], "correctAction": "right", "wrongAction": "wrong", "completeAction": "done",
                  "playAction": "lit", "actionDuration": 0.5, "numChildren": 4)",
        3);
    EXPECT_EQ(Var("seq"), "") << "the cycle waits actionDuration";
    Strings lit;
    for (int n = 0; n < 5; ++n) {
        const std::string before = Var("seq");
        const int frame = static_cast<int>(world.FrameCount());
        // On the last pass `n == 4` makes the condition true at once, so no frame is stepped and
        // the loop ends with four positions collected.
        StepUntil([&] { return Var("seq") != before || n == 4; });
        if (n == 4) break;
        lit.push_back(Var("seq"));
        // The first change is not timed, since some frames may have passed while opening. The
        // later ones must come 30 frames apart, which is 0.5 s at 60 frames a second.
        if (n > 0) {
            EXPECT_NEAR(world.FrameCount() - frame, 30, 1);
        }
    }
    EXPECT_EQ(lit, (Strings{"0", "1", "2", "3"}));
    StepUntil([&] { return Var("seq") == "0"; });  // wraps
    // Positions 0, 1, 2, 3 and the wrapped 0 have each run the play action once.
    EXPECT_EQ(Times("lit"), 5);

    // The answer starts with 2, so the tap must come while position 2 is lit.
    StepUntil([&] { return Var("seq") == "2"; });
    TapCell(0);  // any cell: it is the moment that counts
    EXPECT_EQ(Groups().back(), "right");
    driver.Advance(0.4f);
    EXPECT_EQ(Var("seq"), "2") << "the cycle stopped";
    StepUntil([&] { return Var("seq") == "0"; });  // and starts again from position 0
    TapCell(2);                                    // 0 is lit, 1 is wanted
    EXPECT_EQ(Groups().back(), "wrong");

    // The wrong tap discarded the progress made, so position 2 has to be caught again before
    // position 1.
    StepUntil([&] { return Var("seq") == "2"; });
    TapCell(1);
    StepUntil([&] { return Var("seq") == "1"; });
    TapCell(1);
    EXPECT_EQ(Groups().back(), "done");
    log.Clear();
    // Three seconds would be six steps of the cycle if it were still running.
    driver.Advance(3);
    TapCell(1);
    EXPECT_TRUE(Groups().empty()) << "complete: no cycle, no taps";
}

TEST_F(SequencerTest, DurationNotAboveZeroStillCyclesWithOneLine) {
    struct Case {
        // The type is also the start of the expected message, which names the component.
        const char* type;
        const char* fields;
        const char* played;  // the group run for each position lit or entry played
    };
    const Case cases[] = {
        {"SequencerLooper", R"("answer": [1, 0], "playAction": "lit", "numChildren": 3)", "lit"},
        {"SequencerPlayer",
         R"("answer": [1, 0], "playSequenceAction": "show", "actionDuration": -1)", "show"},
    };
    for (const Case& c : cases) {
        log.Clear();
        ASSERT_NE(
            Open(SequencerLevel(c.type, c.fields, 3), Script(), "Test/Sequencer", "Level_5.json"),
            nullptr);
        // At the fallback of one step a second, four seconds are enough for at least three
        // highlights.
        driver.Advance(4);
        EXPECT_EQ(
            Count(std::string(c.type) + " \"seq\": actionDuration " +
                  (c.type[9] == 'L' ? "0" : "-1") + " is not above 0; it steps every 1 s instead."),
            1)
            << c.type;
        if (c.type[9] == 'L') {
            EXPECT_GE(Times(c.played), 3) << "the highlight moves on";
        } else {
            // Round 0 plays only the first entry and then waits for the player, so the group runs
            // once however long the test waits.
            EXPECT_EQ(Times(c.played), 1);
            TapCell(1);  // the round was handed over, so the player can answer
            // Cell 1 is the first entry, so one tap repeats the whole of round 0, and the shell is
            // asked for the effect of a finished round.
            EXPECT_EQ(ui->calls.back(), "ShowCompleteEffect");
        }
        Close();
    }
}

TEST_F(SequencerTest, PlayerWithoutAShellStillPlaysItsRounds) {
    // The shell is removed before the level opens, so the puzzle has none at any point of its
    // life.
    Puzzle::Game::SetUI(nullptr);
    OpenPuzzle("SequencerPlayer",
               R"("answer": [1, 0], "completeAction": "done", "playSequenceAction": "show",
                  "actionDuration": 0.5)",
               2);
    auto& player = Get<Puzzle::Puzzles::SequencerPlayer>("Puzzle");
    StepUntil([&] { return player.IsEnabled(); });
    TapCell(1);  // a full round: no effect to show, the next round still comes
    // Round 1 plays 1 and then 0. The variable still holds 1 from the tap, so reading 0 means that
    // the round has reached its last entry.
    StepUntil([&] { return Var("seq") == "0"; }, 2);
    StepUntil([&] { return player.IsEnabled(); });
    // Round 1 is as long as the answer, so repeating it completes the puzzle.
    TapCell(1);
    TapCell(0);
    EXPECT_EQ(Times("done"), 1);
}

TEST_F(SequencerTest, PlayerPlaysGrowingRoundsToRepeat) {
    OpenPuzzle(
        "SequencerPlayer",
        R"("answer": [3, 1, 4], "correctAction": "right", "wrongAction": "wrong", "completeAction": "done",
                  "sequenceStartAction": "begin", "sequenceEndAction": "end", "playSequenceAction": "show",
                  "actionDuration": 0.5)",
        5);
    auto& player = Get<Puzzle::Puzzles::SequencerPlayer>("Puzzle");
    TapCell(3);  // disabled until the first round has played
    EXPECT_TRUE(Groups().empty());

    StepUntil([&] { return !Groups().empty(); });
    // The start action runs just after the first entry is shown. In round 0 that entry is also the
    // last one, so the puzzle already takes taps here, before the end action.
    EXPECT_EQ(Groups(), (Strings{"show", "begin"}));
    EXPECT_EQ(Var("seq"), "3");
    EXPECT_TRUE(player.IsEnabled());
    // The end action follows one actionDuration after the last entry; 0.6 s allows for the 0.5 s
    // and a few frames.
    StepUntil([&] { return Groups().back() == "end"; }, 0.6f);

    log.Clear();
    TapCell(3);
    EXPECT_EQ(Groups(), (Strings{"right"}));
    EXPECT_EQ(ui->calls, (Strings{"ShowCompleteEffect"}));
    // A repeated round closes the input again, so taps are not taken while the next round is being
    // shown.
    EXPECT_FALSE(player.IsEnabled());
    driver.Advance(0.9f);
    EXPECT_EQ(Groups(), (Strings{"right"})) << "round 1 waits twice actionDuration";
    // The wait is 2 * 0.5 = 1 s. Nothing may happen by 0.9 s, and the next round must have begun
    // within the 0.2 s after that; the three groups are then "right", "show" and "begin".
    StepUntil([&] { return Groups().size() == 3; }, 0.2f);
    EXPECT_EQ(Var("seq"), "3");  // the played value, not a position
    StepUntil([&] { return Var("seq") == "1"; }, 0.6f);
    // Input opens as the last entry of the round is shown, not when the end action runs.
    EXPECT_TRUE(player.IsEnabled());
    StepUntil([&] { return Groups().back() == "end"; }, 0.6f);
    // With two entries, the start action comes once, after the first entry, and the end action
    // once, after the last.
    EXPECT_EQ(Groups(), (Strings{"right", "show", "begin", "show", "end"}));

    log.Clear();
    TapCell(3);
    EXPECT_EQ(Var("seq"), "3");  // the tapped index
    TapCell(0);                  // wrong: back to round 0
    // The wrong tap on the second entry throws away the round, though its first tap was right.
    EXPECT_EQ(Groups(), (Strings{"right", "wrong"}));
    EXPECT_EQ(ui->calls.back(), "ShowResetEffect");
    StepUntil([&] { return Groups().back() == "end"; }, 2);
    // A single entry shown means that round 0 was played again; a replay of round 1 would have
    // shown two.
    EXPECT_EQ(Times("show"), 1);

    // Rounds 0, 1 and 2 repeated in full; the last completes without a round's effect.
    for (const std::vector<int>& round : {std::vector<int>{3}, std::vector<int>{3, 1}}) {
        for (int cell : round)
            TapCell(cell);
        // Input was closed by the last tap of the round, so this waits through the pause and the
        // playing of the next, longer round.
        StepUntil([&] { return player.IsEnabled(); }, 3);
    }
    // Input opens before the end action runs, so the test waits for that action too; otherwise it
    // would turn up in the log after the clear below.
    StepUntil([&] { return Groups().back() == "end"; }, 1);
    // The effects of rounds 0 and 1 are dropped, so an empty list later speaks for the last round
    // alone.
    ui->calls.clear();
    log.Clear();
    for (int cell : {3, 1, 4})
        TapCell(cell);
    EXPECT_EQ(Groups(), (Strings{"right", "right", "right", "done"}));
    EXPECT_TRUE(ui->calls.empty());
    EXPECT_FALSE(player.IsEnabled());
    log.Clear();
    // This is longer than the pause before a round, so a further round would show up in the log.
    driver.Advance(3);
    EXPECT_TRUE(Groups().empty());
}

}  // namespace
}  // namespace ScriptTest

namespace ScriptTest {
namespace {

// Five cells 200 px apart and a token that starts on cell 2.
const char* kTrack = R"({
  "name": "Level_6",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Sequencer"}],
  "children": [
    {"name": "Track", "components": [{"type": "Puzzle.Puzzles.SequencerStepper", "puzzlerName": "seq",
       "answer": [3, 4, 3, 1], "correctAction": "right", "wrongAction": "wrong", "completeAction": "done",
       "mover": MOVER}],
     "children": [
       {"name": "c0", "rect": {"anchoredPosition": [-400, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c1", "rect": {"anchoredPosition": [-200, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c2", "rect": {"anchoredPosition": [0, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c3", "rect": {"anchoredPosition": [200, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c4", "rect": {"anchoredPosition": [400, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "Token", "rect": {"sizeDelta": [80, 80]},
        "components": [{"type": "Engine.Image"},
          {"type": "Puzzle.Elements.StepperMover", "elementName": "token", "duration": 0.2, "position": 2}]}]}
  ]
})";

// `mover` is pasted as JSON, so a path must bring its own quotes and a missing token is written as
// null.
std::string Track(const std::string& mover) {
    std::string text = kTrack;
    // The search is case-sensitive and finds the upper-case placeholder, not the "mover" key
    // before it; 5 is the placeholder's length.
    text.replace(text.find("MOVER"), 5, mover);
    return text;
}

TEST_F(SequencerTest, StepperJudgesEachArrivalOfTheTokenButNotItsStartCell) {
    ASSERT_NE(Open(Track("\"Track/Token\""), Script(), "Test/Sequencer", "Level_6.json"), nullptr);
    log.Clear();
    Engine::SceneObject& token = *root->FindChild("Track/Token");
    // The token's centre is read anew for each drag because the last one moved it. A pull of 150
    // px is enough to reach the neighbour 200 px away, and 0.3 s lets the 0.2 s move finish.
    auto step = [&](float dx) {
        const Engine::Vec2 at = Engine::HeadlessDriver::CenterOf(token);
        driver.Drag(at, at + Engine::Vec2{dx, 0});
        driver.Advance(0.3f);
    };
    step(150);  // to 3
    step(150);  // to 4
    EXPECT_EQ(Var("seq"), "4");
    step(-150);  // to 3
    step(-150);  // to 2, the start cell: no input
    // The arrival on cell 2 leaves the variable at 3 and is not judged as wrong, although the
    // answer wants 1 next. The token has to cross this cell to get there.
    EXPECT_EQ(Var("seq"), "3");
    EXPECT_EQ(Groups(), (Strings{"right", "right", "right"}));
    step(-150);  // to 1: complete
    EXPECT_EQ(Groups(), (Strings{"right", "right", "right", "right", "done"}));
    EXPECT_EQ(Var("seq"), "1");

    // The token still moves, but a finished puzzle has nothing to compare its arrivals with.
    log.Clear();
    // Cell 0 is the left neighbour of cell 1, where the answer ended.
    step(-150);
    EXPECT_EQ(token.Rect().WorldPosition().x,
              root->FindChild("Track/c0")->Rect().WorldPosition().x);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(Var("seq"), "1");
}

TEST_F(SequencerTest, StepperWithoutItsTokenSaysSoOnce) {
    ASSERT_NE(Open(Track("null"), Script(), "Test/Sequencer", "Level_6.json"), nullptr);
    EXPECT_EQ(Count("SequencerStepper \"seq\": no mover; the puzzle gets no input."), 1);
    Engine::SceneObject& token = *root->FindChild("Track/Token");
    const Engine::Vec2 at = Engine::HeadlessDriver::CenterOf(token);
    // This drag would bring the token to cell 3, the first entry of the answer, so an empty
    // variable shows that the arrival is not heard.
    driver.Drag(at, at + Engine::Vec2{150, 0});
    driver.Advance(1);
    EXPECT_EQ(Var("seq"), "");
}

}  // namespace
}  // namespace ScriptTest
