// Numbers an author or a script can give that arithmetic cannot take as they stand: counts
// and values at the top of the int range, places and waits that are no numbers, and forms
// that round a glide's step away. Each is played headless and must end in a playable state.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "elements/stepper.h"
#include "engine/widgets.h"
#include "support/template_level.h"

namespace ScriptTest {
namespace {

using Puzzle::Elements::Stepper;

// The step count is spliced in without quotes, so it has to be the text of a JSON number. The grid
// is given no pictures, so no picture count bounds its cell's value.
std::string Level(const std::string& reelStep) {
    return R"({
  "name": "Level_5",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Extreme"}],
  "children": [
    {"name": "Reel", "rect": {"anchoredPosition": [-200, 0], "sizeDelta": [100, 1100]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.LineStepper", "elementName": "reel", "step": )" +
           reelStep + R"(, "loop": true, "speed": 0.02}]},
    {"name": "Slide", "rect": {"anchoredPosition": [200, 800], "sizeDelta": [300, 40]},
     "components": [{"type": "Engine.Image"}, {"type": "Engine.Slider", "wholeNumbers": true},
                    {"type": "Puzzle.Elements.SliderStepper", "elementName": "slide", "step": 4,
                     "speed": 0.05}]},
    {"name": "Grid", "rect": {"anchoredPosition": [300, -500], "sizeDelta": [100, 100]},
     "components": [{"type": "Puzzle.Puzzles.PuzzleGrid", "puzzlerName": "grid", "width": 1,
                     "height": 1, "clickAction": "tapped"}],
     "children": [{"name": "G0", "rect": {"sizeDelta": [100, 100]},
                   "components": [{"type": "Engine.Image"},
                                  {"type": "Puzzle.Elements.Cell", "value": 2147483647}]}]},
    {"name": "Box", "rect": {"anchoredPosition": [-300, -700], "sizeDelta": [80, 80]},
     "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Mover"}]},
    {"name": "Spot", "rect": {"anchoredPosition": [300, -700]}}
  ]
})";
}

class ExtremeValuesTest : public TemplateLevel {
protected:
    // The "tapped" group is added after the caller's groups, so the grid's click action has a
    // group to run in each level. A failed ASSERT here returns from Play alone; the calling test
    // carries on.
    void Play(const std::string& reelStep, std::vector<ExecGroup> groups = {}) {
        SceneData data;
        data.execs = std::move(groups);
        data.execs.push_back(Group("tapped", std::vector<Command>{}));
        ASSERT_NE(Open(Level(reelStep), data, "Test/Extreme", "Level_5.json"), nullptr);
    }
    // FilterArg hands back a token it cannot fill unchanged, and that is read here as unset: with
    // no variable a, "{{a}}" comes back as it went in and the result is empty.
    std::string Var(const std::string& key) {
        const std::string token = "{{" + key + "}}";
        const std::string value = scene->FilterArg(token);
        return value == token ? std::string() : value;
    }
    // Whole lines are compared, so one differing character counts as none. The two iterators must
    // belong to one container, which needs Lines() to return a reference and not a fresh copy.
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.Lines().begin(), log.Lines().end(), line));
    }
};

TEST_F(ExtremeValuesTest, AReelOfTheLargestStepCountIsHeldToOneItCanTell) {
    Play("2147483647");
    EXPECT_EQ(Count("Stepper [reel]: step 2147483647 is more than 65536; it counts 65536 steps."),
              1);
    // One step from rest must still register as step 1, although it is only 1/65536 of the cycle.
    scene->CallElement("reel", {"StartMove"});
    driver.StepFrames(5);
    EXPECT_EQ(Var("reel"), "1");
    EXPECT_FALSE(Get<Stepper>("Reel").IsMoving());
}

TEST_F(ExtremeValuesTest, ASetValuePastTheCycleGoesRoundItAndTheNextStepEnds) {
    Play("10");
    Stepper& reel = Get<Stepper>("Reel");
    // Values are taken modulo the 10 steps: 2147483647 leaves 7, shown as 0.7, and the next step
    // is 8; -2147483648 leaves -8, which is 2 going round, then 3; -3 becomes 7. Exactly 10 stays
    // a full cycle, 1.0 and not 0, and steps on to 1.
    for (const auto& [value, shown, next] :
         {std::tuple{"2147483647", 0.7f, "8"}, std::tuple{"-2147483648", 0.2f, "3"},
          std::tuple{"-3", 0.7f, "8"}, std::tuple{"10", 1.0f, "1"}}) {
        // SetValue is given no number of its own: it takes the one stored under the reel's
        // variable, so SetData has to come first.
        scene->SetData("reel", value);
        scene->CallElement("reel", {"SetValue"});
        EXPECT_NEAR(reel.GetValue(), shown, 1e-4f) << value;
        scene->CallElement("reel", {"StartMove"});
        // Unreduced, 2147483647 steps would be about 214748365 cycles, where neighbouring floats
        // lie 16 apart and adding a step of 0.1 changes nothing.
        driver.StepFrames(60);
        EXPECT_FALSE(reel.IsMoving()) << value;
        EXPECT_EQ(Var("reel"), next) << value;
    }
}

