// Timed routines and delayed calls by name: timing, order, cancelling, and dying with
// their owner.
#include <gtest/gtest.h>

#include "engine/headless.h"
#include "engine/log.h"
#include "engine/world.h"
#include "probe.h"

namespace EngineTest {
namespace {

using Engine::HeadlessDriver;
using Engine::Routine;
using Engine::SceneObject;
using Engine::World;

// Each test gets a fresh world holding one object, "owner", with one probe on it. Time moves only
// when a test steps it, either by whole frames through the driver or by a chosen number of seconds
// with world.Step, so due times are checked without real waiting.
class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest() : driver(world) {
        RegisterTestTypes();
        object = &world.Root().AddChild("owner");
        probe = &object->AddComponent<Probe>();
        probe->label = "p";
        probe->journal = &journal;
    }

    // Members are destroyed in reverse order, so the journal must stay above world: the probe
    // keeps a pointer to it. In the same way world must come before driver, which is constructed
    // from it.
    Journal journal;
    World world;
    HeadlessDriver driver;  // 1/60 s a frame
    SceneObject* object = nullptr;
    Probe* probe = nullptr;
};

// At 1/60 s a frame, 0.5 s is 30 frames: after 29 the clock is at about 0.483 s and nothing may
// run, and the 30th makes it due. The further advance shows that After runs once.
TEST_F(SchedulerTest, RoutineWaitsItsGameTime) {
    int ran = 0;
    probe->StartRoutine(Routine::After(0.5f, [&] { ++ran; }));
    driver.StepFrames(29);
    EXPECT_EQ(ran, 0);
    driver.StepFrames(1);
    EXPECT_EQ(ran, 1);
    driver.Advance(2);
    EXPECT_EQ(ran, 1);
}

TEST_F(SchedulerTest, RepeatingRoutineAndStop) {
    int steps = 0;
    Routine routine;
    routine.firstDelay = 0.1f;
    // The returned value is the wait before the next run, so with a first delay of 0.1 s each step
    // of 0.1 s gives one run until StopRoutine.
    routine.step = [&]() -> std::optional<float> {
        ++steps;
        return 0.1f;
    };
    Engine::RoutineId id = probe->StartRoutine(std::move(routine));
    world.Step(0.1f);
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(steps, 3);
    probe->StopRoutine(id);
    world.Step(0.1f);
    EXPECT_EQ(steps, 3);
}

TEST_F(SchedulerTest, DueEntriesRunInTheOrderTheyFellDue) {
    std::vector<int> order;
    probe->StartRoutine(Routine::After(0.3f, [&] { order.push_back(3); }));
    probe->StartRoutine(Routine::After(0.1f, [&] { order.push_back(1); }));
    probe->StartRoutine(Routine::After(0.2f, [&] { order.push_back(2); }));
    probe->StartRoutine(Routine::After(0.1f, [&] { order.push_back(11); }));
    // Due times decide the order, not the order of starting: 0.1, 0.1, 0.2, 0.3. The two that tie
    // at 0.1 s keep their starting order, so 1 comes before 11.
    world.Step(1.0f);  // all fall due in one long frame
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));
}

TEST_F(SchedulerTest, InvokeByName) {
    probe->Invoke("Ping", 0.25f);
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    world.Step(0.2f);
    EXPECT_EQ(probe->calls, 0);
    // 0.2 s falls short of the 0.25 s delay and 0.3 s passes it. A single call stops counting as
    // pending once it has run.
    world.Step(0.1f);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_FALSE(probe->IsInvoking("Ping"));

    probe->InvokeRepeating("Ping", 0, 0.5f);
    world.Step(0.1f);  // due at once
    world.Step(0.5f);
    world.Step(0.5f);
    // One call from the first part, one at once for the zero delay, and one for each of the two
    // 0.5 s steps: 1 + 1 + 2 = 4.
    EXPECT_EQ(probe->calls, 4);
    probe->CancelInvoke("Ping");
    world.Step(0.5f);
    EXPECT_EQ(probe->calls, 4);
}

TEST_F(SchedulerTest, BadNamesAndArgumentsLogAndDoNothing) {
    Engine::LogCapture log;
    probe->Invoke("NoSuchMethod", 0.1f);
    EXPECT_FALSE(probe->IsInvoking("NoSuchMethod"));
    EXPECT_FALSE(probe->CallMethod("Say"));
    EXPECT_FALSE(probe->CallMethod("Say", 3));
    EXPECT_TRUE(probe->CallMethod("Say", std::string("hi")));
    EXPECT_EQ(probe->lastArg, "hi");
    // One line each for the unknown name, the missing argument and the argument of the wrong type;
    // the good call adds none. No step has run, so Invoke refuses the name at once and not when
    // the call falls due. The assertion also guards the indexing below.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[1], "Say: argument 1 missing (Test.Probe on \"owner\").");
}

