// The settings panel's language list and its edge cases, the sub-panels at start, a panel
// without a shell, and the notched-screen adjusters and channel label.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game.h"
#include "engine/device.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "loca/loca_manager.h"
#include "player/player.h"
#include "support/player_fixture.h"
#include "ui/device_layout.h"
#include "ui/settings.h"

namespace {

// Settings finds its sub-panels by the names given in its fields, which match the children below.
// A toggle's name carries its language after the underscore; the plain Toggle names none and
// stands for the edge case.
constexpr const char* kPanel = R"({"name": "SettingPanel",
  "components": [{"type": "Engine.ToggleGroup", "allowSwitchOff": true},
                 {"type": "Puzzle.UI.Settings", "panelTeam": "Team", "panelReset": "Reset",
                  "panelLanguage": "Language", "panelMore": "More"}],
  "children": [
    {"name": "Team"}, {"name": "Reset"}, {"name": "More"},
    {"name": "Language", "children": [{"name": "InfoGroup", "children": [{"name": "ScrollView",
      "children": [{"name": "Viewport", "children": [{"name": "Content", "children": [
        {"name": "Toggle_de", "components": [{"type": "Engine.Toggle", "group": ""}]},
        {"name": "Toggle_ja", "components": [{"type": "Engine.Toggle", "group": ""}]},
        {"name": "Toggle", "components": [{"type": "Engine.Toggle", "group": ""}]}
      ]}]}]}]}]}
  ]})";

class SettingsPanel : public PlayerStoreTest {
protected:
    // The order matters: the types must be registered before either template names them, and the
    // language manager is there before the panel. The frame at the end lets the components start,
    // which is when the sub-panels close.
    void SetUp() override {
        PlayerStoreTest::SetUp();
        Puzzle::RegisterGameTypes();
        Engine::SceneObject* loca = world.InstantiateJson(
            R"({"name": "Loca", "components": [{"type": "Loca.LocaManager"}]})", world.Root(),
            "loca");
        manager = loca->GetComponent<Loca::LocaManager>();
        panel = world.InstantiateJson(kPanel, world.Root(), "panel");
        settings = panel->GetComponent<Puzzle::UI::Settings>();
        driver.StepFrames(1);
    }
    // The UI is set through a static call and so outlives a single test; it is cleared here so
    // that the next test starts without one.
    void TearDown() override {
        Puzzle::Game::SetUI(nullptr);
        PlayerStoreTest::TearDown();
    }
    // Pass only toggle names that kPanel holds: the lookups are dereferenced without a check.
    Engine::Toggle& Toggle(const std::string& name) {
        return *panel->FindChild("Language/InfoGroup/ScrollView/Viewport/Content/" + name)
                    ->GetComponent<Engine::Toggle>();
    }

    // Members are built from the top down and destroyed from the bottom up. The log therefore
    // captures from before the world exists until after it is gone, and the driver never outlives
    // the world it refers to.
    Engine::LogCapture log;
    Engine::World world;
    Engine::HeadlessDriver driver{world};
    // These point into objects that belong to the world and are set in SetUp; the fixture does not
    // delete them.
    Loca::LocaManager* manager = nullptr;
    Engine::SceneObject* panel = nullptr;
    Puzzle::UI::Settings* settings = nullptr;
};

TEST_F(SettingsPanel, SubPanelsStartClosedAndOpenByName) {
    for (const char* name : {"Team", "Reset", "More", "Language"})
        EXPECT_FALSE(panel->FindChild(name)->ActiveSelf()) << name;
    for (const char* method : {"ShowTeam", "ShowReset", "ShowMoreGame", "ShowLanguage"})
        EXPECT_TRUE(Engine::CallMethodOnObject(*panel, method)) << method;
    for (const char* name : {"Team", "Reset", "More", "Language"})
        EXPECT_TRUE(panel->FindChild(name)->ActiveSelf()) << name;
    // Without animators the hides close at once.
    for (const char* method : {"HideTeam", "HideReset", "HideMoreGame"})
        EXPECT_TRUE(Engine::CallMethodOnObject(*panel, method)) << method;
    // Language is left out here because hiding it also applies the chosen language, which the next
    // test covers.
    for (const char* name : {"Team", "Reset", "More"})
        EXPECT_FALSE(panel->FindChild(name)->ActiveSelf()) << name;
}

