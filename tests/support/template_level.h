// A level template played headless for the puzzle tests: the script fixture's world, shell
// stand-in and fresh player store, with the level given as inline JSON and its script built
// in code.
#pragma once

#include <string>
#include <string_view>

#include "core/game.h"
#include "game/register_types.h"
#include "support/scene_fixture.h"

namespace ScriptTest {

inline std::string Ran(const std::string& group) {
    return "Run action [" + group + "]";
}

class TemplateLevel : public ScriptLevel {
protected:
    // Registers the game's types, stores the script as a data asset at scriptPath (which the
    // template's scene names), instantiates the template and runs the first frame.
    Engine::SceneObject* Open(std::string_view json, const SceneData& script,
                              const std::string& scriptPath, std::string_view label) {
        Puzzle::RegisterGameTypes();
        world.GetResources().AddData(scriptPath,
                                     VantorLib::Order::Serializer::WriteFile(script, "Level"));
        root = world.InstantiateJson(json, *level, label);
        EXPECT_NE(root, nullptr) << ::testing::PrintToString(log.Lines());
        if (!root) return nullptr;
        driver.StepFrames(1);
        scene = Puzzle::Game::ActiveScene();
        return root;
    }
    // Leaves the level: the template and its timed calls go at the end of the frame.
    void Close() {
        if (root) root->Destroy();
        root = nullptr;
        driver.StepFrames(1);
    }
    template <class T>
    T& Get(const std::string& path) {
        Engine::SceneObject* object = path.empty() ? root : root->FindChild(path);
        EXPECT_NE(object, nullptr) << path;
        T* component = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }

    Engine::SceneObject* root = nullptr;
};

}  // namespace ScriptTest
