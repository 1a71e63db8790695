// A level as a template, played headless: taps on clickers, an inventory-style drop through
// a drop (Elements::DropAt), a delayed command, the saved progress and the exact log lines.
#include "core/game.h"
#include "elements/dropper.h"
#include "game/register_types.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

// Names tie this template to the script: configAsset is the path the test stores the script under,
// and each clickAction is a group in LevelScript. Key and Door lie apart, so a tap on one cannot
// land on the other. Open starts inactive and is shown by the door group.
const char* kLevel = R"({
  "name": "Level_1",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Level_1"}],
  "children": [
    {"name": "Key", "rect": {"anchoredPosition": [-300, 0], "sizeDelta": [100, 100]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Clicker", "clickAction": "takeKey"}]},
    {"name": "Door", "rect": {"anchoredPosition": [200, 0], "sizeDelta": [200, 300]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Clicker", "clickAction": "door"},
                    {"type": "Puzzle.Elements.Dropper"}]},
    {"name": "Open", "active": false}
  ]
})";

// The two conditions ask the same question and the second is negated, so at any one moment exactly
// one of them holds.
SceneData LevelScript() {
    SceneData data;
    data.conditions = {Conditions("usingKey", {Is("UsingItem", {"key"})}),
                       Conditions("notUsingKey", {Is("UsingItem", {"key"})}, false, true)};
    // Executors are checked when they are reached, so their order in the door group matters: the
    // other way round, notUsingKey would be checked after RemoveItem had run. Init empties tries
    // so that the first failed attempt gives "x" and not "{{tries}}x".
    data.execs = {
        Group("init", {Cmd("SetData", {"tries", ""})}),
        Group("takeKey", {Cmd("AddItem", {"key"}), Cmd("SetVisible", {"Key", "false"})}),
        Group("door",
              {When("notUsingKey", {Cmd("SetData", {"tries", "{{tries}}x"})}),
               When("usingKey",
                    {Cmd("RemoveItem", {"key"}), Cmd("SetVisible", {"Open", "true"}),
                     Cmd("Complete", {"Level_1"}), Cmd("SwitchScene", {"Level_2"}, 1.5f)})}),
    };
    return data;
}

using TemplateTest = ScriptLevel;

TEST_F(TemplateTest, TapsAndADropPlayTheLevelAndSaveTheProgress) {
    // The template names its component types as strings, so they must be registered before it is
    // instantiated. The script's bytes likewise have to be in the resources before the scene
    // starts and loads them.
    Puzzle::RegisterGameTypes();
    world.GetResources().AddData("Test/Level_1",
                                 VantorLib::Order::Serializer::WriteFile(LevelScript(), "Level"));
    Engine::SceneObject* root = world.InstantiateJson(kLevel, *level, "Level_1.json");
    ASSERT_NE(root, nullptr) << ::testing::PrintToString(log.Lines());
    // The template brings its own Scene component, so the fixture's Begin is not used; after this
    // frame the scene has started and is the active one.
    driver.StepFrames(1);
    scene = Puzzle::Game::ActiveScene();
    ASSERT_NE(scene, nullptr);
    Engine::SceneObject& key = *root->FindChild("Key");
    Engine::SceneObject& door = *root->FindChild("Door");

    driver.Tap(Engine::HeadlessDriver::CenterOf(key));
    EXPECT_FALSE(key.ActiveSelf());
    EXPECT_TRUE(Puzzle::Player::HasItem("key"));
    driver.Tap(Engine::HeadlessDriver::CenterOf(door));  // not using the key: only a try
    EXPECT_EQ(Var("tries"), "x");
    EXPECT_EQ(scene->ClickedObject(), &door);

    // What an inventory slot does at the end of a drag of the key onto the door.
    Puzzle::Player::ActiveItem("key");
    const Engine::Vec2 at = Engine::HeadlessDriver::CenterOf(door);
    scene->SetLastClickPosition({at.x, at.y, 0});
    // The drop runs the same door group as the tap did, but now the key is the active item: the
    // first executor is passed over, so tries stays "x", and the second opens the door.
    Puzzle::Elements::DropAt(scene->Owner(), {at.x, at.y, 0});
    EXPECT_EQ(Var("tries"), "x");
    EXPECT_TRUE(root->FindChild("Open")->ActiveSelf());
    // The tap and the drop log the same line, as it names the group and not the executors that
    // passed.
    EXPECT_EQ(log.Lines(), (Strings{"Run action [init]", "Run action [takeKey]",
                                    "Run action [door]", "Run action [door]"}));

    EXPECT_TRUE(ui->calls.back() == "RemoveItem key") << "the switch waits for its delay";
    // Just past the 1.5 seconds the SwitchScene command was given.
    driver.Advance(1.6f);
    EXPECT_EQ(ui->calls, (Strings{"AddItem key", "RemoveItem key", "SwitchScene Level_2"}));

    // Reading back after a restart tests what was saved: the used key must not return, and the
    // level stays completed.
    Restart();  // the save file holds the progress
    EXPECT_TRUE(Puzzle::Player::AllItems().empty());
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("Level_1"));
}

}  // namespace
}  // namespace ScriptTest
