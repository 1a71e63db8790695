// A small shell for the level-flow tests: the GameUI with its panels, bars and effects, a
// level list of level buttons, sound faces, a sound player on a recording output, and level
// templates held in memory ("Prefab/Level/Level_0" and the levels a test adds).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game.h"
#include "engine/audio.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "media/audio.h"
#include "support/player_fixture.h"
#include "ui/game_ui.h"
#include "ui/level_item.h"

namespace ShellTest {

// A level button as the shell's list has it: lock, picture, solved mark, clickable child.
inline std::string LevelButtonJson(int number) {
    // The number ties a button to its level: button 6 is "LevelButton_6" and its event carries
    // "Level_6", the name AddLevel(6) gives the level it stores.
    const std::string n = std::to_string(number);
    // Numbers count from 1 and fill four columns, 200 apart, from the top row down. Button 6 gets
    // column 1 and row 1, so it sits at (-100, 200); number 0 would give column -1, left of the
    // grid.
    const int col = (number - 1) % 4, row = (number - 1) / 4;
    return R"({"name": "LevelButton_)" + n + R"(", "rect": {"anchoredPosition": [)" +
           std::to_string(-300 + col * 200) + ", " + std::to_string(400 - row * 200) +
           R"(], "sizeDelta": [150, 150]},
      "components": [{"type": "Puzzle.UI.LevelItem", "lockName": "Lock", "iconName": "Icon",
                      "buttonName": "Button", "solvedName": "Solved"}],
      "children": [
        {"name": "Icon"}, {"name": "Lock"}, {"name": "Solved"},
        {"name": "Button", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Engine.Image"},
                        {"type": "Puzzle.UI.UIButton", "eventName": "Load",
                         "eventParam": "Level_)" +
           n + R"("}],
         "children": [{"name": "Text", "components": [{"type": "Engine.Text"}]}]}]})";
}

// Inventory slots, 200 px apart along the bottom bar, each with a flying icon.
inline std::string SlotsJson(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each slot but the first, so the array has no trailing one. The
        // std::string wrapper is needed because two character pointers cannot be added. Slots
        // count from 0: three of them stand at x 200, 400 and 600, and y 100 is half the height of
        // the bar.
        out += std::string(i ? ",\n" : "") + R"({"name": "Slot_)" + std::to_string(i) +
               R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
               std::to_string(200 + 200 * i) + R"(, 100], "sizeDelta": [150, 150]},
          "components": [{"type": "Engine.Image"}, {"type": "Puzzle.UI.UIItem"}],
          "children": [{"name": "Icon", "active": false,
            "components": [{"type": "Puzzle.Elements.Mover", "duration": 0.3},
                           {"type": "Engine.Image", "raycastTarget": false}],
            "children": [{"name": "IconFg", "components": [{"type": "Engine.Image"}]},
                         {"name": "IconBg", "components": [{"type": "Engine.Image"}]}]}]})";
    }
    return out;
}

