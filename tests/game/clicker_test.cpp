/*
 * Drives clickers through simulated pointer input and checks which action groups run and what the
 * scene remembers of the click. Each test builds a level from named groups, places objects by
 * centre and size, attaches clickers and then starts the level. Results are read back from the
 * log, where a group that ran leaves a line, and from the scene's clicked object and last click
 * position. Enabling is tested both by element name through the scene and directly on the
 * component.
 */
#include "elements/clicker.h"

#include <gtest/gtest.h>

#include "support/element_test_level.h"

namespace {

using ElementTest::Probe;
using ElementTest::Ran;
using ElementTest::TestLevel;

// The fields are filled after the component is attached, so the tests call this before the level
// starts. The result refers to the component the object holds, not to a copy.
Puzzle::Elements::Clicker& AddClicker(Engine::SceneObject& object, std::string name,
                                      std::string down, std::string up, std::string click) {
    auto& clicker = object.AddComponent<Puzzle::Elements::Clicker>();
    clicker.elementName = std::move(name);
    clicker.downAction = std::move(down);
    clicker.upAction = std::move(up);
    clicker.clickAction = std::move(click);
    return clicker;
}

TEST(ClickerTest, TapRunsDownUpThenClickAndRecordsWhereItLanded) {
    TestLevel level{{"down", {}}, {"up", {}}, {"click", {}}};
    Engine::SceneObject& door = level.Add("door", {300, 500}, {200, 200});
    AddClicker(door, "", "down", "up", "click");
    level.Start();

    // Deliberately off the centre {300, 500} but inside the square x 200 to 400, y 400 to 600, so
    // the position recorded must be the finger's and not the object's.
    level.driver.Tap({320, 540});

    // Only() keeps just the listed lines, which compares their order without the rest of the log.
    EXPECT_EQ(level.Only({Ran("down"), Ran("up"), Ran("click")}),
              (std::vector<std::string>{Ran("down"), Ran("up"), Ran("click")}));
    EXPECT_EQ(level.scene->ClickedObject(), &door);
    EXPECT_EQ(level.scene->LastClickPosition(), (Engine::Vec3{320, 540, 0}));
}

TEST(ClickerTest, PressReleasedOutsideGetsDownAndUpButNoClick) {
    TestLevel level{{"down", {}}, {"up", {}}, {"click", {}}};
    Engine::SceneObject& door = level.Add("door", {300, 500}, {200, 200});
    AddClicker(door, "", "down", "up", "click");
    level.Start();

    level.driver.Down({300, 500});
    // The release is far outside the square, yet the up action still goes to the object that was
    // pressed. A click needs the release on that object too.
    level.driver.Up({900, 1500});

    EXPECT_EQ(level.Count(Ran("down")), 1);
    EXPECT_EQ(level.Count(Ran("up")), 1);
    EXPECT_EQ(level.Count(Ran("click")), 0);
    EXPECT_EQ(level.scene->ClickedObject(), nullptr);
}

TEST(ClickerTest, EmptyClickActionSetsClickedObjectOnly) {
    TestLevel level{};
    Engine::SceneObject& plain = level.Add("plain", {300, 500}, {200, 200});
    AddClicker(plain, "", "", "", "");
    level.Start();
    // A value the tap cannot produce: had the tap been recorded, it would read {300, 500, 0}.
    level.scene->SetLastClickPosition({1, 2, 3});
    // Drops what start-up logged, so the check below sees the tap alone.
    level.log.Clear();

    level.driver.Tap({300, 500});

    EXPECT_EQ(level.scene->ClickedObject(), &plain);
    EXPECT_EQ(level.scene->LastClickPosition(), (Engine::Vec3{1, 2, 3}));
    // The streamed text is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(level.log.Lines().empty()) << level.log.Lines().front();
}

TEST(ClickerTest, GroupSeesTheClickThatRanIt) {
    // The probe notes the scene's click facts while the group runs, so they must be written before
    // the group starts, not after.
    TestLevel level{{"first", {{"CallElement", "probe", "first"}}},
                    {"second", {{"CallElement", "probe", "second"}}}};
    Engine::SceneObject& a = level.Add("a", {200, 400}, {100, 100});
    Engine::SceneObject& b = level.Add("b", {700, 1200}, {100, 100});
    AddClicker(a, "", "", "", "first");
    AddClicker(b, "", "", "", "second");
    auto& probe = level.level.AddComponent<Probe>();
    probe.elementName = "probe";
    level.Start();

    level.driver.Tap({210, 390});
    level.driver.Tap({690, 1220});

    // An ASSERT, because the lines below index both calls.
    ASSERT_EQ(probe.calls.size(), 2u);
    EXPECT_EQ(probe.calls[0].clicked, &a);
    EXPECT_EQ(probe.calls[0].lastClick, (Engine::Vec3{210, 390, 0}));
    EXPECT_EQ(probe.calls[1].args, (std::vector<std::string>{"second"}));
    EXPECT_EQ(probe.calls[1].clicked, &b);
    EXPECT_EQ(probe.calls[1].lastClick, (Engine::Vec3{690, 1220, 0}));
}

TEST(ClickerTest, SetEnableSwitchesTheButtonAlongAndSilencesTaps) {
    TestLevel level{{"click", {}}};
    Engine::SceneObject& door = level.Add("door", {300, 500}, {200, 200});
    auto& button = door.AddComponent<Engine::Button>();
    int buttonClicks = 0;
    // Counts the button's own clicks apart from the clicker's group, so that a tap can be seen to
    // reach both or neither.
    button.listeners.push_back([&] { ++buttonClicks; });
    auto& clicker = AddClicker(door, "door", "", "", "click");
    level.Start();

    level.scene->SetElementEnable("door", false);
    EXPECT_FALSE(clicker.IsEnabled());
    EXPECT_FALSE(button.IsEnabled());
    level.driver.Tap({300, 500});
    EXPECT_EQ(level.Count(Ran("click")), 0);
    EXPECT_EQ(buttonClicks, 0);

    level.scene->SetElementEnable("door", true);
    EXPECT_TRUE(button.IsEnabled());
    level.driver.Tap({300, 500});
    EXPECT_EQ(level.Count(Ran("click")), 1);
    EXPECT_EQ(buttonClicks, 1);
}

TEST(ClickerTest, SetEnableWithoutButtonChangesOnlyTheClicker) {
    TestLevel level{};
    Engine::SceneObject& door = level.Add("door", {300, 500}, {200, 200});
    auto& image = *door.GetComponent<Engine::Image>();
    auto& clicker = AddClicker(door, "door", "", "", "");
    level.Start();

    // Switches the clicker directly; no button sits beside it, and the image on the same object
    // must stay on.
    clicker.SetEnable(false);
    EXPECT_FALSE(clicker.IsEnabled());
    EXPECT_TRUE(image.IsEnabled());
}

}  // namespace
