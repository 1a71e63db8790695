// Toggle buttons, raycast switching and the component sort order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/component_sort.h"
#include "engine/headless.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "ui/raycast.h"
#include "ui/toggle_button.h"

namespace {

// The position is given in world coordinates, so a nested box placed at the same point lies
// exactly over its parent whatever the depth.
Engine::SceneObject& AddBox(Engine::SceneObject& parent, const char* name, Engine::Vec2 at) {
    Engine::SceneObject& object = parent.AddChild(name);
    object.Rect().SetSizeDelta({100, 100});
    object.Rect().SetWorldPosition({at.x, at.y, 0});
    return object;
}

TEST(RaycastTest, SwitchesEveryActiveGraphicBelowAndLeavesInactiveOnesAlone) {
    Engine::World world;
    Engine::SceneObject& panel = AddBox(world.Root(), "panel", {500, 500});
    auto& own = panel.AddComponent<Engine::Image>();
    auto& label = AddBox(panel, "label", {500, 500}).AddComponent<Engine::Text>();
    // The row between the panel and deep has no graphic of its own, so the switch has to walk on
    // through it to reach the image below.
    Engine::SceneObject& deep = AddBox(AddBox(panel, "row", {500, 500}), "deep", {500, 500});
    auto& deepImage = deep.AddComponent<Engine::Image>();
    Engine::SceneObject& hidden = AddBox(panel, "hidden", {500, 500});
    auto& hiddenImage = hidden.AddComponent<Engine::Image>();
    hidden.SetActive(false);

    Util::Raycast::Disable(panel);
    EXPECT_FALSE(own.raycastTarget);
    EXPECT_FALSE(deepImage.raycastTarget);
    EXPECT_FALSE(label.raycastTarget);
    EXPECT_TRUE(hiddenImage.raycastTarget);
    // Four graphics lie under this point; three are switched off and the fourth belongs to an
    // inactive object, so nothing is left to hit.
    EXPECT_EQ(world.Events().HitTest({500, 500}), nullptr);

    Util::Raycast::Enable(panel);
    EXPECT_TRUE(own.raycastTarget);
    EXPECT_TRUE(label.raycastTarget);  // text takes hits once switched on, too
    EXPECT_TRUE(deepImage.raycastTarget);
    hidden.SetActive(true);
    hiddenImage.raycastTarget = false;
    hidden.SetActive(false);
    // The hidden image now starts switched off, so an Enable that reached inactive objects would
    // show. In the first round its flag was already true and could not tell.
    Util::Raycast::Enable(panel);
    EXPECT_FALSE(hiddenImage.raycastTarget);
}

TEST(ComponentSortTest, CompareFollowsSiblingIndexAndNoneComesFirst) {
    Engine::World world;
    Engine::SceneObject& parent = world.Root().AddChild("parent");
    auto& a = parent.AddChild("a").AddComponent<Engine::Image>();
    auto& b = parent.AddChild("b").AddComponent<Engine::Image>();
    // Shares its object, and so its sibling index, with a, which makes the index alone unable to
    // tell the two apart.
    auto& a2 = a.Owner().AddComponent<Engine::Text>();

    EXPECT_EQ(Util::ComponentSort::Compare(&a, &a), 0);
    EXPECT_EQ(Util::ComponentSort::Compare(nullptr, nullptr), 0);
    EXPECT_EQ(Util::ComponentSort::Compare(nullptr, &a), -1);
    EXPECT_EQ(Util::ComponentSort::Compare(&a, nullptr), 1);
    EXPECT_EQ(Util::ComponentSort::Compare(&a, &b), -1);
    EXPECT_EQ(Util::ComponentSort::Compare(&b, &a), 1);
    // Different components never compare equal, not even on one object.
    EXPECT_NE(Util::ComponentSort::Compare(&a, &a2), 0);

    std::vector<Engine::Component*> list{&b, nullptr, &a};
    std::sort(list.begin(), list.end(), Util::ComponentSort());
    EXPECT_EQ(list, (std::vector<Engine::Component*>{nullptr, &a, &b}));

    // Now b has index 0 and a has index 1. The same list sorts the other way round, so the order
    // follows the current index and not the order of creation.
    b.Owner().SetAsFirstSibling();
    std::sort(list.begin(), list.end(), Util::ComponentSort());
    EXPECT_EQ(list, (std::vector<Engine::Component*>{nullptr, &b, &a}));
}

TEST(ComponentSortTest, SortingManyObjectsUnderDifferentParentsStaysWellFormed) {
    // Equal indexes under different parents: the order between them is open, but a sort
    // must still finish and give ascending indexes.
    Engine::World world;
    // Will hold 64 components, eight for each index from 0 to 7. std::sort needs a consistent
    // strict ordering, so the ties between parents must not be answered in a way that contradicts
    // itself.
    std::vector<Engine::Component*> list;
    for (int p = 0; p < 8; ++p) {
        Engine::SceneObject& parent = world.Root().AddChild("p");
        for (int c = 0; c < 8; ++c)
            list.push_back(&parent.AddChild("c").AddComponent<Engine::Image>());
    }
    std::reverse(list.begin(), list.end());
    std::sort(list.begin(), list.end(), Util::ComponentSort());
    for (std::size_t i = 1; i < list.size(); ++i) {
        // Neighbours with the same index are allowed, since eight objects share each one.
        EXPECT_LE(list[i - 1]->Owner().SiblingIndex(), list[i]->Owner().SiblingIndex());
    }
}

TEST(ToggleButtonTest, IgnoresTapsAndFadesToTheStateItIsGiven) {
    Engine::World world;
    Engine::HeadlessDriver driver(world);
    Engine::SceneObject& slot = AddBox(world.Root(), "slot", {500, 500});
    auto& image = slot.AddComponent<Engine::Image>();
    auto& button = slot.AddComponent<Util::ToggleButton>();
    int clicks = 0;
    button.listeners.push_back([&] { ++clicks; });
    driver.StepFrames(1);
    // After its first frame the button is disabled as a control, yet SetState below still changes
    // its look.
    EXPECT_FALSE(button.IsEnabled());

    // Held for five frames, long enough for a pressed colour to start showing if the button
    // reacted to the finger.
    driver.Down({500, 500});
    driver.StepFrames(5);
    EXPECT_EQ(image.color, button.colors.normal);  // no pressed look from the finger
    driver.Up({500, 500});
    EXPECT_EQ(clicks, 0);

    // Set by code, the state changes at once while the colour follows over the next frames.
    button.SetState(Util::ToggleButton::State::Pressed);
    EXPECT_EQ(button.CurrentState(), Util::ToggleButton::State::Pressed);
    driver.StepFrames(1);
    // Part of the way there after one frame of a 0.1 s fade, and all the way after it.
    EXPECT_LT(image.color.r, button.colors.normal.r);
    EXPECT_GT(image.color.r, button.colors.pressed.r);
    // The extra 0.05 s takes the fade past its end, so the colour can be compared exactly.
    driver.Advance(button.colors.fadeDuration + 0.05f);
    EXPECT_EQ(image.color, button.colors.pressed);

    button.SetState(Util::ToggleButton::State::Disabled);
    driver.Advance(0.2f);
    EXPECT_EQ(image.color, button.colors.disabled);
    // The cast gives a number outside the named states. It must leave both the colour and the
    // stored state as Disabled.
    button.SetState(static_cast<Util::ToggleButton::State>(9));  // names no state: ignored
    driver.Advance(0.2f);
    EXPECT_EQ(image.color, button.colors.disabled);
    EXPECT_EQ(button.CurrentState(), Util::ToggleButton::State::Disabled);
}

}  // namespace
