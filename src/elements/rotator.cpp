#include "elements/rotator.h"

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
    // clockwise for a positive speed.
    if (rotating) Rect().Rotate(-360.0f * speed);
}

}  // namespace Elements
}  // namespace Puzzle
