#include "elements/dropper.h"

#include "core/game.h"
#include "core/scene.h"
#include "elements/clicker.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "media/audio.h"

namespace Puzzle {
namespace Elements {

void Dropper::SetEnable(bool enabled) {
    if (auto* button = Owner().GetComponent<Engine::Button>()) button->SetEnabled(enabled);
    SetEnabled(enabled);
}

void Dropper::OnDrop() {
    // A dropper without a clicker is an authoring slip: nothing to run.
    const Clicker* clicker = Owner().GetComponent<Clicker>();
    if (!clicker) return;
    // Unlike a click, an empty clickAction is still asked for (and logged as not found).
    if (Core::Scene* scene = Game::ActiveScene()) scene->Run(clicker->clickAction);
}

Dropper* FindDropper(Engine::SceneObject& level, Engine::Vec3 position) {
    // Rectangles anew at every drop: droppers may have moved. Only the object's activity
    // counts, not the dropper's own enabled flag. The rectangle runs from the first to the
    // third world corner as they stand, so a dropper turned half round spans nothing.
    for (Dropper* dropper : level.GetComponentsInChildren<Dropper>(false)) {
        if (Core::DropRect(dropper->Rect()).Contains(position.XY())) return dropper;
    }
    return nullptr;
}

void DropAt(Engine::SceneObject& level, Engine::Vec3 position) {
    if (Dropper* dropper = FindDropper(level, position)) {
        dropper->OnDrop();
    } else if (Audio* audio = Game::GameAudio()) {
        // Nothing takes the item: it says so as it goes back.
        audio->PlayAudio("locked", false);
    }
}

}  // namespace Elements
}  // namespace Puzzle
