#include "elements/dropper.h"

#include "core/game.h"
#include "core/scene.h"
#include "elements/clicker.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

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

}  // namespace Elements
}  // namespace Puzzle
