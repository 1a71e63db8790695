// A level built in code for the script tests: a scene whose script is written with the
// builders below, a fresh player store on a temporary persistent-data directory, a shell
// stand-in that records what the actions ask of it, and a sound player on a recording
// audio output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/element.h"
#include "core/game.h"
#include "core/scene.h"
#include "engine/audio.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "media/audio.h"
#include "records/scene_data.h"
#include "records/serializer.h"
#include "support/player_fixture.h"
#include "ui/game_ui.h"

namespace ScriptTest {

using Puzzle::Data::Command;
using Puzzle::Data::Condition;
using Puzzle::Data::ConditionGroup;
using Puzzle::Data::ExecGroup;
using Puzzle::Data::Executor;
using Puzzle::Data::SceneData;
using Strings = std::vector<std::string>;

inline Command Cmd(std::string name, const Strings& args = {}, float delay = 0, int range = 0,
                   float delayStep = 0) {
    Command c;
    c.name = std::move(name);
    c.args = args;
    c.delay = delay;
    c.range = range;
    c.delayStep = delayStep;
    return c;
}

inline Executor When(std::string condition, std::vector<Command> cmds) {
    Executor e;
    e.condition = std::move(condition);
    e.cmds = std::move(cmds);
    return e;
}

inline ExecGroup Group(std::string name, std::vector<Executor> execs) {
    ExecGroup g;
    g.name = std::move(name);
    g.execs = std::move(execs);
    return g;
}

// A group of one unconditional executor.
inline ExecGroup Group(std::string name, std::vector<Command> cmds) {
    return Group(std::move(name), std::vector<Executor>{When("", std::move(cmds))});
}

inline Condition Is(std::string name, const Strings& args = {}) {
    Condition c;
    c.name = std::move(name);
    c.args = args;
    return c;
}

inline ConditionGroup Conditions(std::string name, std::vector<Condition> conditions,
                                 bool orFlag = false, bool notFlag = false) {
    ConditionGroup g;
    g.name = std::move(name);
    g.conditions = std::move(conditions);
    g.orFlag = orFlag;
    g.notFlag = notFlag;
    return g;
}

// Records every call the actions make on the shell.
class RecordingUI : public Puzzle::UI::GameUI {
public:
    void Start() override {}  // no menu to load: the test places its level itself
    void SwitchScene(const std::string& name) override { calls.push_back("SwitchScene " + name); }
    void AddItem(const std::string& name) override { calls.push_back("AddItem " + name); }
    void RemoveItem(const std::string& name) override { calls.push_back("RemoveItem " + name); }
    void ShowCompleteEffect() override { calls.push_back("ShowCompleteEffect"); }
    void ShowResetEffect() override { calls.push_back("ShowResetEffect"); }
    void ShowHelpEffect() override { calls.push_back("ShowHelpEffect"); }
    std::vector<std::string> calls;
};

// Records the calls a script makes on an element or puzzler by name.
class ProbeElement : public Puzzle::Core::Element {
public:
    void CallElement(const std::vector<std::string>& args) override { calls.push_back(args); }
    void SetEnable(bool enabled) override {
        enables.push_back(enabled);
        Element::SetEnable(enabled);
    }
    std::vector<Strings> calls;
    std::vector<bool> enables;
};

class ProbePuzzler : public Puzzle::Core::Puzzler {
public:
    void CallPuzzler(const std::vector<std::string>& args) override { calls.push_back(args); }
    void SetEnable(bool enabled) override {
        enables.push_back(enabled);
        Puzzler::SetEnable(enabled);
    }
    std::vector<Strings> calls;
    std::vector<bool> enables;
};

class ScriptLevel : public PlayerStoreTest {
protected:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        world.SetAudioOutput(&audioOut);
        Engine::SceneObject& shell = world.Root().AddChild("Shell");
        ui = &shell.AddComponent<RecordingUI>();
        Puzzle::Game::SetUI(ui);
        shell.AddComponent<Engine::AudioSource>();
        audio = &shell.AddComponent<Puzzle::Audio>();
        click.path = "Sound/click";
        door.path = "Sound/door";
        audio->clips = {{"click", &click}, {"door", &door}};
        Puzzle::Game::SetGameAudio(audio);
        level = &world.Root().AddChild("Level");
        level->Rect().SetAnchorMin({0, 0});
        level->Rect().SetAnchorMax({1, 1});
        level->Rect().SetSizeDelta({0, 0});
    }
    void TearDown() override {
        Puzzle::Game::SetActiveScene(nullptr);
        Puzzle::Game::SetUI(nullptr);
        Puzzle::Game::SetGameAudio(nullptr);
        PlayerStoreTest::TearDown();
    }

    // Puts the scene on the level with this script; Begin() then starts it.
    Puzzle::Core::Scene& Load(const SceneData& data) {
        script.path = "Test/Script";
        script.bytes = VantorLib::Order::Serializer::WriteFile(data, "Test");
        auto component = std::make_unique<Puzzle::Core::Scene>();
        component->configAsset = &script;
        scene = &static_cast<Puzzle::Core::Scene&>(level->AddComponent(std::move(component)));
        return *scene;
    }
    // The first frame: the scene starts, registers and runs "init".
    Puzzle::Core::Scene& Begin(const SceneData& data) {
        Load(data);
        driver.StepFrames(1);
        return *scene;
    }

    Engine::SceneObject& Add(const std::string& name, Engine::SceneObject* parent = nullptr) {
        return (parent ? *parent : *level).AddChild(name);
    }

    // The variable (empty when unset) without the line GetData logs for a missing key.
    std::string Var(const std::string& key) {
        const std::string token = "{{" + key + "}}";
        const std::string value = scene->FilterArg(token);
        return value == token ? std::string() : value;
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.Lines().begin(), log.Lines().end(), line));
    }

    Engine::LogCapture log;
    // What the world's components point at outlives the world.
    Engine::RecordingAudioOutput audioOut;
    Engine::AudioClip click, door;
    Engine::DataAsset script;
    Engine::World world;
    Engine::HeadlessDriver driver{world};
    Engine::SceneObject* level = nullptr;
    Puzzle::Core::Scene* scene = nullptr;
    RecordingUI* ui = nullptr;
    Puzzle::Audio* audio = nullptr;
};

}  // namespace ScriptTest
