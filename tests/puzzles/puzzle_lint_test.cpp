// The lint knows what the sequencers, dials, jigsaw and tilt clock name: the groups they run
// by made-up names, the variables they set, and the field values that leave them stuck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/script_lint.h"
#include "core/game.h"
#include "game/register_types.h"
#include "support/lint_read.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using Puzzle::Core::LintScript;

// This is not JSON until Level has put values in for the words in capitals. The order of the
// children matters, since the expected lines name a component by its index: Dial is /children/4
// and Tilt is /children/6.
const char* kTemplate = R"({
  "name": "Level_4",
  "components": [{"type": "Puzzle.Core.Scene"}],
  "children": [
    {"name": "Seq", "components": [{"type": "Puzzle.Puzzles.Sequencer", "puzzlerName": "seq",
                                    "answer": ANSWER}]},
    {"name": "Loop", "components": [{"type": "Puzzle.Puzzles.SequencerLooper", "puzzlerName": "loop",
                                     "answer": [1], "numChildren": 3, "actionDuration": DURATION}]},
    {"name": "Play", "components": [{"type": "Puzzle.Puzzles.SequencerPlayer", "puzzlerName": "play",
                                     "answer": [1], "actionDuration": DURATION}]},
    {"name": "Track", "components": [{"type": "Puzzle.Puzzles.SequencerStepper", "puzzlerName": "track",
                                      "answer": [1], "mover": MOVER}],
     "children": [{"name": "Token", "components": [{"type": "Puzzle.Elements.StepperMover"}]}]},
    {"name": "Dial", "components": [{"type": "Puzzle.Puzzles.Clock", "puzzlerName": "dial",
                                     "answer": [{"data": [12]}, {"data": [3, 6]}]}]},
    {"name": "Safe", "components": [{"type": "Puzzle.Puzzles.SafeBox", "puzzlerName": "safe",
                                     "answer": [{"data": [1, 2]}]}]},
    {"name": "Tilt", "components": [{"type": "Puzzle.Special.Clock", "puzzlerName": "tilt",
                                     "targetClock": TARGET}]}
  ]
})";

// The values go in as raw JSON, so a string has to bring its own quotes, as the mover path does,
// while null, numbers and lists are passed bare.
std::string Level(const std::string& answer, const std::string& duration, const std::string& mover,
                  const std::string& target) {
    std::string text = kTemplate;
    // Replaces every occurrence, which DURATION needs because two puzzles share it. Each search
    // starts from the beginning of the text, so a value must not contain its own key, or the loop
    // would never end.
    auto put = [&](const std::string& key, const std::string& value) {
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    };
    put("ANSWER", answer);
    put("DURATION", duration);
    put("MOVER", mover);
    put("TARGET", target);
    return text;
}

// Every group the puzzles run, and reads of every variable they set.
SceneData Script(bool withGroups) {
    SceneData data;
    // The first two variables are written by puzzles in the level. No puzzle there is called
    // "other", so that read must draw a warning, which shows that reads are checked even when the
    // level is otherwise clean.
    data.conditions = {Conditions("seqAt2", {Is("GetData", {"seq", "2"})}),
                       Conditions("dialAt1", {Is("GetData", {"dial", "1"})}),
                       Conditions("otherAt1", {Is("GetData", {"other", "1"})})};
    // A dial or safe box runs a group named by its puzzlerName and the index of the answer entry:
    // "dial" has two entries, hence dial0 and dial1, and "safe" has one.
    if (withGroups) {
        for (const char* name : {"dial0", "dial1", "safe0", "complete"})
            data.execs.push_back(Group(name, {Cmd("SetVisible", {"Seq", "{{loop}}"})}));
    }
    return data;
}

Strings Lines(const std::string& level, bool withGroups) {
    std::string error;
    const auto parsed = LintRead::ReadTemplate(level, "Level_4.json", &error);
    // Fatal gtest assertions need a void function, so a failed read is only recorded here, and the
    // early return below keeps the empty result from being dereferenced.
    EXPECT_TRUE(parsed) << error;
    Strings out;
    if (!parsed) return out;
    // The warning mark is put into the text so that the tests compare severity as well as wording.
    for (const auto& issue : LintScript(Script(withGroups), &*parsed))
        out.push_back(issue.ToString() + (issue.warning ? " (warning)" : ""));
    return out;
}

// The sequencers and dials write the variable of their puzzlerName; this one nobody does.
const char* kUnsetOther =
    "condition group 2 \"otherAt1\", condition 0: reads variable \"other\", which neither the "
    "script nor an element or puzzler writes (warning)";

TEST(PuzzleLintTest, CleanPuzzlesOnlyLeaveTheVariableNothingSets) {
    // A test can be run by itself, so each one registers the types; in a full run the call is
    // simply repeated.
    Puzzle::RegisterGameTypes();
    EXPECT_EQ(Lines(Level("[2, 0]", "0.5", "\"Track/Token\"", "5"), true), (Strings{kUnsetOther}));
}

