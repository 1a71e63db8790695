/*
 * Cancels the parent's rotation at the start and on every update.
 */
#include "ui/keep_upright.h"

#include "engine/scene_object.h"

namespace Puzzle {
namespace UI {

void KeepUpright::Start() {
    Straighten();
}

void KeepUpright::Update(float) {
    Straighten();
}

void KeepUpright::Straighten() {
    const Engine::SceneObject* parent = Owner().Parent();
    // A parent turned by 30 gives -30, so the two sum to 0.
    Rect().SetLocalRotation(parent ? -parent->Rect().WorldRotation() : 0);
}

}  // namespace UI
}  // namespace Puzzle
