// The tilt-driven components played headless: the device's acceleration set as --accel
// and replays set it, frames stepped, faces, sliders, triggers and groups read back.
#include <string>

#include "core/game.h"
#include "engine/animator.h"
#include "engine/device.h"
#include "engine/widgets.h"
#include "puzzles/special/special.h"
#include "support/template_level.h"

namespace ScriptTest {
namespace {

using Puzzle::Special::Clock;

// The change clip rolls the faces and shows the new hour on text1 when it ends.
const char* kClockAnim = R"({
  "states": [
    {"name": "Idle", "transitions": [{"to": "Roll", "trigger": "Change"},
                                     {"to": "Shown", "trigger": "Show"},
                                     {"to": "Continued", "trigger": "Continue"}]},
    {"name": "Roll", "clip": {"length": 0.2, "events": [{"time": 0.2, "method": "UpdateText"}]},
     "transitions": [{"to": "Idle"}]},
    {"name": "Shown", "transitions": [{"to": "Continued", "trigger": "Continue"}]},
    {"name": "Continued"}
  ]
})";

// The clock shares its object with the animator, whose clip events call the clock's methods. The
// two sliders sit outside the clock and are found by their names from the level's root.
std::string ClockLevel(int targetClock) {
    return R"({
  "name": "Level_12",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/TiltClock"}],
  "children": [
    {"name": "Clock",
     "components": [{"type": "Engine.Animator", "controller": "Test/ClockAnim"},
                    {"type": "Puzzle.Special.Clock", "puzzlerName": "clock", "targetClock": )" +
           std::to_string(targetClock) + R"(,
                     "text1": "Clock/Face1", "text2": "Clock/Face2",
                     "slider": "Progress", "clockSlider": "Dial"}],
     "children": [{"name": "Face1", "components": [{"type": "Engine.Text"}]},
                  {"name": "Face2", "components": [{"type": "Engine.Text"}]}]},
    {"name": "Progress", "components": [{"type": "Engine.Slider"}]},
    {"name": "Dial", "components": [{"type": "Engine.Slider"}]}
  ]
})";
}

class TiltTest : public TemplateLevel {
protected:
    void SetUp() override {
        TemplateLevel::SetUp();
        Engine::Device::SetAcceleration({0, -1, 0});
        // The controller must be known under this name before OpenClock loads the level that
        // refers to it.
        world.GetResources().AddText("Test/ClockAnim", kClockAnim);
    }
    void TearDown() override {
        // The upright value is put back even if a test ends early, since the device state outlives
        // the level.
        Engine::Device::SetAcceleration({0, -1, 0});
        TemplateLevel::TearDown();
    }
    Clock& OpenClock(int targetClock) {
        SceneData data;
        // Completion goes through the script: the clock runs the group "complete", and its command
        // marks the puzzle "clock" as completed. The log line counts the runs, and the player's
        // record shows the effect.
        data.execs = {Group("complete", {Cmd("Complete", {"clock"})})};
        TemplateLevel::Open(ClockLevel(targetClock), data, "Test/TiltClock", "Level_12.json");
        // The clock belongs to the opened level, so the reference must not be used after Close.
        return *root->FindChild("Clock")->GetComponent<Clock>();
    }
    // Steps frames until the clock has taken `step` steps (at most a minute of game time).
    void RunTo(Clock& clock, int step) {
        // The loop stops in the very frame in which the step is reached, so frame counts taken
        // around it are exact. At 60 frames a second, 3600 frames are one minute.
        for (int frame = 0; frame < 3600 && clock.Step() < step; ++frame)
            driver.StepFrames(1);
        // This fails when time runs out and also when the clock jumps past the wanted step.
        ASSERT_EQ(clock.Step(), step);
    }
    std::string Face(const char* name) {
        return root->FindChild(std::string("Clock/") + name)->GetComponent<Engine::Text>()->text;
    }
    float Slider(const char* name) {
        return root->FindChild(name)->GetComponent<Engine::Slider>()->Value();
    }
    Engine::Animator& Anim() { return Get<Engine::Animator>("Clock"); }
};

