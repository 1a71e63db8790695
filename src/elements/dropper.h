// A target for items dropped from the inventory bar; it runs the clickAction of the clicker
// on its own object.
#pragma once

#include "core/element.h"
#include "engine/math.h"

namespace Engine {
class SceneObject;
}

namespace Puzzle {
namespace Elements {

class Dropper : public Core::Element {
public:
    // Switches a button on the same object along with the dropper.
    void SetEnable(bool enabled) override;
    // Called by DropAt for the dropper under the drop point.
    void OnDrop();
};

// The dropper a drop at this world position lands on among the active ones under level
// (the scene's object), first in depth-first order; null when none.
Dropper* FindDropper(Engine::SceneObject& level, Engine::Vec3 position);
// Hands a drop at this world position to the dropper under it; with none, plays "locked".
void DropAt(Engine::SceneObject& level, Engine::Vec3 position);

}  // namespace Elements
}  // namespace Puzzle
