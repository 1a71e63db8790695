// A timed routine that calls a function once after a delay, to be started on the component
// that should own it (it dies with that component).
#pragma once

#include <functional>

#include "engine/component.h"

namespace Util {

class Delay {
public:
    // Waits delaySeconds of game time once started, then calls function once.
    static Engine::Routine Invoke(std::function<void()> function, float delaySeconds);
};

}  // namespace Util