TEST_F(ExtremeValuesTest, AGridCellAtTheTopOfTheIntRangeStartsOverAtZero) {
    Play("10");
    // Adding one to 2147483647 would overflow a signed int, which is undefined behaviour, so the
    // count has to turn back before the addition.
    driver.Tap(Engine::HeadlessDriver::CenterOf(*root->FindChild("Grid/G0")));
    EXPECT_EQ(Var("grid"), "0");
}

TEST_F(ExtremeValuesTest, AWholeNumberSliderEndsItsGlideInsteadOfHoldingItForEver) {
    Play("10");
    Stepper& slide = Get<Stepper>("Slide");
    scene->CallElement("slide", {"StartMove"});
    driver.StepFrames(3);
    EXPECT_FALSE(slide.IsMoving());
    EXPECT_EQ(Var("slide"), "1");
    // The script has no group slide1, so arriving may show up as the "not found" line instead. The
    // sum accepts either, but only one in total: the step must be reported once.
    EXPECT_EQ(Count(Ran("slide1")) + Count("Action [slide1] not found."), 1);
}

TEST_F(ExtremeValuesTest, WaitsNoLevelCanMeanAreSkippedWithOneLineEach) {
    // The third argument of Cmd is the wait, the fourth the number of runs and the fifth the wait
    // between runs. Command d therefore runs once at once and has two later runs.
    Play("10", {Group("init", {Cmd("SetData", {"a", "ran"}, std::numeric_limits<float>::infinity()),
                               Cmd("SetData", {"b", "ran"}, std::nanf("")),
                               Cmd("SetData", {"c", "ran"}, 1e30f),
                               Cmd("SetData", {"d", "ran"}, 0, 3, 1e30f),
                               Cmd("MoveObject", {"Box", "Spot", "1e30"}),
                               Cmd("MoveObject", {"Box", "Spot", "0.5"})})});
    driver.StepFrames(60);
    EXPECT_EQ(Var("a"), "");
    EXPECT_EQ(Var("b"), "");
    EXPECT_EQ(Var("c"), "");
    EXPECT_EQ(Var("d"), "ran") << "the run at once is kept, the later ones are skipped";
    int skipped = 0;
    for (const std::string& line : log.Lines())
        skipped += line.find("is not a wait a level can mean; the command is skipped.") !=
                   std::string::npos;
    // One line each for a, b and c, and two for the later runs of d. MoveObject words its
    // complaint differently and is counted below.
    EXPECT_EQ(skipped, 5);
    // Executors and commands are numbered from 0, arguments from 1: command 4 is the fifth in the
    // group, and its argument 3 is "1e30".
    EXPECT_EQ(Count("Level_5: group \"init\", executor 0, command 4: MoveObject: argument 3 "
                    "(seconds) is not a number of seconds up to a day: \"1e30\"; the command is "
                    "skipped."),
              1);
    // The second MoveObject still carries Box to Spot, so a skipped command does not end its
    // group.
    EXPECT_EQ(root->FindChild("Box")->Rect().WorldPosition(),
              root->FindChild("Spot")->Rect().WorldPosition());
}

TEST_F(ExtremeValuesTest, RangesBeyondAFramesWorkStopTheRunWithOneLine) {
    // "huge" is too large by itself. "outer" and "inner" are modest ranges of 1000 that multiply
    // to a million SetData runs, so the limit has to span nested groups and not just one command.
    Play("10", {Group("init", std::vector<Command>{}),
                Group("huge", {Cmd("SetData", {"n", "{{i}}"}, 0, 2147483647)}),
                Group("outer", {Cmd("RunAction", {"inner"}, 0, 1000)}),
                Group("inner", {Cmd("SetData", {"m", "{{i}}"}, 0, 1000)}),
                Group("after", {Cmd("SetData", {"after", "yes"})})});
    for (const char* group : {"huge", "outer"}) {
        log.Clear();
        scene->Run(group);
        int stopped = 0;
        for (const std::string& line : log.Lines())
            stopped += line.find(
                           "commands run at once (a range too large, or groups running each "
                           "other); the run stops here.") != std::string::npos;
        EXPECT_EQ(stopped, 1) << group;
        EXPECT_EQ(Count(Ran(group)), 0) << group << ": a stopped run does not report itself";
    }
    // The index starts at 0, so a last value of 65535 means 65536 runs took effect before the
    // stop; what they wrote is kept.
    EXPECT_EQ(Var("n"), "65535");
    scene->Run("after");  // the next run is whole again
    EXPECT_EQ(Var("after"), "yes");
}

}  // namespace
}  // namespace ScriptTest
