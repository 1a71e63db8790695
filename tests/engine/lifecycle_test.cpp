// Lifecycle order, Refs, deferred destruction and structural changes during walks.
#include <gtest/gtest.h>

#include "engine/headless.h"
#include "engine/log.h"
#include "engine/world.h"
#include "probe.h"

namespace EngineTest {
namespace {

using Engine::HeadlessDriver;
using Engine::Ref;
using Engine::SceneObject;
using Engine::World;

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() : driver(world) { RegisterTestTypes(); }

    // Set up before it joins, so that its Awake is recorded too.
    Probe& AddProbe(SceneObject& object, const std::string& label) {
        auto probe = std::make_unique<Probe>();
        probe->label = label;
        probe->journal = &journal;
        return static_cast<Probe&>(object.AddComponent(std::move(probe)));
    }

    Journal journal;
    World world;
    HeadlessDriver driver;
};

TEST_F(LifecycleTest, CallbacksRunInOrderOnceEach) {
    SceneObject& object = world.Root().AddChild("a");
    Probe& probe = object.AddComponent<Probe>();
    probe.label = "a";
    // Awake ran inside AddComponent, before the journal was attached.
    probe.journal = &journal;
    EXPECT_TRUE(journal.empty());
    driver.StepFrames(2);
    object.Destroy();
    EXPECT_EQ(journal, (Journal{"a.Start", "a.Update", "a.Update"}));
    driver.StepFrames(1);
    // Destroyed objects are out of the frame's walks at once; OnDestroy comes at its end.
    EXPECT_EQ(journal, (Journal{"a.Start", "a.Update", "a.Update", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsWaitForAwakeAndGetNoUpdates) {
    SceneObject& parent = world.Root().AddChild("parent");
    parent.SetActive(false);
    SceneObject& child = parent.AddChild("child");
    Probe& probe = AddProbe(child, "c");
    driver.StepFrames(1);
    EXPECT_TRUE(journal.empty());

    parent.SetActive(true);  // first active in the hierarchy: Awake now
    EXPECT_EQ(journal, (Journal{"c.Awake"}));
    driver.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.Start", "c.Update"}));

    probe.SetEnabled(false);
    driver.StepFrames(1);
    parent.SetActive(false);
    driver.StepFrames(1);
    EXPECT_EQ(journal.size(), 3u);

    // Destroyed while never active again: OnDestroy still runs, since Awake did.
    parent.Destroy();
    driver.StepFrames(1);
    EXPECT_EQ(journal.back(), "c.OnDestroy");
}

TEST_F(LifecycleTest, NeverAwakenedComponentsGetNoOnDestroy) {
    SceneObject& object = world.Root().AddChild("a");
    object.SetActive(false);
    AddProbe(object, "a");
    object.Destroy();
    driver.StepFrames(1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenEnabled) {
    SceneObject& object = world.Root().AddChild("a");
    Probe& probe = AddProbe(object, "a");
    probe.SetEnabled(false);
    driver.StepFrames(2);
    EXPECT_EQ(journal, (Journal{"a.Awake"}));
    probe.SetEnabled(true);
    driver.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, UpdatesGoDepthFirstComponentsBeforeChildren) {
    SceneObject& a = world.Root().AddChild("a");
    SceneObject& a1 = a.AddChild("a1");
    SceneObject& b = world.Root().AddChild("b");
    AddProbe(a, "a");
    AddProbe(a1, "a1");
    AddProbe(a, "a'");
    AddProbe(b, "b");
    driver.StepFrames(1);
    journal.clear();
    driver.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"a.Update", "a'.Update", "a1.Update", "b.Update"}));
}

TEST_F(LifecycleTest, RefReadsNullOnlyAfterTheFrameEnds) {
    SceneObject& object = world.Root().AddChild("a");
    SceneObject& child = object.AddChild("child");
    Probe& probe = AddProbe(child, "p");
    Ref<SceneObject> objectRef = &object;
    Ref<SceneObject> childRef = &child;
    Ref<Probe> probeRef = &probe;
    Ref<Engine::Component> asComponent = probeRef;

    object.Destroy();
    EXPECT_TRUE(objectRef);
    EXPECT_TRUE(object.IsDestroying());
    EXPECT_TRUE(child.IsDestroying());
    driver.StepFrames(1);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(asComponent);
    EXPECT_EQ(probeRef.Get(), nullptr);
    EXPECT_EQ(world.Root().ChildCount(), 0u);
}

TEST_F(LifecycleTest, OnDestroyMayDestroyOthersAndEveryoneHearsBeforeAnythingIsFreed) {
    SceneObject& a = world.Root().AddChild("a");
    SceneObject& b = world.Root().AddChild("b");
    Probe& pa = AddProbe(a, "a");
    AddProbe(b, "b");
    Ref<SceneObject> bRef = &b;
    journal.clear();
    pa.onDestroy = [bRef](Probe&) {
        ASSERT_TRUE(bRef);
        bRef->Destroy();
    };
    a.Destroy();
    driver.StepFrames(1);
    // b is asked to go only at the end of the frame, so it still had this frame.
    EXPECT_EQ(journal, (Journal{"b.Start", "b.Update", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_EQ(world.Root().ChildCount(), 0u);
}

TEST_F(LifecycleTest, StructuralChangesDuringUpdateWaitForTheWalkToEnd) {
    SceneObject& a = world.Root().AddChild("a");
    SceneObject& b = world.Root().AddChild("b");
    SceneObject& c = world.Root().AddChild("c");
    Probe& pa = AddProbe(a, "a");
    AddProbe(b, "b");
    AddProbe(c, "c");
    driver.StepFrames(1);
    journal.clear();

    SceneObject* added = nullptr;
    pa.onUpdate = [&](Probe& self) {
        added = &self.Owner().AddChild("new");
        Probe& late = AddProbe(*added, "new");  // set up at once, joins after the walk
        (void)late;
        c.SetParent(b);
        c.SetAsFirstSibling();
        EXPECT_EQ(a.ChildCount(), 0u);
        EXPECT_EQ(world.Root().ChildCount(), 3u);
    };
    driver.StepFrames(1);
    // c kept its place in this walk and was moved after it.
    EXPECT_EQ(journal, (Journal{"a.Update", "new.Awake", "b.Update", "c.Update"}));
    ASSERT_EQ(a.ChildCount(), 1u);
    EXPECT_EQ(&a.Child(0), added);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(world.Root().ChildCount(), 2u);

    journal.clear();
    driver.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"new.Start", "a.Update", "new.Update", "b.Update", "c.Update"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateStopsItsUpdatesAtOnce) {
    SceneObject& a = world.Root().AddChild("a");
    SceneObject& b = world.Root().AddChild("b");
    Probe& pa = AddProbe(a, "a");
    AddProbe(b, "b");
    driver.StepFrames(1);
    journal.clear();
    pa.onUpdate = [&](Probe&) { b.Destroy(); };
    driver.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"a.Update", "b.OnDestroy"}));
}

TEST_F(LifecycleTest, WorldTeardownTellsEveryAwakeComponent) {
    Journal local;
    {
        World other;
        SceneObject& a = other.Root().AddChild("a");
        auto probe = std::make_unique<Probe>();
        probe->label = "a";
        probe->journal = &local;
        // OnDestroy at teardown may still use the scheduler and ask for destruction.
        probe->onDestroy = [](Probe& self) {
            self.Invoke("Ping", 1);
            self.Owner().Destroy();
        };
        a.AddComponent(std::move(probe));
        a.AddChild("b").SetActive(false);
    }
    EXPECT_EQ(local, (Journal{"a.Awake", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentsNotYetOnAnObjectScheduleNothing) {
    Engine::LogCapture log;
    Probe loose;
    EXPECT_EQ(loose.StartRoutine(Engine::Routine::After(1, [] {})), 0u);
    loose.CancelInvoke();
    EXPECT_FALSE(loose.IsInvoking("Ping"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(LifecycleTest, HierarchyQueries) {
    SceneObject& a = world.Root().AddChild("a");
    SceneObject& b = a.AddChild("b");
    SceneObject& c = b.AddChild("c");
    SceneObject& b2 = a.AddChild("b");
    EXPECT_EQ(a.FindChild("b"), &b);
    EXPECT_EQ(a.FindChild("b/c"), &c);
    EXPECT_EQ(a.FindChild("c"), nullptr);
    EXPECT_EQ(a.FindChild("b//c"), nullptr);
    EXPECT_EQ(a.FindChild(""), nullptr);
    EXPECT_EQ(b2.SiblingIndex(), 1);
    b2.SetAsFirstSibling();
    EXPECT_EQ(b2.SiblingIndex(), 0);
    EXPECT_EQ(a.FindChild("b"), &b2);
    EXPECT_TRUE(c.IsDescendantOf(a));
    EXPECT_FALSE(a.IsDescendantOf(a));

    Engine::LogCapture log;
    a.SetParent(c);  // a cycle: refused
    EXPECT_EQ(a.Parent(), &world.Root());
    EXPECT_EQ(log.Lines().size(), 1u);

    c.SetActive(false);
    AddProbe(b, "b");
    AddProbe(c, "c");
    EXPECT_EQ(a.GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(a.GetComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(c.GetComponentInParent<Probe>()->label, "c");
}

// ---- OnEnable and OnDisable ----

class ActivityTest : public LifecycleTest {
protected:
    ActivityTest() { Probe::sharedJournal = &journal; }
    ~ActivityTest() override { Probe::sharedJournal = nullptr; }

    Probe& AddLive(SceneObject& object, const std::string& label) {
        auto probe = std::make_unique<Probe>();
        probe->label = label;
        probe->noteActivity = true;
        return static_cast<Probe&>(object.AddComponent(std::move(probe)));
    }

    // a (probe a, disabled probe off) > b (probe b) > c (probe c), and a sleeping d under a.
    SceneObject* Instantiate(SceneObject& parent) {
        return world.InstantiateJson(R"({"name": "a", "components": [
            {"type": "Test.Probe", "label": "a", "noteActivity": true},
            {"type": "Test.Probe", "label": "off", "noteActivity": true, "enabled": false}],
          "children": [
            {"name": "b", "components": [{"type": "Test.Probe", "label": "b", "noteActivity": true}],
             "children": [{"name": "c", "components": [
                 {"type": "Test.Probe", "label": "c", "noteActivity": true}]}]},
            {"name": "d", "active": false, "components": [
                 {"type": "Test.Probe", "label": "d", "noteActivity": true}]}]})",
                                     parent);
    }
};

TEST_F(ActivityTest, ATemplateHearsOnEnableAfterAllItsAwakesInTheSameOrder) {
    SceneObject* a = Instantiate(world.Root());
    ASSERT_NE(a, nullptr);
    // The disabled probe wakes but is not enabled; the inactive child neither.
    EXPECT_EQ(journal, (Journal{"a.Awake", "off.Awake", "b.Awake", "c.Awake", "a.OnEnable",
                                "b.OnEnable", "c.OnEnable"}));
    journal.clear();
    driver.StepFrames(1);
    EXPECT_EQ(journal,
              (Journal{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update", "c.Update"}));
}

TEST_F(ActivityTest, ActivationDeactivationAndEnabledFlag) {
    SceneObject& holder = world.Root().AddChild("holder");
    holder.SetActive(false);
    SceneObject* a = Instantiate(holder);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(journal.empty());

    // Instantiated asleep, then shown: the Awakes, then OnEnable in the same order.
    holder.SetActive(true);
    EXPECT_EQ(journal, (Journal{"a.Awake", "off.Awake", "b.Awake", "c.Awake", "a.OnEnable",
                                "b.OnEnable", "c.OnEnable"}));

    // A parent deactivated: its subtree hears OnDisable, depth-first; shown again, OnEnable
    // without a second Awake.
    journal.clear();
    SceneObject& b = *a->FindChild("b");
    a->SetActive(false);
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "b.OnDisable", "c.OnDisable"}));
    b.SetActive(false);  // under an inactive parent: nothing changes for anyone
    a->SetActive(false);
    journal.clear();
    a->SetActive(true);
    EXPECT_EQ(journal, (Journal{"a.OnEnable"}));  // b keeps its own flag off
    journal.clear();
    b.SetActive(true);
    EXPECT_EQ(journal, (Journal{"b.OnEnable", "c.OnEnable"}));

    // The component's own flag: once per change, and not while its object is hidden.
    journal.clear();
    Probe& pb = *b.GetComponent<Probe>();
    pb.SetEnabled(false);
    pb.SetEnabled(false);
    EXPECT_EQ(journal, (Journal{"b.OnDisable"}));
    a->SetActive(false);
    pb.SetEnabled(true);  // hidden: enabled, not yet active
    journal.clear();
    a->SetActive(true);
    EXPECT_EQ(journal, (Journal{"a.OnEnable", "b.OnEnable", "c.OnEnable"}));

    // The sleeping child first shown: Awake then OnEnable.
    journal.clear();
    a->FindChild("d")->SetActive(true);
    EXPECT_EQ(journal, (Journal{"d.Awake", "d.OnEnable"}));

    // Moved under a hidden parent: the subtree goes out of play.
    journal.clear();
    b.SetParent(holder.AddChild("shelf"));
    holder.FindChild("shelf")->SetActive(false);
    EXPECT_EQ(journal, (Journal{"b.OnDisable", "c.OnDisable"}));
    journal.clear();
    SceneObject& dark = holder.AddChild("dark");
    dark.SetActive(false);
    a->FindChild("d")->SetParent(dark);
    EXPECT_EQ(journal, (Journal{"d.OnDisable"}));
}

TEST_F(ActivityTest, AddedComponentsAndDestruction) {
    SceneObject& a = world.Root().AddChild("a");
    SceneObject& b = a.AddChild("b");
    AddLive(a, "a");
    AddLive(b, "b");
    Probe& quiet = AddLive(b, "quiet");
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "quiet.Awake",
                                "quiet.OnEnable"}));
    quiet.SetEnabled(false);
    SceneObject& hidden = a.AddChild("hidden");
    hidden.SetActive(false);
    AddLive(hidden, "h");

    // Destroyed while live: OnDisable for the whole subtree, then OnDestroy for what woke.
    journal.clear();
    a.Destroy();
    EXPECT_TRUE(journal.empty());  // at the end of the frame
    driver.StepFrames(1);
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy",
                                "quiet.OnDestroy"}));
}

TEST_F(ActivityTest, ACallbackThatSwitchesActivityAgainDoesNotRecurse) {
    Engine::LogCapture log;
    SceneObject& a = world.Root().AddChild("a");
    SceneObject& b = a.AddChild("b");
    Probe& pa = AddLive(a, "a");
    AddLive(b, "b");

    // Refuses to be hidden: the walk takes one more pass; b, visited after the change,
    // never stopped being live.
    pa.onDisable = [](Probe& self) { self.Owner().SetActive(true); };
    journal.clear();
    a.SetActive(false);
    EXPECT_TRUE(a.ActiveSelf());
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnEnable"}));

    // Switches back whatever happens: bounded, with one line, and consistent afterwards.
    pa.onEnable = [](Probe& self) { self.Owner().SetActive(false); };
    pa.onDisable = [](Probe& self) { self.Owner().SetActive(true); };
    a.SetActive(false);
    EXPECT_LT(journal.size(), 100u);
    EXPECT_TRUE(log.Contains("Object \"a\" keeps switching activity from OnEnable or OnDisable."));
    pa.onEnable = nullptr;
    pa.onDisable = nullptr;
    a.SetActive(!a.ActiveSelf());
    a.SetActive(true);
    journal.clear();
    a.SetActive(false);
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "b.OnDisable"}));

    // The same through the component's own flag.
    journal.clear();
    Probe& pb = *b.GetComponent<Probe>();
    a.SetActive(true);
    pb.onDisable = [](Probe& self) { self.SetEnabled(true); };
    journal.clear();
    pb.SetEnabled(false);
    EXPECT_TRUE(pb.IsEnabled());
    EXPECT_EQ(journal, (Journal{"b.OnDisable", "b.OnEnable"}));
}

}  // namespace
}  // namespace EngineTest
