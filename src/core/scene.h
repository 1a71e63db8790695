// The scene: the interpreter of a level's script and the directory of its objects,
// elements and puzzlers. One sits on the root object of every level template.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "records/scene_data.h"

namespace Engine {
class SceneObject;
}

namespace Puzzle {
namespace Core {

class Element;
class Puzzler;

class Scene : public Engine::Component {
public:
    static constexpr float showHelpTime = 60.0f;

    // The level script bytes (an ord file), set in the level template.
    const Engine::DataAsset* configAsset = nullptr;

    void Awake() override;   // reads the script
    void Start() override;   // becomes the active scene, registers, runs "init"
    void Update(float deltaTime) override;  // help timer
    void OnDestroy() override;

    void Run(const std::string& name);
    void Execute(const std::vector<Data::Executor>& actions);
    bool Check(const std::string& name);

    Engine::SceneObject* GetSceneObject(const std::string& node);
    static Engine::SceneObject* FindDeepChild(Engine::SceneObject& parent, const std::string& name);

    std::string GetData(const std::string& key);
    void SetData(const std::string& key, const std::string& value);

    void CallPuzzler(const std::string& name, const std::vector<std::string>& args);
    void CallElement(const std::string& name, const std::vector<std::string>& args);
    void SetElementEnable(const std::string& name, bool enable);
    void SetPuzzlerEnable(const std::string& name, bool enable);
    Puzzler* GetPuzzle(const std::string& name);
    void OnDrop(Engine::Vec3 position);

    std::vector<std::string> FilterArgs(const std::vector<std::string>& args);
    std::string FilterArg(const std::string& arg);
    void DelayExec(const std::string& action, std::vector<std::string> args, float delay);

    Engine::Vec3 LastClickPosition() const { return lastClickPosition; }
    void SetLastClickPosition(Engine::Vec3 p) { lastClickPosition = p; }
    Engine::SceneObject* ClickedObject() const { return clickedObject.Get(); }
    void SetClickedObject(Engine::SceneObject* object) { clickedObject = object; }

    // None when the asset is not a record file.
    const Data::SceneData* Config() const { return config ? &*config : nullptr; }

private:
    // Implementation members are the interpreter's (see scene.cpp).
    std::unordered_map<std::string, std::string> env;
    std::unordered_map<std::string, Engine::Ref<Engine::SceneObject>> objects;
    std::unordered_map<std::string, Engine::Ref<Element>> elements;
    std::unordered_map<std::string, Engine::Ref<Puzzler>> puzzlers;
    std::optional<Data::SceneData> config;
    float elapse = 0;
    Engine::Vec3 lastClickPosition;
    Engine::Ref<Engine::SceneObject> clickedObject;
    int runDepth = 0;
};

}  // namespace Core
}  // namespace Puzzle