// The paths in the GameUI fields match the children further down, so renaming or moving a child
// means changing both, and also the tests that look it up by path.
inline std::string ShellJson(int buttons = 20) {
    std::string list;
    // With 0 buttons the list stays empty and "Content" gets an empty array of children, which is
    // still valid JSON.
    for (int i = 1; i <= buttons; ++i)
        list += (i > 1 ? ",\n" : "") + LevelButtonJson(i);
    // Three literals make up the text, with the slots between the first two and the level buttons
    // between the last two. The first and second each end inside an open "children" array that the
    // next one closes.
    return R"({
  "name": "Shell",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [
    {"type": "Puzzle.UI.GameUI", "container": "Container", "transaction": "Transaction",
     "levelSelect": "LevelSelect", "itemPanel": "BottomBar/Inventory/ItemPanel", "helpPanel": "HelpPanel", "settingPanel": "SettingPanel",
     "topBar": "TopBar", "bottomBar": "BottomBar", "completeEffect": "CompleteEffect",
     "resetScene": "ResetEffect", "helpEffect": "HelpEffect", "soundOn": "SettingPanel/SoundOn",
     "soundOff": "SettingPanel/SoundOff"},
    {"type": "Engine.AudioSource"},
    {"type": "Puzzle.Audio", "clips": [{"name": "Click", "clip": "Sounds/click"},
                                        {"name": "hum", "clip": "Sounds/hum"}]}
  ],
  "children": [
    {"name": "Container", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    {"name": "TopBar", "children": [{"name": "LevelText", "components": [{"type": "Engine.Text"}]},
       {"name": "Back", "rect": {"anchoredPosition": [-400, 800]},
        "components": [{"type": "Engine.Image"},
                       {"type": "Puzzle.UI.UIButton", "eventName": "Back"}]}]},
    {"name": "BottomBar", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                   "sizeDelta": [0, 200]},
     "children": [{"name": "Inventory", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       "children": [
         {"name": "Group"},
         {"name": "ItemPanel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          "components": [{"type": "Puzzle.UI.ItemBar", "dropOutline": "Outline"}],
          "children": [)" +
           SlotsJson(3) + R"(]}]}]},
    {"name": "LevelSelect", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "children": [{"name": "InfoGroup", "children": [
       {"name": "ScrollView", "components": [{"type": "Engine.ScrollView"}]},
       {"name": "Content", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "children": [)" +
           list + R"(]}]}]},
    {"name": "HelpPanel"},
    {"name": "SettingPanel", "children": [{"name": "SoundOn"}, {"name": "SoundOff"}]},
    {"name": "HelpEffect", "active": false},
    {"name": "CompleteEffect"},
    {"name": "ResetEffect"},
    {"name": "Transaction"},
    {"name": "Outline", "active": false}
  ]
})";
}

// A level: a scene (without a script) and something to tap.
inline std::string LevelJson(const std::string& name) {
    // The name goes into the JSON as it is, so it must not hold a quote or a backslash.
    return R"({"name": ")" + name + R"(",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene"}]})";
}

// SetUp stores the level templates but makes no shell, so a test can add levels or prepare other
// JSON before it calls Boot. Find, Active and Current go through the pointers Boot sets and work
// only after it; Count and Loads read just the log.
class ShellLevel : public PlayerStoreTest {
protected:
    void SetUp() override {
        // The base comes first: it makes the new data directory and reloads the player store, so
        // nothing below sees an earlier test's data.
        PlayerStoreTest::SetUp();
        // Boot reads JSON that names components by type, so the types must be known by then.
        Puzzle::RegisterGameTypes();
        world.SetAudioOutput(&audioOut);
        world.GetResources().AddText("Prefab/Level/Level_0.json", R"({"name": "Menu"})");
        // Besides the menu only these levels are stored, though the default shell has buttons 1 to
        // 20. A test that opens another, such as Level_2, adds it first with AddLevel.
        for (const int n : {1, 3, 6, 12})
            AddLevel(n);
    }
    void TearDown() override {
        // These pointers are global, while the world is a member and is destroyed only after
        // TearDown. Clearing them here keeps the next test from reaching objects that are gone.
        Puzzle::Game::SetActiveScene(nullptr);
        Puzzle::Game::SetUI(nullptr);
        Puzzle::Game::SetGameAudio(nullptr);
        PlayerStoreTest::TearDown();
    }

    void AddLevel(int n) {
        const std::string name = "Level_" + std::to_string(n);
        world.GetResources().AddText("Prefab/Level/" + name + ".json", LevelJson(name));
    }

    // Instantiates the shell and runs its first frame: it starts at the main menu.
    Puzzle::UI::GameUI& Boot(const std::string& json = ShellJson(),
                             const std::string& startLevel = "") {
        shell = world.InstantiateJson(json, world.Root(), "Shell.json");
        EXPECT_NE(shell, nullptr) << ::testing::PrintToString(log.Lines());
        ui = shell->GetComponent<Puzzle::UI::GameUI>();
        // This has to come before the first frame, because that frame starts the shell. An empty
        // name leaves the GameUI's own default in place.
        if (!startLevel.empty()) ui->SetStartLevel(startLevel);
        driver.StepFrames(1);
        return *ui;
    }

    Engine::SceneObject& Find(const std::string& path) {
        Engine::SceneObject* found = shell->FindChild(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    bool Active(const std::string& path) { return Find(path).ActiveInHierarchy(); }
    // The template under the container, by name, or "" when there is none.
    std::string Current() {
        Engine::SceneObject* current = ui->CurrentTemplate();
        return current ? current->Name() : "";
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.Lines().begin(), log.Lines().end(), line));
    }
    // Switches to the template at path logged, each with its time ("Loaded P in 1.2 ms").
    int Loads(const std::string& path) const {
        // The " in " after the path keeps one level from matching another: "Loaded Level_1 in " is
        // no prefix of "Loaded Level_12 in 3 ms".
        const std::string head = "Loaded " + path + " in ";
        return static_cast<int>(
            std::count_if(log.Lines().begin(), log.Lines().end(), [&](const std::string& line) {
                // The time differs from run to run, so only the two ends of the line are compared.
                return line.starts_with(head) && line.ends_with(" ms");
            }));
    }

    // Members are destroyed in reverse order, so the log, declared first, is still there while the
    // others are built and torn down.
    Engine::LogCapture log;
    // It stands before the world, which is given its address in SetUp, so that it outlives the
    // world.
    Engine::RecordingAudioOutput audioOut;
    Engine::World world;
    Engine::HeadlessDriver driver{world};
    // The shell belongs to the world's tree; this pointer and ui only look into it and stay null
    // until Boot.
    Engine::SceneObject* shell = nullptr;
    Puzzle::UI::GameUI* ui = nullptr;
};

}  // namespace ShellTest
