// Switches pointer hits on or off for every graphic of an object's active subtree.
#pragma once

namespace Engine {
class SceneObject;
}

namespace Util {

class Raycast {
public:
    static void Enable(Engine::SceneObject& object);
    static void Disable(Engine::SceneObject& object);
    // Inactive descendants keep their flag.
    static void Set(Engine::SceneObject& object, bool enabled);
};

}  // namespace Util
