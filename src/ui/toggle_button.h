// A button whose look is set by code only: it disables itself when it starts, so taps
// neither trigger it nor change its look.
#pragma once

#include "engine/component.h"
#include "engine/widgets.h"

namespace Util {

class ToggleButton : public Engine::Button {
public:
    // Same order as the button's own visual states.
    enum class State { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    void Start() override;
    // Fades the target graphic to the look of state over colors.fadeDuration; a number that
    // names no state is ignored.
    void SetState(State state);
    State CurrentState() const { return state; }

private:
    State state = State::Normal;
    Engine::RoutineId fade = 0;
};

}  // namespace Util
