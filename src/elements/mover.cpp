#include "elements/mover.h"

#include "engine/scene_object.h"

namespace Puzzle {
namespace Elements {

void Mover::Start() {
    uiRect = &Rect();
    startPosition = uiRect->WorldPosition();
}

void Mover::CallElement(const std::vector<std::string>& args) {
    if (args.empty()) return;
    if (args[0] == "StartMove") {
        StartMove();
    } else if (args[0] == "MoveBack") {
        MoveBack();
    }
}

void Mover::StartMove() {
    moving = true;
    elapse = 0;
    from = Rect().WorldPosition();
    if (Engine::SceneObject* destination = target.Get()) to = destination->Rect().WorldPosition();
}

void Mover::StopMove() {
    if (!moving) return;
    moving = false;
    elapse = 0;
    Place(to);
}

void Mover::MoveBack() {
    from = Rect().WorldPosition();
    to = startPosition;
    elapse = 0;
    moving = true;
}

void Mover::Update(float deltaTime) {
    if (!moving) return;
    elapse += deltaTime;
    if (elapse >= duration) {
        elapse = duration;
        moving = false;
        Place(to);
        Core::RunGroup(endAction);
    }
    // Runs in the arrival frame too, after the end group: a move that group started is
    // already the one placed here (elapse 0, so the element stays at its new from).
    if (!moving && elapse == duration) {
        // Arrived: the curve's value at 1 is `to`; place it exactly, free of rounding.
        Place(to);
        return;
    }
    // A zero duration would divide 0 by 0: a fresh move stands at `from` until it arrives.
    const float fraction = duration > 0 ? elapse / duration : 0.0f;
    Place(Util::Easing::Lerp(from, to, fraction, easing));
}

void Mover::Place(Engine::Vec3 position) {
    Rect().SetWorldPosition(position);
}

}  // namespace Elements
}  // namespace Puzzle