TEST_F(TiltTest, TiltingRollsTheHoursToTheTargetThenOnlyTheDialFills) {
    Clock& clock = OpenClock(5);
    EXPECT_EQ(Face("Face1"), "一");
    EXPECT_EQ(Face("Face2"), "二");

    Engine::Device::SetAcceleration({0, 0.3f, 0});  // at the threshold: no drive
    driver.Advance(10);
    EXPECT_EQ(clock.Step(), 0);

    // 1.3 g drives about 1 a frame: a step takes about 51 frames after the first sample.
    Engine::Device::SetAcceleration({0, 1.3f, 0});
    // The tilt is sampled only now and then, so half a second passes before counting starts;
    // otherwise the wait for the sample would add to the 51 frames.
    driver.Advance(0.5f);
    const long long sampled = world.FrameCount();
    RunTo(clock, 1);
    EXPECT_NEAR(static_cast<double>(world.FrameCount() - sampled), 51, 2);
    EXPECT_EQ(Face("Face2"), "二");
    // The roll lasts 0.2 s and its event at the end calls UpdateText, so 0.4 s is enough for the
    // new hour to appear.
    driver.Advance(0.4f);  // the roll ends and shows the hour
    EXPECT_EQ(Face("Face1"), "二");
    // Sliders fill in fractions, between the steps too.
    EXPECT_GT(Slider("Progress"), 0.2f);
    EXPECT_LT(Slider("Progress"), 0.4f);
    EXPECT_GT(Slider("Dial"), 1 / 11.0f);

    // The face starts at one, so four steps bring it to five, the target, but completion waits for
    // the fifth step.
    RunTo(clock, 4);
    driver.Advance(0.4f);
    EXPECT_EQ(Face("Face1"), "五");
    EXPECT_EQ(Count(Ran("complete")), 0);
    RunTo(clock, 5);
    // The fifth step takes the "Show" transition and not another roll, so UpdateText is not called
    // and the face stays at five.
    EXPECT_EQ(Anim().CurrentStateName(), "Shown");
    EXPECT_EQ(Count(Ran("complete")), 1);
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("clock"));
    EXPECT_EQ(Face("Face1"), "五");

    Engine::Device::SetAcceleration({0, 4.3f, 0});  // a step every other frame
    RunTo(clock, 11);
    // Progress is measured against the target of 5 and stays full however many steps follow, while
    // the dial goes on filling.
    EXPECT_EQ(Slider("Progress"), 1.0f);
    EXPECT_LT(Slider("Dial"), 1.0f + 1e-6f);
    RunTo(clock, 14);
    // Two steps past the twelfth, the dial is held at exactly 1.
    EXPECT_EQ(Slider("Dial"), 1.0f);
    EXPECT_EQ(Face("Face1"), "五") << "later steps change no face";
    clock.CallMethod("UpdateText");  // a late roll past the twelfth step shows nought
    EXPECT_EQ(Face("Face1"), "零");
    EXPECT_EQ(Count(Ran("complete")), 1);
    // Step 12 without the level marked as started: no "Continue", no effect.
    EXPECT_EQ(Anim().CurrentStateName(), "Shown");
    EXPECT_TRUE(ui->calls.empty());
}

