// The animator driven headless: the "Hide" pattern of panels, keyframe tracks on child
// paths, transitions on floats and clip ends, speed, and bad controllers.
#include <gtest/gtest.h>

#include <string>

#include "engine/animator.h"
#include "engine/widgets.h"
#include "widget_fixture.h"

namespace {

using WidgetTest::Probe;

// Shared set-up for the tests below: the base supplies the world and the log, and Panel builds the
// object tree that the controllers' track paths refer to.
class Animators : public WidgetTest::WidgetWorld {
protected:
    // A panel with an animator playing controller and a probe, over a child "Window".
    Engine::SceneObject& Panel(const std::string& controller) {
        // The controller must be stored before Load, since the JSON below refers to it by this
        // path.
        AddData("Anim/Panel", controller);
        return Load(R"({"name": "Panel",
            "components": [{"type": "Engine.Animator", "controller": "Anim/Panel"},
                           {"type": "WidgetTest.Probe"}],
            "children": [{"name": "Window", "components": [{"type": "Engine.Image"}],
                          "children": [{"name": "Title", "active": false,
                                        "components": [{"type": "Engine.Image"}]}]}]})");
    }
};

// Show grows the window and then waits for the trigger. Hide fades it over half a second, and its
// last key switches off the object with the empty path, which is the animator's own panel. Neither
// clip states a length, so the last key sets it: 0.2 s for Show and 0.5 s for Hide.
constexpr const char* kShowHide = R"({
  "states": [
    {"name": "Show",
     "clip": {"tracks": [{"path": "Window", "property": "scale", "keys": [[0, 0.5], [0.2, 1]]}]},
     "transitions": [{"to": "Hide", "trigger": "Hide"}]},
    {"name": "Hide",
     "clip": {"tracks": [{"path": "Window", "property": "alpha", "keys": [[0, 1], [0.5, 0]]},
                         {"path": "", "property": "active", "keys": [[0.5, false]]}],
              "events": [{"time": 0.25, "method": "Say", "arg": "closing"},
                         {"time": 0.5, "method": "Hit"}]}}
  ]
})";