TEST(PuzzleLintTest, MissingGroupsAndStuckFieldsAreFound) {
    Puzzle::RegisterGameTypes();
    // Order counts here: conditions come first, then missing groups by child, then field values by
    // child. One value can give several lines: duration 0 is reported for both Loop and Play, and
    // targetClock is named once for its missing group and once for being below 1. The reads of
    // "seq" and "dial" draw no warning, since an empty answer or a missing group does not stop a
    // puzzler from counting as a writer.
    EXPECT_EQ(
        Lines(Level("[]", "0", "null", "0"), false),
        (Strings{
            kUnsetOther,
            "/children/4/components/0/answer/0: group \"dial0\" is not defined in the script",
            "/children/4/components/0/answer/1: group \"dial1\" is not defined in the script",
            "/children/5/components/0/answer/0: group \"safe0\" is not defined in the script",
            "/children/6/components/0/targetClock: group \"complete\" is not defined in the "
            "script",
            "/children/0/components/0/answer: answer is empty; the puzzle takes no input",
            "/children/1/components/0/actionDuration: actionDuration of "
            "Puzzle.Puzzles.SequencerLooper is not above zero; set the seconds each step lasts",
            "/children/2/components/0/actionDuration: actionDuration of "
            "Puzzle.Puzzles.SequencerPlayer is not above zero; set the seconds each step lasts",
            "/children/3/components/0/mover: mover is not set; the puzzle gets no input",
            "/children/6/components/0/targetClock: targetClock is below 1; the clock stays "
            "still"}));
}

// A jigsaw of three pieces (one on an inactive object is never collected), a disabled
// stepper, and a script whose init reaches them.
const char* kJigsawLevel = R"({
  "name": "Level_9",
  "components": [{"type": "Puzzle.Core.Scene"}],
  "children": [
    {"name": "Picture", "components": [{"type": "Puzzle.Puzzles.Jigsaw", "puzzlerName": "jig",
                                        "existingPieces": [0, 3, 1, 0, -1]}],
     "children": [
       {"name": "P0", "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "P1", "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "P2", "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "Box", "active": false, "children": [
         {"name": "P3", "components": [{"type": "Puzzle.Elements.Cell"}]}]}]},
    {"name": "Dial", "components": [{"type": "Puzzle.Elements.CircleStepper", "elementName": "dial",
                                     "enabled": false, "step": 4}]},
    {"name": "Lamp", "components": [{"type": "Puzzle.Elements.Clicker", "elementName": "lamp",
                                     "enabled": false}]}
  ]
})";

TEST(PuzzleLintTest, JigsawPiecesAndInitCallsBeforeAStartAreFound) {
    Puzzle::RegisterGameTypes();
    std::string error;
    const auto level = LintRead::ReadTemplate(kJigsawLevel, "Level_9.json", &error);
    ASSERT_TRUE(level) << error;
    SceneData data;
    // Some calls are here to draw no line. The lamp is authored disabled like the dial, but
    // switching it on and off from init is accepted, and piece 2 is the last valid index. In
    // "found", "{{i}}" is not judged as a number, and the same StartMove passes because it is not
    // called from init.
    data.execs = {
        Group("init",
              {Cmd("CallElement", {"dial", "StartMove"}), Cmd("SetEnable", {"lamp", "true"}),
               Cmd("SetEnable", {"lamp", "false"}), Cmd("CallPuzzler", {"jig", "AddPiece", "2"})}),
        Group("found", {Cmd("CallPuzzler", {"jig", "AddPiece", "3"}),
                        Cmd("CallPuzzler", {"jig", "AddPiece", "two"}),
                        Cmd("CallPuzzler", {"jig", "AddPiece", "{{i}}"}),
                        Cmd("CallPuzzler", {"jig", "AddPiece"}),
                        Cmd("CallElement", {"dial", "StartMove"})})};
    Strings out;
    for (const auto& issue : LintScript(data, &*level))
        out.push_back(issue.ToString() + (issue.warning ? " (warning)" : ""));
    // Ends the existingPieces lines only; the AddPiece lines do without it.
    const std::string piece = "; it is skipped at start and the picture can never be finished";
    // Three pieces count, as P3 sits under the inactive Box, so 3 is out of range both as an
    // AddPiece argument and in existingPieces. In [0, 3, 1, 0, -1] the entries at 1 and 4 name no
    // piece and the one at 3 repeats piece 0, while the first 0 and the 1 pass.
    EXPECT_EQ(out,
              (Strings{"exec group 0 \"init\", executor 0, command 0: CallElement \"dial\" from "
                       "init reaches a component authored disabled, which has not started; its "
                       "start comes when it is enabled and may undo the call (enable it first) "
                       "(warning)",
                       "exec group 1 \"found\", executor 0, command 0: CallPuzzler \"jig\" "
                       "AddPiece 3 is not a piece of the jigsaw (it has 3)",
                       "exec group 1 \"found\", executor 0, command 1: CallPuzzler \"jig\" "
                       "AddPiece index \"two\" is not a whole number",
                       "exec group 1 \"found\", executor 0, command 3: CallPuzzler \"jig\" "
                       "AddPiece names no piece index",
                       "/children/0/components/0/existingPieces/1: existing piece 3 is not a "
                       "piece of the jigsaw (it has 3)" +
                           piece,
                       "/children/0/components/0/existingPieces/3: existing piece 0 is listed "
                       "again" +
                           piece,
                       "/children/0/components/0/existingPieces/4: existing piece -1 is not a "
                       "piece of the jigsaw (it has 3)" +
                           piece}));
}

}  // namespace
}  // namespace ScriptTest