TEST_F(TiltTest, TheTwelfthStepContinuesOnlyInAStartedLevelAndTheTargetComesFirst) {
    struct Case {
        int target;
        bool started;
        const char* state;  // after step 12
        int completes;
        int effects;
    };
    // With target 13 the twelfth step is an ordinary one, and only the started flag decides
    // whether it continues. With target 12 both meet on one step: the target wins, so the puzzle
    // completes without the effect even in a started level.
    const Case cases[] = {
        {13, true, "Continued", 0, 1}, {13, false, "Idle", 0, 0}, {12, true, "Shown", 1, 0}};
    for (const Case& c : cases) {
        // The completion and the started flag of the last case are wiped here, so the flag must be
        // set after this and before the level opens.
        Puzzle::Player::Reset();
        if (c.started) Puzzle::Player::CompletePuzzle("Level_12_Started");
        ui->calls.clear();
        log.Clear();
        Clock& clock = OpenClock(c.target);
        // A step takes about 51 frames and a roll 12, so the animator is back in "Idle" before the
        // next trigger.
        Engine::Device::SetAcceleration({0, 1.3f, 0});  // slow enough for every roll to end
        RunTo(clock, 12);
        EXPECT_EQ(Anim().CurrentStateName(), c.state) << c.target << c.started;
        EXPECT_EQ(Count(Ran("complete")), c.completes) << c.target << c.started;
        EXPECT_EQ(static_cast<int>(ui->calls.size()), c.effects) << c.target << c.started;
        // The level is closed before the next pass, as the loop opens a new one under the same
        // name.
        Close();
    }
}

TEST_F(TiltTest, ClockWithoutATargetStaysStillWithOneLine) {
    Clock& clock = OpenClock(0);
    Engine::Device::SetAcceleration({0, 4.3f, 0});
    // At this tilt a working clock takes a step every other frame, so three seconds would show any
    // movement.
    driver.Advance(3);
    EXPECT_EQ(clock.Step(), 0);
    EXPECT_EQ(Count("Clock \"clock\": targetClock 0 is not above 0; the clock stays still."), 1);
    EXPECT_EQ(Count(Ran("complete")), 0);
    EXPECT_EQ(Slider("Progress"), 0.0f);
}

TEST_F(TiltTest, AcceleratorSpeedsUpItsAnimationTwiceASecond) {
    world.GetResources().AddText("Test/Weight", R"({
      "parameters": {"Speed": 0},
      "states": [{"name": "Wt_Anim", "clip": {"length": 1, "loop": true}}, {"name": "Rest"}]
    })");
    ASSERT_NE(Open(R"({
      "name": "Level_7",
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Level_7"}],
      "children": [{"name": "Weight", "components": [
        {"type": "Engine.Animator", "controller": "Test/Weight"},
        {"type": "Puzzle.Special.Accelerator", "elementName": "weight"}]}]
    })",
                   SceneData{}, "Test/Level_7", "Level_7.json"),
              nullptr);
    Engine::Animator& anim = Get<Engine::Animator>("Weight");

    Engine::Device::SetAcceleration({0, 0.8f, 0});
    // Samples come half a second apart, so 0.4 s is still before the first one and the further 0.2
    // s passes it.
    driver.Advance(0.4f);
    EXPECT_EQ(anim.GetFloat("Speed"), 0.0f) << "not sampled yet";
    driver.Advance(0.2f);
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.8f);
    // The animator parameter takes the raw tilt of 0.8, while the playback speed is a separate
    // value worked out from it.
    EXPECT_FLOAT_EQ(anim.speed, 3.0f);

    anim.Play("Rest");  // another state plays at normal speed
    driver.Advance(0.5f);
    // The parameter keeps its value in "Rest"; only the playback speed depends on which state is
    // playing.
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.8f);
    EXPECT_EQ(anim.speed, 1.0f);

    anim.Play("Wt_Anim");
    Engine::Device::SetAcceleration({0, -1, 0});  // tilted away: no drive
    // Half a second is long enough for one new sample, which clears the parameter and brings the
    // speed back to 1 though "Wt_Anim" is playing.
    driver.Advance(0.5f);
    EXPECT_EQ(anim.GetFloat("Speed"), 0.0f);
    EXPECT_EQ(anim.speed, 1.0f);
}

}  // namespace
}  // namespace ScriptTest
