// Keeps its object upright on screen however its parent turns: the figures on a dial that
// the player spins stay readable ("4", not "h").
#pragma once

#include "engine/component.h"

namespace Puzzle {
namespace UI {

class KeepUpright : public Engine::Component {
public:
    void Start() override;
    void Update(float deltaTime) override;

private:
    void Straighten();
};

}  // namespace UI
}  // namespace Puzzle
