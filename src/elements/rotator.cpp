#include "elements/rotator.h"

#include <cmath>

#include "engine/scene_object.h"

namespace Puzzle {
namespace Elements {

void Rotator::CallElement(const std::vector<std::string>& args) {
    if (args.empty()) return;
    if (args[0] == "StartRotate") {
        rotating = true;
    } else if (args[0] == "StopRotate") {
        rotating = false;
    }
}

void Rotator::Start() {
    rotating = true;
}

void Rotator::Update(float /*deltaTime*/) {
    // Per frame, not per second; positive angles are counter-clockwise, so this turns
    // clockwise for a positive speed. Kept within one turn: an endless spin would otherwise
    // grow the angle until single precision makes it jitter.
    if (!rotating) return;
    Rect().SetLocalRotation(std::fmod(Rect().LocalRotation() - 360.0f * speed, 360.0f));
}

}  // namespace Elements
}  // namespace Puzzle
