// A mover glides its UI object to a destination in `duration` seconds along an easing curve
// and runs `endAction` on arrival.
#pragma once

#include <string>
#include <vector>

#include "core/element.h"
#include "elements/easing.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace Elements {

class Mover : public Core::Element {
public:
    // Authored.
    float duration = 0;                       // seconds; <= 0 arrives in the first frame
    Engine::Ref<Engine::SceneObject> target;  // when set, every StartMove heads here
    Util::Easing::Ease easing = Util::Easing::Ease::Linear;
    std::string endAction;  // group run on arrival; empty means none

    // Write-only `To`: the destination for a StartMove without a target.
    void SetTo(Engine::Vec3 position) { to = position; }
    bool IsMoving() const { return moving; }

    // "StartMove" and "MoveBack" from scripts; anything else is ignored.
    void CallElement(const std::vector<std::string>& args) override;
    // Starts (or restarts, from where the element stands) a move to `target` or to `to`.
    virtual void StartMove();
    // Finishes a move in progress at once, at `to`, without running endAction.
    virtual void StopMove();
    // Heads back to where the element stood when it started; `target` is not consulted.
    virtual void MoveBack();

    void Start() override;                  // takes uiRect and startPosition
    void Update(float deltaTime) override;  // the move step
    float NextWake() const override { return moving ? 0 : NeverWake; }

protected:
    // Places the element's pivot at a world position.
    void Place(Engine::Vec3 position);

    bool moving = false;
    Engine::RectTransform* uiRect = nullptr;  // own object's rectangle; lives as long as we do
    float elapse = 0;
    Engine::Vec3 from;
    Engine::Vec3 to;
    Engine::Vec3 startPosition;
};

}  // namespace Elements
}  // namespace Puzzle