TEST_F(SchedulerTest, RoutinesAndCallsDieWithTheirOwner) {
    int ran = 0;
    probe->StartRoutine(Routine::After(0.5f, [&] { ++ran; }));
    probe->Invoke("Ping", 0.5f);
    probe->InvokeRepeating("Ping", 0.1f, 0.1f);
    world.Step(0.2f);
    // Only the repeating call has fallen due; the routine and the single call wait for 0.5 s.
    EXPECT_EQ(probe->calls, 1);
    object->Destroy();
    // Taken after Destroy, yet OnDestroy is still to come: the object goes during a later step,
    // hence the one extra entry expected. The checks then read the journal and not the probe,
    // which dies with its object.
    const std::size_t before = journal.size();
    // Due in this same frame, before the object goes: still never run.
    world.Step(1.0f);
    world.Step(1.0f);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(journal.size(), before + 1);
    EXPECT_EQ(journal.back(), "p.OnDestroy");
}

// The parent's routine starts last but falls due first, at 0.05 s against 0.1 s, and one 0.2 s
// step covers both. The child's routine must be dropped in the middle of that step, though Destroy
// was called on its parent.
TEST_F(SchedulerTest, DestroyedSubtreeRoutinesNeverRunEvenIfDueInTheSameFrame) {
    SceneObject& child = object->AddChild("child");
    Probe& inner = child.AddComponent<Probe>();
    int ran = 0;
    inner.StartRoutine(Routine::After(0.1f, [&] { ++ran; }));
    // An earlier routine of the same frame destroys the parent.
    probe->StartRoutine(Routine::After(0.05f, [&] { object->Destroy(); }));
    world.Step(0.2f);
    world.Step(0.2f);
    EXPECT_EQ(ran, 0);
}

TEST_F(SchedulerTest, RoutinesOfInactiveObjectsWait) {
    int ran = 0;
    probe->StartRoutine(Routine::After(0.1f, [&] { ++ran; }));
    object->SetActive(false);
    world.Step(0.5f);
    EXPECT_EQ(ran, 0);
    object->SetActive(true);
    // A step far shorter than the 0.1 s delay is enough, because the due time passed while the
    // object was inactive: only the run was held back, not the clock.
    world.Step(0.01f);
    EXPECT_EQ(ran, 1);
}

TEST_F(SchedulerTest, CancelInvokeDropsEveryPendingCallButNotRoutines) {
    int ran = 0;
    probe->Invoke("Ping", 0.1f);
    probe->InvokeRepeating("Say", 0.1f, 0.1f);  // needs an argument: refused at call time
    probe->StartRoutine(Routine::After(0.1f, [&] { ++ran; }));
    probe->CancelInvoke();
    Engine::LogCapture log;
    world.Step(0.2f);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(ran, 1);
    // The empty log proves that Say was dropped too: a call at 0.1 s would have logged its missing
    // argument.
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace EngineTest

namespace EngineTest {
namespace {

// NextWake counts from the present moment, not from the start of the world. The 0.5 s routine
// reads 0.25 after a quarter second; once it has run, the 2 s one has 2.0 - 0.5 = 1.5 s left.
// Queued input brings the answer down to 0.
TEST_F(SchedulerTest, NextWakeIsTheNextRoutineOfAnActiveOwner) {
    world.Step(0.1f);
    EXPECT_EQ(world.NextWake(), Engine::Component::NeverWake);
    probe->StartRoutine(Routine::After(2.0f, [] {}));
    probe->StartRoutine(Routine::After(0.5f, [] {}));
    EXPECT_NEAR(world.NextWake(), 0.5f, 1e-4f);
    world.Step(0.25f);
    EXPECT_NEAR(world.NextWake(), 0.25f, 1e-4f);
    world.Step(0.25f);
    EXPECT_NEAR(world.NextWake(), 1.5f, 1e-4f) << "the first has run";
    object->SetActive(false);
    EXPECT_EQ(world.NextWake(), Engine::Component::NeverWake) << "an inactive owner's waits";
    object->SetActive(true);
    world.Events().PointerDown({5, 5});
    EXPECT_EQ(world.NextWake(), 0) << "input is queued";
}

}  // namespace
}  // namespace EngineTest
