/*
 * Moves the function into a one-shot routine the caller must start.
 */
#include "core/delay.h"

#include <utility>

namespace Util {

Engine::Routine Delay::Invoke(std::function<void()> function, float delaySeconds) {
    return Engine::Routine::After(delaySeconds, std::move(function));
}

}  // namespace Util
