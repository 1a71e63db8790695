/*
 * These tests run a Mover in a small level, advancing it by fixed frames and checking the object's
 * world position and how often its end group ran. MoverLevel builds and starts the level, then a
 * test sets the duration and destination and begins a move directly, by element name or through a
 * script action. A move that runs its course puts the object exactly on its destination, stops,
 * and runs the end group once. StopMove also lands on the destination but skips the group.
 */
#include "elements/mover.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/element_test_level.h"

namespace {

using ElementTest::Ran;
using ElementTest::TestLevel;
using Puzzle::Elements::Mover;
using Util::Easing;

// The step is a sixtieth of a second, so 30 frames are half of a one-second move.
constexpr float kStep = Engine::HeadlessDriver::FixedStep;

struct MoverLevel {
    // Must stay the first member: members are initialised in declaration order, and the references
    // below point at objects made through this level.
    TestLevel level;
    Engine::SceneObject& object;
    Engine::SceneObject& goal;
    Mover& mover;

    // The default "arrived" group has no actions; it exists so that running it can be counted.
    explicit MoverLevel(std::initializer_list<ElementTest::Group> groups = {{"arrived", {}}})
        : level(groups),
          object(level.Add("token", {100, 100}, {50, 50})),
          goal(level.Add("goal", {500, 300}, {50, 50})),
          mover(object.AddComponent<Mover>()) {
        // Set before the level starts. The name is what CallElement and the script actions use to
        // reach this mover.
        mover.elementName = "token";
        mover.endAction = "arrived";
        level.Start();
    }
    Engine::Vec3 Where() const { return object.Rect().WorldPosition(); }
};

TEST(MoverTest, EaseOutBackOvershootsThenStandsExactlyAtTheTarget) {
    MoverLevel m;
    m.mover.duration = 2;
    m.mover.easing = Easing::Ease::EaseOutBack;
    m.mover.target = &m.goal;
    m.mover.StartMove();

    float furthest = 0;
    int frames = 0;
    // The frame cap turns a move that never ends into a failed check instead of a hang.
    while (m.mover.IsMoving() && frames < 1000) {
        m.level.driver.StepFrames(1);
        furthest = std::max(furthest, m.Where().x);
        ++frames;
    }
    EXPECT_GT(furthest, 500.0f);
    EXPECT_NEAR(frames * kStep, 2.0f, 2 * kStep);
    EXPECT_EQ(m.Where(), (Engine::Vec3{500, 300, 0}));
    EXPECT_EQ(m.level.Count(Ran("arrived")), 1);

    // Further frames must neither shift the object nor run the end group again.
    m.level.driver.StepFrames(10);
    EXPECT_EQ(m.Where(), (Engine::Vec3{500, 300, 0}));
    EXPECT_EQ(m.level.Count(Ran("arrived")), 1);
}

TEST(MoverTest, LinearMoveIsHalfwayAtHalfTime) {
    MoverLevel m;
    m.mover.duration = 1;
    m.mover.SetTo({300, 500, 0});
    // Easing is left at its default, which is linear: halfway, x is 100 + 200 / 2 = 200 and y is
    // 100 + 400 / 2 = 300.
    m.mover.StartMove();
    m.level.driver.StepFrames(30);
    EXPECT_NEAR(m.Where().x, 200, 0.01f);
    EXPECT_NEAR(m.Where().y, 300, 0.01f);
}

TEST(MoverTest, StartMoveWhileMovingRestartsFromWhereItIs) {
    MoverLevel m;
    m.mover.duration = 1;
    m.mover.SetTo({700, 100, 0});
    m.mover.StartMove();
    m.level.driver.StepFrames(30);
    const float halfway = m.Where().x;
    ASSERT_NEAR(halfway, 400, 0.01f);

    m.mover.StartMove();  // a full second again, from here
    m.level.driver.StepFrames(30);
    // From 400 towards 700, half a second of the new one-second move gives 550. Had the old clock
    // kept running, the object would already be at 700.
    EXPECT_NEAR(m.Where().x, (halfway + 700) / 2, 0.01f);
    EXPECT_TRUE(m.mover.IsMoving());
}

TEST(MoverTest, StopMoveJumpsToTheEndWithoutTheEndGroupAndIdleStopDoesNothing) {
    MoverLevel m;
    m.mover.StopMove();
    EXPECT_EQ(m.Where(), (Engine::Vec3{100, 100, 0}));

    m.mover.duration = 1;
    m.mover.SetTo({700, 100, 0});
    m.mover.StartMove();
    m.level.driver.StepFrames(5);
    m.mover.StopMove();
    EXPECT_FALSE(m.mover.IsMoving());
    EXPECT_EQ(m.Where(), (Engine::Vec3{700, 100, 0}));
    // Longer than the whole one-second move, so an end group that was merely delayed would be
    // counted too.
    m.level.driver.StepFrames(70);
    EXPECT_EQ(m.level.Count(Ran("arrived")), 0);
}

TEST(MoverTest, MoveBackReturnsToWhereItStartedNotToTheTarget) {
    MoverLevel m;
    m.object.Rect().SetWorldPosition({900, 900, 0});  // moved by a script since it started
    m.mover.duration = 0.5f;
    m.mover.target = &m.goal;
    // Three places are kept distinct: the start at (100, 100), the present position at (900, 900)
    // and the target at (500, 300). Only the first is a correct arrival.
    m.level.scene->CallElement("token", {"MoveBack"});
    m.level.driver.Advance(0.6f);
    EXPECT_EQ(m.Where(), (Engine::Vec3{100, 100, 0}));
    EXPECT_EQ(m.level.Count(Ran("arrived")), 1);
}

TEST(MoverTest, CallElementKnowsOnlyStartMoveAndMoveBack) {
    MoverLevel m;
    m.mover.duration = 0.5f;
    m.mover.target = &m.goal;
    m.level.scene->CallElement("token", {});
    m.level.scene->CallElement("token", {"StopMove"});
    // Names are case-sensitive, and StopMove, though a public method, cannot be reached this way.
    m.level.scene->CallElement("token", {"startmove"});
    EXPECT_FALSE(m.mover.IsMoving());
    m.level.scene->CallElement("token", {"StartMove"});
    EXPECT_TRUE(m.mover.IsMoving());
}

TEST(MoverTest, ZeroOrNegativeDurationArrivesInTheFirstFrame) {
    for (float duration : {0.0f, -1.0f}) {
        MoverLevel m;
        m.mover.duration = duration;
        m.mover.easing = Easing::Ease::EaseInOutElastic;
        m.mover.target = &m.goal;
        m.mover.StartMove();
        m.level.driver.StepFrames(1);
        const Engine::Vec3 at = m.Where();
        // Dividing elapsed time by a zero duration could feed infinity or NaN into the easing, so
        // this is checked apart from the position.
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z));
        EXPECT_EQ(at, (Engine::Vec3{500, 300, 0})) << "duration " << duration;
        EXPECT_FALSE(m.mover.IsMoving());
        EXPECT_EQ(m.level.Count(Ran("arrived")), 1);
    }
}

