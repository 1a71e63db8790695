/*
 * Writes one flag to the graphics found and remembers no earlier values, so Enable after Disable
 * also turns on graphics that were off before.
 */
#include "ui/raycast.h"

#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace Util {

void Raycast::Enable(Engine::SceneObject& object) {
    Set(object, true);
}

void Raycast::Disable(Engine::SceneObject& object) {
    Set(object, false);
}

void Raycast::Set(Engine::SceneObject& object, bool enabled) {
    for (Engine::Graphic* graphic : object.GetComponentsInChildren<Engine::Graphic>(false)) {
        graphic->raycastTarget = enabled;
    }
}

}  // namespace Util
