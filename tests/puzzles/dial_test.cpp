// The dial puzzles played headless: a clock set by dragging its knob round, a safe of tapped
// dials checked by the script; hands, variables and groups read back.
#include <cmath>
#include <string>
#include <vector>

#include "elements/stepper.h"
#include "puzzles/dial.h"
#include "support/template_level.h"

namespace ScriptTest {
namespace {

using Engine::HeadlessDriver;
using Engine::Vec2;
using Puzzle::Puzzles::Clock;

std::string ClockLevel(const std::string& answer, bool hands = true) {
    return R"({
  "name": "Level_8",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Dial"}],
  "children": [
    {"name": "Dial", "rect": {"anchoredPosition": [0, 400], "sizeDelta": [400, 400]},
     "components": [{"type": "Puzzle.Puzzles.Clock", "puzzlerName": "dial", "answer": )" +
           answer + R"(, "correctAction": "right", "wrongAction": "wrong")" +
           (hands ? R"(, "hourHand": "Dial/Hour", "minuteHand": "Dial/Minute")" : "") + R"(}],
     "children": [
       {"name": "Hour", "rect": {"sizeDelta": [20, 120]}},
       {"name": "Minute", "rect": {"sizeDelta": [10, 180]},
        "components": [{"type": "Puzzle.Elements.CircleStepper", "step": 12, "direction": "Nearby",
                        "speed": 0.05}]}]},
    {"name": "Knob", "rect": {"anchoredPosition": [0, -300], "sizeDelta": [400, 400]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Knob", "puzzleName": "dial", "rotateFactor": 1}]}
  ]
})";
}

SceneData DialScript() {
    SceneData data;
    for (const char* name : {"right", "wrong", "dial0", "dial1", "safe0", "safe1", "safe2"})
        data.execs.push_back(Group(name, std::vector<Command>{}));
    data.execs.push_back(Group("check", {Cmd("CallPuzzler", {"safe", "Check"})}));
    return data;
}

// The point at a clockwise angle from straight above the centre.
Vec2 Around(Vec2 centre, float degrees, float radius) {
    const float a = degrees * 3.1415927f / 180.0f;
    return centre + Vec2{std::sin(a) * radius, std::cos(a) * radius};
}

class DialTest : public TemplateLevel {
protected:
    Clock& OpenClock(const std::string& answer, bool hands = true) {
        Open(ClockLevel(answer, hands), DialScript(), "Test/Dial", "Level_8.json");
        log.Clear();
        return Get<Clock>("Dial");
    }
    // Drags the knob round by `degrees` (clockwise positive) and lets go; the first move
    // only takes hold.
    void Turn(float degrees) {
        const Vec2 centre = HeadlessDriver::CenterOf(*root->FindChild("Knob"));
        float at = 0;
        driver.Down(Around(centre, at, 150));
        at += 10;
        driver.Move(Around(centre, at, 150));
        const float end = at + degrees;
        while (std::fabs(end - at) > 1e-3f) {
            at += std::clamp(end - at, -10.0f, 10.0f);
            driver.Move(Around(centre, at, 150));
        }
        driver.Up(Around(centre, at, 150));
        driver.Advance(0.5f);  // the minute hand settles on its mark
    }
    float Hand(const char* name) {
        return root->FindChild(std::string("Dial/") + name)->Rect().LocalRotation();
    }
    Strings Groups() const {
        Strings out;
        for (const std::string& line : log.Lines()) {
            if (line.rfind("Run action [", 0) == 0)
                out.push_back(line.substr(12, line.size() - 13));
        }
        return out;
    }
};

TEST_F(DialTest, KnobSetsTheHandsAndReleasesEnterTheLastGroupThatStartsThere) {
    Clock& clock = OpenClock(R"([{"data": [12, 24]}, {"data": [12, 36]}])");
    Turn(365);  // 1:00 and five degrees: rounds to 1:00
    EXPECT_EQ(clock.Time(), 360.0f);
    EXPECT_EQ(Groups(), (Strings{"right"}));
    EXPECT_EQ(Var("dial"), "0");
    Turn(350);  // 2:00 starts no group, and group 1 wants 3:00
    EXPECT_EQ(clock.Position(), 24);
    EXPECT_EQ(Groups(), (Strings{"right", "wrong"}));

    Turn(-360);  // 1:00 again
    Turn(720);   // 3:00
    EXPECT_EQ(clock.Position(), 36);
    EXPECT_EQ(Groups(), (Strings{"right", "wrong", "right", "right", "dial1"}));
    EXPECT_EQ(Var("dial"), "1");
    EXPECT_NEAR(Hand("Hour"), 270, 1e-3f);  // a quarter of the way round
    EXPECT_NEAR(std::fmod(Hand("Minute") + 1, 360.0f), 1, 1e-3f);

    // Finished: with cursor 0 a time that begins no group is neither right nor wrong.
    log.Clear();
    Turn(-30);
    EXPECT_TRUE(Groups().empty());
}

TEST_F(DialTest, TimeWrapsRoundTheDialAndRoundsToFiveMinutes) {
    struct Case {
        std::vector<float> turns;  // knob angles passed, then a release
        float before;              // time before the release
        int position;              // after it
    };
    const Case cases[] = {
        {{44}, 44, 1},
        {{45}, 45, 2},
        {{180, -360}, 4140, 138},  // back past twelve from 0:30 to 11:30
        {{4310}, 4310, 0},         // rounds up to twelve o'clock, which reads as 0
        {{2 * 4320 + 90}, 90, 3},  // more than a turn at once
        {{-3 * 4320 - 60}, 4260, 142},
    };
    for (const Case& c : cases) {
        Clock& clock = OpenClock(R"([{"data": [0, 12]}])");
        for (float turn : c.turns)
            clock.CallMethod("Rotate", turn);
        EXPECT_NEAR(clock.Time(), c.before, 1e-2f) << c.turns.front();
        clock.CallMethod("OnEndRotate");
        EXPECT_EQ(clock.Position(), c.position) << c.turns.front();
        EXPECT_EQ(Groups(), c.position == 0 ? Strings{"right"} : Strings{}) << c.turns.front();
        Close();
    }
}

TEST_F(DialTest, TwelveFromElevenFiftyFiveCountsAsTheStartOfADay) {
    Clock& clock = OpenClock(R"([{"data": [0, 12]}])");
    Turn(-60);  // 11:50 (six degrees a minute)
    EXPECT_EQ(clock.Position(), 142);
    Turn(48);  // 11:58 rounds up to 12:00
    EXPECT_EQ(clock.Position(), 0);
    EXPECT_NEAR(Hand("Hour"), 360, 1e-3f);
    Turn(360);
    EXPECT_EQ(Groups(), (Strings{"right", "right", "dial0"}));
}

TEST_F(DialTest, EmptyGroupsAndMissingHandsAreSkipped) {
    Clock& clock = OpenClock(R"([{"data": []}, {"data": [3]}])", false);
    Turn(90);
    EXPECT_EQ(clock.Position(), 3);
    EXPECT_EQ(Groups(), (Strings{"right", "dial1"}));
}

// Three dials of 10 steps; a tap moves a dial one step on.
std::string SafeLevel(const std::string& answer, const std::string& steppers) {
    std::string dials;
    for (int i = 0; i < 3; ++i) {
        if (i) dials += ",";
        dials += R"({"name": "D)" + std::to_string(i) + R"(", "rect": {"anchoredPosition": [)" +
                 std::to_string(-300 + 300 * i) +
                 R"(, 0], "sizeDelta": [200, 200]}, "components": [{"type": "Engine.Image"},
          {"type": "Puzzle.Elements.CircleStepper", "step": 10, "loop": true, "speed": 1}]})";
    }
    return R"({
  "name": "Level_10",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Dial"}],
  "children": [)" +
           dials + R"(,
    {"name": "Safe", "components": [{"type": "Puzzle.Puzzles.SafeBox", "puzzlerName": "safe",
      "answer": )" +
           answer + R"(, "steppers": )" + steppers + R"(}]}
  ]
})";
}

