#include "elements/dragable.h"

#include "core/element.h"
#include "core/game.h"
#include "engine/scene_object.h"
#include "media/audio.h"

namespace Puzzle {
namespace Elements {

void Dragable::StartMove() {
    to = startPositon;
    Mover::StartMove();
}

void Dragable::OnBeginDrag(Engine::PointerEventData& event) {
    if (moving) return;
    Owner().SetAsLastSibling();  // drawn above its siblings while dragged
    startPositon = Rect().WorldPosition();
    const auto point = Rect().ScreenPointToWorld(event.position, event.pressEventCamera);
    if (!point) return;
    // Kept so the element does not jump to put its pivot under the finger.
    bias = *point - Rect().WorldPosition();
}

void Dragable::OnDrag(Engine::PointerEventData& event) {
    if (moving) return;
    const auto point = Rect().ScreenPointToWorld(event.position, event.pressEventCamera);
    if (!point) return;
    const Engine::Vec3 p = *point;
    const Engine::Vec3 q = Rect().WorldPosition();
    switch (direction) {
        case Direction::Horizontal:
            Place({p.x - bias.x, q.y, q.z});
            break;
        case Direction::Vertical:
            Place({q.x, p.y - bias.y, q.z});
            break;
        case Direction::Both:
            Place(p - bias);
            break;
    }
}

void Dragable::OnPointerClick(Engine::PointerEventData& /*event*/) {
    if (moving) return;
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio("slide", false);
}

void Dragable::OnEndDrag(Engine::PointerEventData& /*event*/) {
    if (moving) return;
    Cell* cell = Owner().GetComponent<Cell>();
    if (!cell) return;
    // Refused: glide back to where the drag began (or to target), saying so.
    if (cell->Drop()) return;
    StartMove();
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio("locked", false);
}

}  // namespace Elements
}  // namespace Puzzle