// The end group runs inside the arrival, so the finished move must be closed before the group is
// called. Clearing the moving state afterwards would wipe out the move that the group had just
// started.
TEST(MoverTest, EndGroupThatStartsAnotherMoveIsAlreadyTheOnePlaced) {
    // On arrival at the goal the script sends the token back home.
    MoverLevel m{{"arrived", {{"CallElement", "token", "MoveBack"}}}};
    m.mover.duration = 0.5f;
    m.mover.target = &m.goal;
    m.mover.StartMove();
    while (m.level.Count(Ran("arrived")) == 0)
        m.level.driver.StepFrames(1);

    EXPECT_TRUE(m.mover.IsMoving());
    EXPECT_EQ(m.Where(), (Engine::Vec3{500, 300, 0}));  // the new move's from
    m.level.driver.Advance(0.55f);
    EXPECT_EQ(m.Where(), (Engine::Vec3{100, 100, 0}));
}

TEST(MoverTest, DisabledMoverPausesAndResumes) {
    MoverLevel m;
    m.mover.duration = 1;
    m.mover.SetTo({700, 100, 0});
    m.mover.StartMove();
    m.level.driver.StepFrames(15);
    m.level.scene->SetElementEnable("token", false);
    const Engine::Vec3 paused = m.Where();
    // Only 45 frames of the move remain, so 60 would finish it if disabling did not pause it.
    m.level.driver.StepFrames(60);
    EXPECT_EQ(m.Where(), paused);
    m.level.scene->SetElementEnable("token", true);
    // 15 + 50 frames exceed the 60 needed, while a move restarted from the beginning would still
    // be short of the end.
    m.level.driver.StepFrames(50);
    EXPECT_EQ(m.Where(), (Engine::Vec3{700, 100, 0}));
}

TEST(MoverTest, MoveObjectActionHeadsForTheTargetNode) {
    MoverLevel m{{"go", {{"MoveObject", "token", "goal", "0.25"}}}, {"arrived", {}}};
    m.level.scene->Run("go");
    // The action overwrites the mover's own duration and target. The text "0.25" converts to an
    // exactly representable float, so plain equality holds.
    EXPECT_EQ(m.mover.duration, 0.25f);
    EXPECT_EQ(m.mover.target.Get(), &m.goal);
    m.level.driver.Advance(0.3f);
    EXPECT_EQ(m.Where(), (Engine::Vec3{500, 300, 0}));
    EXPECT_EQ(m.level.Count(Ran("arrived")), 1);
}

}  // namespace
