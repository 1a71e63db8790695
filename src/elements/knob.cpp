#include "elements/knob.h"

#include <cmath>

#include "core/game.h"
#include "core/scene.h"
#include "elements/irotator.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace Elements {

void Knob::Start() {
    rotating = true;
    const Engine::Vec2 size = Rect().Size();
    const Engine::Vec3 scale = Rect().WorldScale();
    threshold = (size.x * scale.x + size.y * scale.y) * 0.125f;
}

IRotator* Knob::Rotator() const {
    return rotatorOwner.Get() ? rotator : nullptr;
}

float Knob::FingerAngle(Engine::Vec3 p) const {
    const Engine::Vec3 c = Rect().WorldPosition();
    float a = std::atan2(p.y - c.y, p.x - c.x) * -180.0f / 3.1415927f + 90.0f;
    if (a < 0) a += 360.0f;
    return a;
}

void Knob::OnBeginDrag(Engine::PointerEventData& /*event*/) {
    rotating = false;
    if (!Rotator()) {
        rotator = nullptr;
        rotatorOwner.Reset();
        if (Core::Scene* scene = Game::ActiveScene()) {
            Core::Puzzler* puzzler = scene->GetPuzzle(puzzleName);
            if (auto* found = dynamic_cast<IRotator*>(puzzler)) {
                rotatorOwner = puzzler;
                rotator = found;
            }
        }
    }
    if (IRotator* target = Rotator()) target->OnStartRotate();
}

void Knob::OnDrag(Engine::PointerEventData& event) {
    const auto point = Rect().ScreenPointToWorld(event.position, event.pressEventCamera);
    if (!point) return;
    const Engine::Vec3 p = *point;
    const Engine::Vec3 c = Rect().WorldPosition();
    // Too near the centre to give an angle: let go, and take hold again outside.
    if (std::hypot(p.x - c.x, p.y - c.y) < threshold) {
        rotating = false;
        return;
    }
    if (!rotating) {
        rotating = true;
        lastRotation = FingerAngle(p);
        return;
    }
    const float r = FingerAngle(p);
    const float delta = r - lastRotation;
    lastRotation = r;
    // The opposite of delta within [-180, 180], so crossing the top does not jump.
    float z = delta < -180.0f ? -360.0f - delta : -delta;
    if (z < -180.0f) z += 360.0f;
    // Kept within one turn, so a knob turned for long keeps its precision.
    Rect().SetLocalRotation(std::fmod(Rect().LocalRotation() + z, 360.0f));
    if (IRotator* target = Rotator()) target->Rotate(-(z * rotateFactor));
}

void Knob::OnEndDrag(Engine::PointerEventData& /*event*/) {
    if (IRotator* target = Rotator()) target->OnEndRotate();
}

}  // namespace Elements
}  // namespace Puzzle