TEST_F(DialTest, SafeRunsTheGroupOfTheFirstCombinationTheDialsShow) {
    struct Case {
        const char* answer;
        const char* steppers;
        const char* opened;  // "" when no combination may match
    };
    const Case cases[] = {
        {R"([{"data": [1, 2]}, {"data": [1, 2, 3]}])", R"(["D0", "D1", "D2"])", "safe0"},
        {R"([{"data": [1, 3]}, {"data": [1, 2, 3]}])", R"(["D0", "D1", "D2"])", "safe1"},
        {R"([{"data": []}, {"data": [1, 2, 3, 0]}])", R"(["D0", "D1", "D2"])", ""},
        {R"([{"data": [1, 2]}])", R"(["D0", null, "D2"])", ""},
    };
    for (const Case& c : cases) {
        Open(SafeLevel(c.answer, c.steppers), DialScript(), "Test/Dial", "Level_10.json");
        for (int dial = 0; dial < 3; ++dial) {
            for (int tap = 0; tap <= dial; ++tap) {
                driver.Tap(HeadlessDriver::CenterOf(*root->FindChild("D" + std::to_string(dial))));
                driver.StepFrames(2);
            }
        }
        ASSERT_EQ(Get<Puzzle::Elements::Stepper>("D2").Step(), 3) << c.answer;
        log.Clear();
        scene->Run("check");
        const Strings groups = Groups();
        if (*c.opened) {
            EXPECT_EQ(groups, (Strings{c.opened, "check"})) << c.answer;
            EXPECT_EQ(Var("safe"), std::string(1, c.opened[4])) << c.answer;
        } else {
            EXPECT_EQ(groups, (Strings{"check"})) << c.answer << c.steppers;
            EXPECT_EQ(Var("safe"), "");
        }
        Close();
    }
}

}  // namespace
}  // namespace ScriptTest