TEST_F(Animators, HideTriggerPlaysTheClipWhoseEventsCallByNameAndWhoseEndClosesThePanel) {
    Engine::SceneObject& panel = Panel(kShowHide);
    auto* animator = panel.GetComponent<Engine::Animator>();
    auto* probe = panel.GetComponent<Probe>();
    auto* window = panel.FindChild("Window")->GetComponent<Engine::Image>();
    // Halfway between the keys at 0 and 0.2 the scale is 0.5 + 0.5 * 0.5 = 0.75.
    world.Step(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Show");
    EXPECT_FLOAT_EQ(panel.FindChild("Window")->Rect().LocalScale().x, 0.75f);
    // The clip ends during this step and holds its last value; its transition needs the trigger,
    // so the state stays Show.
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(panel.FindChild("Window")->Rect().LocalScale().x, 1);

    // Set by name, as a button or an animation event would.
    EXPECT_TRUE(animator->CallMethod("SetTrigger", std::string("Hide")));
    // One step both takes the transition and advances the new state by the full 0.25 s: alpha is 1
    // - 0.25 / 0.5 = 0.5, and the event placed exactly at 0.25 has already been called.
    world.Step(0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Hide");
    EXPECT_FALSE(animator->IsTriggerSet("Hide"));  // taken by the transition
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Say closing"});
    EXPECT_FLOAT_EQ(window->color.a, 0.5f);
    EXPECT_TRUE(panel.ActiveSelf());

    // Hide reaches 0.5, where the last alpha key, the key that deactivates the panel and the Hit
    // event coincide. All three must take effect, even though the panel goes inactive at that
    // moment.
    world.Step(0.25f);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_FLOAT_EQ(window->color.a, 0);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Say closing", "Hit"}));

    // A second "Hide" from a quick double tap arrives after the panel closed; shown again,
    // the panel opens with "Show" and stays open.
    animator->SetTrigger("Hide");
    // Activation has to drop the trigger that was set while the panel was inactive. If it were
    // kept, the next step would lead from Show straight to Hide and close the panel again.
    panel.SetActive(true);
    world.Step(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Show");
    EXPECT_FALSE(animator->IsTriggerSet("Hide"));
    world.Step(1.0f);
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(animator->CurrentStateName(), "Show");
}

// Covers the restart on becoming active: state, time and triggers are reset, but parameters set
// with SetFloat survive.
TEST_F(Animators, HiddenByOtherCodeItStartsOverWhenShownKeepingItsFloats) {
    Engine::SceneObject& panel = Panel(R"({"parameters": {"Mood": 0}, "states": [
        {"name": "Show", "clip": {"tracks": [
             {"path": "Window", "property": "scale", "keys": [[0, 0], [1, 1]]}]},
         "transitions": [{"to": "Idle", "trigger": "Next"}]},
        {"name": "Idle", "clip": {"length": 5}, "transitions": [{"to": "Show", "trigger": "Back"}]}]})");
    auto* animator = panel.GetComponent<Engine::Animator>();
    Engine::SceneObject& holder = world.Root().AddChild("Holder");
    // The extra parent gives the loop below an ancestor to hide, while the panel's own active flag
    // stays on.
    panel.SetParent(holder);
    animator->SetTrigger("Next");
    world.Step(0.5f);
    ASSERT_EQ(animator->CurrentStateName(), "Idle");

    // Hidden by its own flag or by an ancestor's, with a trigger and a float set meanwhile.
    for (Engine::SceneObject* hidden : {&panel, &holder}) {
        SCOPED_TRACE(hidden->Name());
        // The second round would otherwise begin in Show, where the first one ended, and could not
        // tell a restart from no change.
        animator->Play("Idle");
        world.Step(0.5f);
        hidden->SetActive(false);
        // Back leads from Idle to Show, the state a restart gives as well, so the checks on time
        // and on the cleared trigger are what tell the two apart.
        animator->SetTrigger("Back");
        animator->SetFloat("Mood", 2);
        hidden->SetActive(true);
        EXPECT_EQ(animator->CurrentStateName(), "Show");
        // No step has run since SetActive, so the reset must happen in the activation itself and
        // not in the next frame.
        EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0);
        EXPECT_FALSE(animator->IsTriggerSet("Back"));
        EXPECT_FLOAT_EQ(animator->GetFloat("Mood"), 2);
        world.Step(0.25f);  // played from its first frame
        EXPECT_FLOAT_EQ(panel.FindChild("Window")->Rect().LocalScale().x, 0.25f);
    }
    // A trigger set once it is shown again is kept for its next frame.
    animator->SetTrigger("Next");
    // The panel is active now, so the trigger is not discarded and takes Show to Idle.
    world.Step(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(Animators, TracksMoveChildrenByPath) {
    Engine::SceneObject& panel = Panel(R"({"states": [{"name": "Move", "clip": {"tracks": [
        {"path": "Window", "property": "position", "keys": [[0, [0, 0]], [1, [100, -50]]]},
        {"path": "Window", "property": "rotation", "keys": [[0, 0], [1, 90]]},
        {"path": "Window", "property": "scale", "keys": [[0, 1], [1, [2, 3]]]},
        {"path": "Window", "property": "color", "keys": [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 0]]]},
        {"path": "Window", "property": "sprite", "keys": [[0, "Pic/One"], [0.5, "Pic/Two"]]},
        {"path": "Window", "property": "raycast", "keys": [[0.5, false]]},
        {"path": "Window/Title", "property": "active", "keys": [[0.5, true]]},
        {"path": "Window/Title", "property": "swing", "keys": [[0, 0], [1, 80]]},
        {"path": "Window/Gone", "property": "active", "keys": [[0, false]]}]}}]})");
    Engine::SceneObject* window = panel.FindChild("Window");
    Engine::SceneObject* title = panel.FindChild("Window/Title");
    auto* image = window->GetComponent<Engine::Image>();
    const Engine::Sprite* one = world.GetResources().LoadSprite("Pic/One");
    const Engine::Sprite* two = world.GetResources().LoadSprite("Pic/Two");
    ASSERT_NE(one, nullptr);

    world.Step(0.25f);
    EXPECT_EQ(image->sprite, one);
    EXPECT_FALSE(title->ActiveSelf());  // a stepped track says nothing before its first key
    EXPECT_TRUE(image->raycastTarget);
    world.Step(0.25f);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_FLOAT_EQ(window->Rect().AnchoredPosition().x, 50);
    EXPECT_FLOAT_EQ(window->Rect().AnchoredPosition().y, -25);
    EXPECT_FLOAT_EQ(window->Rect().LocalRotation(), 45);
    EXPECT_FLOAT_EQ(window->Rect().LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(window->Rect().LocalScale().y, 2);
    EXPECT_EQ(image->color, (Engine::Color{0.5f, 0, 0.5f, 0.5f}));
    EXPECT_EQ(image->sprite, two);
    EXPECT_TRUE(title->ActiveSelf());
    EXPECT_FLOAT_EQ(title->Rect().Swing(), 40);
    // The missing path is said once, however often the state plays.
    EXPECT_TRUE(log.Contains(
        "Animator on [Panel]: state [Move] animates [Window/Gone], which is not there."));

    world.Step(5);  // held at the end
    EXPECT_FLOAT_EQ(window->Rect().LocalRotation(), 90);
    EXPECT_FLOAT_EQ(panel.GetComponent<Engine::Animator>()->CurrentStateTime(), 1);
}

// Shows three ways of leaving or staying in a state: Idle loops until Speed exceeds 0.5, Run has a
// transition without a condition and so leaves when its clip ends, and Rest has no transition.
constexpr const char* kMachine = R"({
  "parameters": {"Speed": 0},
  "states": [
    {"name": "Idle", "clip": {"loop": true, "length": 1,
                              "events": [{"time": 0.5, "method": "Count", "arg": 1}]},
     "transitions": [{"to": "Run", "float": "Speed", "greater": 0.5}]},
    {"name": "Run", "clip": {"length": 1, "events": [{"time": 0, "method": "Say", "arg": "run"}]},
     "transitions": [{"to": "Rest"}]},
    {"name": "Rest", "speed": 2, "clip": {"length": 4}}
  ]
})";

