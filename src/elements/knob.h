// A knob that turns under the finger and passes the angle it was turned by to a puzzle
// that implements IRotator (found by name among the active scene's puzzlers).
#pragma once

#include <string>

#include "core/element.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace Puzzle {
namespace Elements {

class IRotator;

class Knob : public Core::Element,
             public Engine::IBeginDragHandler,
             public Engine::IDragHandler,
             public Engine::IEndDragHandler {
public:
    // Authored.
    std::string puzzleName;  // the puzzler that receives the rotation
    float rotateFactor = 0;  // degrees passed on per degree turned

    void Start() override;
    void OnBeginDrag(Engine::PointerEventData& event) override;
    void OnDrag(Engine::PointerEventData& event) override;
    void OnEndDrag(Engine::PointerEventData& event) override;

private:
    // The receiving puzzle while it lives; null without one (the knob still turns).
    IRotator* Rotator() const;
    // Degrees clockwise from straight above the knob's centre to p, in [0, 360).
    float FingerAngle(Engine::Vec3 p) const;

    bool rotating = false;
    float lastRotation = 0;
    float threshold = 0;  // radius of the dead zone around the centre, world units
    // Held weakly: the puzzler may go before the knob. rotator is valid while owner lives.
    Engine::Ref<Core::Puzzler> rotatorOwner;
    IRotator* rotator = nullptr;
};

}  // namespace Elements
}  // namespace Puzzle
