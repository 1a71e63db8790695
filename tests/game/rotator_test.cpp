/*
 * Checks that a Rotator turns its object by a fixed share of a full turn in each frame, whatever
 * time the frame took. Each test builds a level, adds an object with the component, sets the speed
 * and then calls Start, which already runs one frame. That frame has to be counted in the expected
 * angles. Angles are negative because the turn is clockwise, and scripts reach the component by
 * its element name.
 */
#include "elements/rotator.h"

#include <gtest/gtest.h>

#include "support/element_test_level.h"

namespace {

using ElementTest::TestLevel;
using Puzzle::Elements::Rotator;

TEST(RotatorTest, TurnsClockwisePerFrameUntilStoppedByScript) {
    TestLevel level{{"stop", {{"CallElement", "fan", "StopRotate"}}},
                    {"go", {{"CallElement", "fan", "StartRotate"}}},
                    {"other", {{"CallElement", "fan", "Spin"}}}};
    Engine::SceneObject& fan = level.Add("fan", {500, 500}, {100, 100});
    auto& rotator = fan.AddComponent<Rotator>();
    rotator.elementName = "fan";
    rotator.speed = 0.01f;
    level.Start();  // starts spinning, and turns in this first frame

    EXPECT_TRUE(rotator.IsRotating());
    // The speed is in turns per frame: 0.01 * 360 = 3.6 degrees. Nine more frames make ten, hence
    // -36.
    EXPECT_NEAR(fan.Rect().LocalRotation(), -3.6f, 1e-4f);
    level.driver.StepFrames(9);
    EXPECT_NEAR(fan.Rect().LocalRotation(), -36.0f, 1e-3f);

    level.scene->Run("stop");
    const float frozen = fan.Rect().LocalRotation();
    level.driver.StepFrames(10);
    // Exact equality is meant here, since a stopped rotator must not touch the angle at all.
    EXPECT_EQ(fan.Rect().LocalRotation(), frozen);

    level.scene->Run("other");  // unknown commands change nothing
    EXPECT_FALSE(rotator.IsRotating());
    level.scene->Run("go");
    level.driver.StepFrames(1);
    EXPECT_NEAR(fan.Rect().LocalRotation(), frozen - 3.6f, 1e-3f);
}

TEST(RotatorTest, StepDoesNotDependOnFrameTimeAndDisabledStandsStill) {
    TestLevel level{};
    Engine::SceneObject& fan = level.Add("fan", {500, 500}, {100, 100});
    auto& rotator = fan.AddComponent<Rotator>();
    rotator.speed = 0.25f;
    level.Start();
    // A quarter turn came from Start and another from this step: 2 * 90 = 180.
    level.world.Step(0.5f);  // a long frame turns no further
    EXPECT_NEAR(fan.Rect().LocalRotation(), -180.0f, 1e-3f);

    rotator.SetEnable(false);
    level.driver.StepFrames(5);
    EXPECT_NEAR(fan.Rect().LocalRotation(), -180.0f, 1e-3f);
}

TEST(RotatorTest, EndlessSpinKeepsItsAngleWithinOneTurn) {
    TestLevel level{};
    Engine::SceneObject& fan = level.Add("fan", {500, 500}, {100, 100});
    fan.AddComponent<Rotator>().speed = 0.3f;  // 108 degrees a frame
    level.Start();
    level.driver.StepFrames(9);  // ten frames in all: 1080 degrees, three whole turns
    EXPECT_NEAR(fan.Rect().LocalRotation(), 0.0f, 1e-3f);
    // The eleventh frame starts again from zero, giving -108 and not -1188.
    level.driver.StepFrames(1);
    EXPECT_NEAR(fan.Rect().LocalRotation(), -108.0f, 1e-3f);
    level.driver.StepFrames(1000);
    // The angle stays above -360 and at most 0 however long the spin lasts.
    EXPECT_GT(fan.Rect().LocalRotation(), -360.0f);
    EXPECT_LE(fan.Rect().LocalRotation(), 0.0f);
}

}  // namespace
