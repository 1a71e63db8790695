// A small level built in code for the element tests: a scene on an object spanning the
// canvas, a level script of named groups, and helpers to add UI objects at world points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/element.h"
#include "core/game.h"
#include "core/scene.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "records/scene_data.h"
#include "records/serializer.h"

namespace ElementTest {

// A group of commands; each command is an action name and its arguments.
struct Group {
    std::string name;
    std::vector<std::vector<std::string>> commands;
};

inline Puzzle::Data::SceneData MakeScript(std::initializer_list<Group> groups) {
    Puzzle::Data::SceneData data;
    for (const Group& group : groups) {
        Puzzle::Data::ExecGroup exec;
        exec.name = group.name;
        Puzzle::Data::Executor executor;
        for (const auto& command : group.commands) {
            Puzzle::Data::Command cmd;
            cmd.name = command.front();
            cmd.args.assign(command.begin() + 1, command.end());
            executor.cmds.push_back(std::move(cmd));
        }
        exec.execs.push_back(std::move(executor));
        data.execs.push_back(std::move(exec));
    }
    return data;
}

// Records what the scene looked like each time a script called it by name.
class Probe : public Puzzle::Core::Element {
public:
    struct Call {
        std::vector<std::string> args;
        Engine::SceneObject* clicked = nullptr;
        Engine::Vec3 lastClick;
    };
    std::vector<Call> calls;

    void CallElement(const std::vector<std::string>& args) override {
        Puzzle::Core::Scene* scene = Puzzle::Game::ActiveScene();
        calls.push_back({args, scene ? scene->ClickedObject() : nullptr,
                         scene ? scene->LastClickPosition() : Engine::Vec3{}});
    }
};

class TestLevel {
public:
    // Written with braces: TestLevel level{{"open", {{"SetData", "door", "open"}}}, ...}.
    TestLevel(std::initializer_list<Group> groups = {})
        : driver(world), level(world.Root().AddChild("Level")) {
        Stretch(level);
        script.path = "Test/Script";
        script.bytes = VantorLib::Order::Serializer::WriteFile(MakeScript(groups), "Test");
        auto component = std::make_unique<Puzzle::Core::Scene>();
        component->configAsset = &script;
        scene = &static_cast<Puzzle::Core::Scene&>(level.AddComponent(std::move(component)));
    }
    ~TestLevel() { Puzzle::Game::SetActiveScene(nullptr); }

    static void Stretch(Engine::SceneObject& object) {
        object.Rect().SetAnchorMin({0, 0});
        object.Rect().SetAnchorMax({1, 1});
        object.Rect().SetSizeDelta({0, 0});
    }

    // A UI object whose pivot (its centre) sits at world point center, with an image that
    // takes pointer hits. The level spans the canvas, so world = screen here.
    Engine::SceneObject& Add(const std::string& name, Engine::Vec2 center, Engine::Vec2 size,
                             Engine::SceneObject* parent = nullptr, bool image = true) {
        Engine::SceneObject& object = (parent ? *parent : level).AddChild(name);
        object.Rect().SetSizeDelta(size);
        object.Rect().SetWorldPosition({center.x, center.y, 0});
        if (image) object.AddComponent<Engine::Image>();
        return object;
    }

    // Runs the first frame: starts the scene (which registers elements and runs "init").
    void Start() { driver.StepFrames(1); }

    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.Lines().begin(), log.Lines().end(), line));
    }
    // The lines among `of` in the order they were logged.
    std::vector<std::string> Only(const std::vector<std::string>& of) const {
        std::vector<std::string> out;
        for (const std::string& line : log.Lines()) {
            if (std::find(of.begin(), of.end(), line) != of.end()) out.push_back(line);
        }
        return out;
    }

    Engine::LogCapture log;
    Engine::World world;
    Engine::HeadlessDriver driver;
    Engine::DataAsset script;
    Engine::SceneObject& level;
    Puzzle::Core::Scene* scene = nullptr;
};

inline std::string Ran(const std::string& group) {
    return "Run action [" + group + "]";
}

}  // namespace ElementTest
