// What a puzzle implements to be turned by a knob. The knob finds it as a puzzler of the
// active scene by name, so an implementer is a Core::Puzzler as well.
#pragma once

namespace Puzzle {
namespace Elements {

class IRotator {
public:
    virtual ~IRotator() = default;
    // The knob was turned by angle degrees (clockwise positive), already times its factor.
    virtual void Rotate(float angle) = 0;
    // The finger was lifted.
    virtual void OnEndRotate() = 0;
    // A drag begins.
    virtual void OnStartRotate() = 0;
};

}  // namespace Elements
}  // namespace Puzzle
