#include "elements/clicker.h"

#include "core/game.h"
#include "core/scene.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace Puzzle {
namespace Elements {

void Clicker::SetEnable(bool enabled) {
    if (auto* button = Owner().GetComponent<Engine::Button>()) button->SetEnabled(enabled);
    SetEnabled(enabled);
}

void Clicker::OnPointerClick(Engine::PointerEventData& event) {
    Core::Scene* scene = Game::ActiveScene();
    if (!scene) return;
    // Both facts are in place before the group runs, so its commands already see them.
    scene->SetClickedObject(&Owner());
    if (clickAction.empty()) return;
    if (auto point = Rect().ScreenPointToWorld(event.position, event.pressEventCamera)) {
        scene->SetLastClickPosition(*point);
    }
    scene->Run(clickAction);
}

void Clicker::OnPointerUp(Engine::PointerEventData& /*event*/) {
    Core::RunGroup(upAction);
}

void Clicker::OnPointerDown(Engine::PointerEventData& /*event*/) {
    Core::RunGroup(downAction);
}

}  // namespace Elements
}  // namespace Puzzle