TEST_F(Animators, FloatsClipEndsLoopsAndSpeedDriveTheStates) {
    Engine::SceneObject& panel = Panel(kMachine);
    auto* animator = panel.GetComponent<Engine::Animator>();
    auto* probe = panel.GetComponent<Probe>();
    // A looping clip calls its events every time round.
    for (int i = 0; i < 10; ++i)
        world.Step(0.25f);
    // Ten steps make 2.5 s, which passes the event at 0.5, 1.5 and 2.5; the last one falls exactly
    // on the final step.
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Count 1", "Count 1", "Count 1"}));

    probe->calls.clear();
    animator->SetFloat("Speed", 1);
    // The step that enters Run also advances it to 0.25, so the 0.75 that follows brings it
    // exactly to its end at 1.
    world.Step(0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Say run"});  // events at 0 on entry
    // At its end "Run" moves on by itself, in the same frame.
    world.Step(0.75f);
    EXPECT_EQ(animator->CurrentStateName(), "Rest");
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0.5f);  // the state's own speed 2

    // Speed 0 freezes; a disabled animator keeps its place and goes on when enabled.
    animator->CallMethod("SetSpeed", 0.0f);
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0.5f);
    animator->speed = 1;
    animator->SetEnabled(false);
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0.5f);
    animator->SetEnabled(true);
    // The animator's speed multiplies the state's: 0.5 + 0.25 * 1 * 2 = 1.0. The time spent
    // disabled is not made up.
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 1.0f);

    // Play starts a state by name from its beginning; an unknown one is a log line.
    EXPECT_TRUE(animator->CallMethod("Play", std::string("Idle")));
    // Play changes the state at once, without waiting for a step.
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0);
    animator->Play("Walk");
    EXPECT_TRUE(log.Contains("Animator on [Panel] has no state [Walk]."));
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(Animators, ABadControllerIsOneLineNamingTheAssetAndPathAndPlaysNothing) {
    struct Case {
        const char* controller;
        const char* line;
    };
    const Case cases[] = {
        {R"({"states": [{"name": "A", "clip": {"tracks": [
             {"path": "Window", "property": "alph", "keys": [[0, 1]]}]}}]})",
         "Anim/Panel: /states/0/clip/tracks/0/property: expected one of active, position, "
         "rotation, swing, scale, color, alpha, sprite, raycast"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})",
         "Anim/Panel: /states/0/transitions/0/to: expected the name of a state"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [
             {"property": "position", "keys": [[0, [1]]]}]}}]})",
         "Anim/Panel: /states/0/clip/tracks/0/keys/0/1: expected [x, y]"},
        {R"({"states": [{"name": "A", "clip": {"evnts": []}}]})",
         "Anim/Panel: /states/0/clip/evnts: unknown key"},
        {R"({"states": [)",
         "Anim/Panel: the animation controller is not valid JSON (line 1, column 13: syntax "
         "error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal)."},
        {R"({"states": []})", "Anim/Panel: /states: expected an array of at least one state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        log.Clear();
        Engine::World fresh;
        Engine::DataAsset controller;
        controller.path = "Anim/Panel";
        const std::string text = c.controller;
        controller.bytes.assign(text.begin(), text.end());
        Engine::SceneObject& panel = fresh.Root().AddChild("Panel");
        auto& animator = panel.AddComponent<Engine::Animator>();
        animator.controller = &controller;
        animator.Play("");
        animator.SetTrigger("Hide");
        fresh.Step(0.1f);
        EXPECT_EQ(animator.CurrentStateName(), "");
        EXPECT_TRUE(log.Contains(c.line)) << (log.Lines().empty() ? "" : log.Lines().back());
    }
}

}  // namespace

namespace {

// What a window that holds still asks before it sleeps: an animator is busy while its clip
// plays or a transition holds, and settled once its clip has ended.
TEST_F(Animators, TheWorldWakesForAPlayingClipAndSleepsOnceItEnds) {
    Engine::SceneObject& panel = Panel(kShowHide);
    auto* animator = panel.GetComponent<Engine::Animator>();
    EXPECT_EQ(world.NextWake(), 0) << "starts pending";
    world.Step(0.1f);
    EXPECT_EQ(world.NextWake(), 0) << "Show is playing";
    world.Step(0.05f);
    EXPECT_FALSE(animator->Settled()) << "0.15 s into its 0.2 s";
    world.Step(0.1f);
    EXPECT_TRUE(animator->Settled());
    EXPECT_EQ(world.NextWake(), Engine::Component::NeverWake);
    animator->SetTrigger("Hide");
    EXPECT_EQ(world.NextWake(), 0) << "a transition holds";
    world.Step(0.6f);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(world.NextWake(), Engine::Component::NeverWake) << "closed by its clip";
}

}  // namespace