TEST_F(SettingsPanel, TheLanguageChangesOnlyForAToggleThatNamesOne) {
    manager->SetLanguage("de");
    ASSERT_EQ(manager->GetLanguage(), "de");
    // Setting the language above may have written the file. With it removed, its absence after the
    // hide proves that nothing was saved.
    std::filesystem::remove(SettingPath());

    settings->ShowLanguage();
    EXPECT_TRUE(Toggle("Toggle_de").isOn);
    settings->HideLanguage();
    EXPECT_EQ(manager->GetLanguage(), "de");
    EXPECT_FALSE(std::filesystem::exists(SettingPath())) << "the same language writes nothing";

    struct Case {
        const char* on;  // the toggle turned on; "" none
        const char* language;
    };
    // The cases build on each other: the language carries over from one to the next, so the two
    // that change nothing come first, while it is still "de". With Toggle_ja first, they would
    // have to expect "ja".
    const Case cases[] = {{"", "de"}, {"Toggle", "de"}, {"Toggle_ja", "ja"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        settings->ShowLanguage();
        // ShowLanguage has just turned on the current language's toggle. Without clearing it, the
        // case with no toggle on would only choose "de" again.
        for (const char* name : {"Toggle_de", "Toggle_ja", "Toggle"})
            Toggle(name).SetIsOn(false);
        if (*c.on) Toggle(c.on).SetIsOn(true);
        settings->HideLanguage();
        EXPECT_EQ(manager->GetLanguage(), c.language);
        EXPECT_FALSE(panel->FindChild("Language")->ActiveSelf());
    }
    // The restart makes this a check of the saved value. The setting holds a DeviceLanguage value,
    // while the manager speaks in codes such as "ja".
    Restart();
    EXPECT_EQ(Puzzle::Player::GetSetting("language"), Engine::DeviceLanguage::Japanese);
}

// No UI has been set, so both the hide and the reset must work without one. The restart then reads
// from disk, which shows that the erasure was saved and that the sound setting outlived it.
TEST_F(SettingsPanel, WithoutAShellResetStillErasesProgressAndKeepsSettings) {
    Puzzle::Player::CompletePuzzle("Level_1");
    Puzzle::Player::AddItem("key");
    Puzzle::Player::SetSetting("sound", 0);
    EXPECT_TRUE(Engine::CallMethodOnObject(*panel, "HidePanel"));
    EXPECT_TRUE(Engine::CallMethodOnObject(*panel, "ResetGame"));
    Restart();
    EXPECT_FALSE(Puzzle::Player::PuzzleCompleted("Level_1"));
    EXPECT_FALSE(Puzzle::Player::HasItem("key"));
    EXPECT_EQ(Puzzle::Player::GetSetting("sound"), 0);
}

// The notch's 105 units count from the screen's edge: the letterbox bars around the canvas
// clear them first, and only the rest is pulled in.
TEST(DeviceLayout, OnlyWhatTheLetterboxDoesNotClearIsPulledIn) {
    using Device::IPhoneXVertical;
    const Engine::Vec2 canvas = Engine::World::ReferenceSize;
    // The inset is what remains of 105 after one bar, and not less than 0. Bars of about 209 leave
    // nothing, and no bars leave all 105. In the case after the loop, a canvas 2336 high on a 2436
    // screen has 100 to spare, 50 at each end, so 55 remain.
    for (const Engine::Vec2 screen : {Engine::Vec2{1125, 2436}, {1242, 2688}, {828, 1792}}) {
        EXPECT_EQ(IPhoneXVertical::InsetFor(screen, canvas), 0) << "bars of ~209 units";
        EXPECT_NEAR(IPhoneXVertical::InsetFor(screen, screen), 105, 1e-3) << "no bars";
    }
    // A canvas nearly as tall as the screen: the thin bars clear part of it.
    EXPECT_NEAR(IPhoneXVertical::InsetFor({1125, 2436}, {1125, 2336}), 55, 1e-3);
    // Canvas and screen are equal, so there are no bars to clear anything: the 0 comes from the
    // screen size alone, which is one pixel too narrow to match.
    EXPECT_EQ(IPhoneXVertical::InsetFor({1124, 2436}, {1124, 2436}), 0) << "not a notched screen";
    EXPECT_EQ(IPhoneXVertical::InsetFor({2436, 1125}, {2436, 1125}), 0) << "landscape";
}

// Three notched sizes, then three that are not: in each case the top and bottom offsets must end
// at 0, for the content and for the background alike.
TEST(DeviceLayout, TheBarsStayOutsideTheRoomOnNotchedScreens) {
    Puzzle::RegisterGameTypes();
    for (const Engine::Vec2 screen : {Engine::Vec2{1125, 2436},
                                      {1242, 2688},
                                      {828, 1792},
                                      {1124, 2436},
                                      {2436, 1125},
                                      {1080, 1920}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        // Set before the world is built, so that the components already see this size when they
        // start.
        Engine::Device::SetScreenSize(screen);
        Engine::World world;
        // The side offsets are 7 and -7 rather than 0, so an adjuster that overwrote the whole
        // offset instead of just its vertical part would be noticed.
        Engine::SceneObject* root = world.InstantiateJson(R"({"name": "Root", "children": [
          {"name": "Content", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [7, 0], "offsetMax": [-7, 0]},
           "components": [{"type": "Device.IPhoneXVertical"}]},
          {"name": "Back", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [7, 0], "offsetMax": [-7, 0]},
           "components": [{"type": "Device.IPhoneXVerticalBg"}]},
          {"name": "Label", "components": [{"type": "Engine.Text", "text": "?"}, {"type": "Platform.Version"}]}]})",
                                                          world.Root(), "layout");
        // The adjusters and the label do their work once started, so one frame is enough; the
        // driver is a temporary and the world lives on for the checks.
        Engine::HeadlessDriver(world).StepFrames(1);
        const Engine::RectTransform& content = root->FindChild("Content")->Rect();
        const Engine::RectTransform& back = root->FindChild("Back")->Rect();
        EXPECT_EQ(content.OffsetMin().y, 0);
        EXPECT_EQ(content.OffsetMax().y, 0);
        EXPECT_EQ(back.OffsetMin().y, 0);
        EXPECT_EQ(back.OffsetMax().y, 0);
        EXPECT_EQ(content.OffsetMin().x, 7) << "the sides stay";
        EXPECT_EQ(back.OffsetMax().x, -7);
        EXPECT_EQ(root->FindChild("Label")->GetComponent<Engine::Text>()->text, "Google Play");
    }
    // The screen size is shared by the whole process, so it is put back for the tests that run
    // later.
    Engine::Device::SetScreenSize(Engine::World::ReferenceSize);
}

}  // namespace
