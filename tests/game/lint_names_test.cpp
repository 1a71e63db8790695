// The lint against a template of steppers, grids and a knob: the variables they write, the
// groups they run and the puzzlers they name.
#include <gtest/gtest.h>

#include "authoring/script_lint.h"
#include "core/game.h"
#include "game/register_types.h"
#include "support/lint_read.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using Puzzle::Core::LintIssue;
using Puzzle::Core::LintScript;

// Lock writes the variable "lock", Pad writes "pad" and Grid writes "grid", so reads of those
// names are quiet. The plain Puzzler "pipes" may write any name that begins with its own, which
// lets "pipesValue" through. Knob names a puzzler the template lacks, and Knob2 names Grid's and
// so gets no note. The expected lines quote positions in "children", so new objects belong at the
// end.
const char* kTemplate = R"({
  "name": "Level_9",
  "components": [{"type": "Puzzle.Core.Scene"}],
  "children": [
    {"name": "Lock", "components": [{"type": "Puzzle.Elements.CircleStepper", "elementName": "lock", "step": 4}]},
    {"name": "Grid", "components": [{"type": "Puzzle.Puzzles.GridLooper", "puzzlerName": "grid",
                                     "width": 3, "playAction": "play", "wrongAction": "wrong"}]},
    {"name": "Pad", "components": [{"type": "Puzzle.Puzzles.PuzzleClicker", "puzzlerName": "pad"}]},
    {"name": "Other", "components": [{"type": "Puzzle.Core.Puzzler", "puzzlerName": "pipes"}]},
    {"name": "Knob", "components": [{"type": "Puzzle.Elements.Knob", "puzzleName": "clokc", "rotateFactor": 1}]},
    {"name": "Knob2", "components": [{"type": "Puzzle.Elements.Knob", "puzzleName": "grid", "rotateFactor": 1}]}
  ]
})";

TEST(LintNamesTest, VariablesWrittenByElementsAndPuzzlersCountAndNamedPuzzlersAreFound) {
    Puzzle::RegisterGameTypes();
    std::string error;
    const auto level = LintRead::ReadTemplate(kTemplate, "Level_9.json", &error);
    ASSERT_TRUE(level) << error;
    SceneData data;
    // Of the three variables read, the template writes "lock" and "pad"; "gridDir" is reported
    // because a looper accounts for exactly "grid", not for longer names.
    data.conditions = {
        Conditions("open", {Is("GetData", {"lock", "3"}), Is("GetData", {"pad", "1"}),
                            Is("GetData", {"gridDir", "1"})})};
    // "at" is set by the first command and read by the second, so it counts as written.
    // {{missing}} stands twice in one argument yet gives one note. UploadGlobal takes a bare
    // variable name without braces, and "lokc" is still checked as a read.
    data.execs = {Group("play", {Cmd("SetData", {"at", "{{grid}}"}),
                                 Cmd("SetData", {"seen", "{{pipesValue}}{{i}}{{at}}"}),
                                 Cmd("SetData", {"x", "{{missing}}{{missing}}"})}),
                  Group("lock3", {When("open", {Cmd("UploadGlobal", {"g", "lokc"})})})};

    std::vector<std::string> lines;
    // Of the five expected lines only the one for the looper's group "wrong" contains "is not
    // defined", so it is the only fault and the other four must be warnings.
    for (const LintIssue& issue : LintScript(data, &*level)) {
        lines.push_back(issue.ToString());
        // Notes only: a misnamed variable or puzzler leaves a playable level.
        EXPECT_EQ(issue.warning, issue.message.find("is not defined") == std::string::npos)
            << issue.ToString();
    }
    // The looper's wrong group is a group field like any other; a grid writes its own name
    // only, an undeclared puzzler anything that begins with its name.
    EXPECT_EQ(lines,
              (Strings{"condition group 0 \"open\", condition 2: reads variable \"gridDir\", which "
                       "neither the script nor an element or puzzler writes",
                       "exec group 0 \"play\", executor 0, command 2: reads variable \"missing\", "
                       "which neither the script nor an element or puzzler writes",
                       "exec group 1 \"lock3\", executor 0, command 0: reads variable \"lokc\", "
                       "which neither the script nor an element or puzzler writes (did you mean "
                       "\"lock\"?)",
                       "/children/1/components/0/wrongAction: group \"wrong\" is not defined in "
                       "the script",
                       "/children/4/components/0/puzzleName: puzzler \"clokc\" is not in the "
                       "template"}))
        << ::testing::PrintToString(lines);

    // Without the template nothing is known of what elements write: no variable notes.
    for (const LintIssue& issue : LintScript(data, nullptr))
        EXPECT_EQ(issue.message.find("reads variable"), std::string::npos) << issue.ToString();
}

// Each case is built into a small template as the first component of the first child, which is why
// the expected paths all begin with /children/0/components/0.
TEST(LintNamesTest, FieldsThatLeaveAStepperKnobTokenOrPathStuckAreFaults) {
    Puzzle::RegisterGameTypes();
    struct Case {
        const char* component;
        // Compared in full, but only with the first fault, so a component may have further faults
        // that go unchecked.
        const char* finding;  // empty: none
    };
    // A field that is written down is reported at its own path, as with "step": 0. A field left
    // out has no path, so the finding points at the component's "type" instead, as with the
    // SliderStepper.
    const std::vector<Case> cases{
        {R"({"type": "Puzzle.Elements.CircleStepper", "step": 4})", ""},
        {R"({"type": "Puzzle.Elements.LineStepper", "step": 0})",
         "/children/0/components/0/step: step is below 1; the stepper stays still"},
        {R"({"type": "Puzzle.Elements.SliderStepper"})",
         "/children/0/components/0/type: step is below 1; the stepper stays still"},
        {R"({"type": "Puzzle.Elements.Knob"})", ""},  // no puzzle to turn: nothing to say
        {R"({"type": "Puzzle.Elements.Knob", "puzzleName": "p"})",
         "/children/0/components/0/type: rotateFactor is 0; the knob turns its puzzle by "
         "nothing"},
        {R"({"type": "Puzzle.Elements.StepperMover", "position": -1})",
         "/children/0/components/0/position: position is below 0; the token stands on no cell"},
        {R"({"type": "Puzzle.Puzzles.GridLooper", "puzzlerName": "p", "width": 0, "start": -2})",
         "/children/0/components/0/width: width is below 1; no cell has a neighbour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The root carries a clicker named "p", so the knob case that names "p" has a puzzler to
        // turn and its zero rotateFactor is what gets reported.
        const std::string json =
            std::string(R"({"name": "L", "components": [{"type": "Puzzle.Core.Scene"},
              {"type": "Puzzle.Puzzles.PuzzleClicker", "puzzlerName": "p"}],
              "children": [{"name": "X", "components": [)") +
            c.component + "]}]}";
        std::string error;
        const auto level = LintRead::ReadTemplate(json, "L.json", &error);
        ASSERT_TRUE(level) << error;
        std::vector<std::string> faults;
        // The script is empty, so the findings come from the template; warnings are dropped
        // because the table lists faults only.
        for (const LintIssue& issue : LintScript(SceneData{}, &*level)) {
            if (!issue.warning) faults.push_back(issue.ToString());
        }
        // Tests the first character, so an empty string means no fault is expected. The ASSERT
        // must come before front(), which is undefined on an empty vector.
        if (*c.finding) {
            ASSERT_FALSE(faults.empty());
            EXPECT_EQ(faults.front(), c.finding);
        } else {
            EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        }
    }
}

}  // namespace
}  // namespace ScriptTest
