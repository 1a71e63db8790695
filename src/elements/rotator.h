// Spins its object clockwise by 360 x speed degrees a frame until told to stop.
#pragma once

#include <string>
#include <vector>

#include "core/element.h"

namespace Puzzle {
namespace Elements {

class Rotator : public Core::Element {
public:
    float speed = 0;  // authored: turns per frame, independent of the frame time

    bool IsRotating() const { return rotating; }

    // "StartRotate" and "StopRotate"; anything else is ignored.
    void CallElement(const std::vector<std::string>& args) override;
    void Start() override;
    void Update(float deltaTime) override;
    float NextWake() const override { return rotating ? 0 : NeverWake; }

private:
    bool rotating = false;
};

}  // namespace Elements
}  // namespace Puzzle
