// Easing curves: Penner's equations with the duration fixed at 1, in single precision.
// Each curve maps (start, end, value) to a float; value 0 gives start and value 1 gives end.
#pragma once

#include <string_view>

#include "engine/math.h"

namespace Util {

class Easing {
public:
    enum class Ease {
        Linear = 0,
        EaseInCubic = 1,
        EaseOutCubic = 2,
        EaseInOutCubic = 3,
        EaseInBounce = 4,
        EaseOutBounce = 5,
        EaseInOutBounce = 6,
        EaseInBack = 7,
        EaseOutBack = 8,
        EaseInOutBack = 9,
        EaseInElastic = 10,
        EaseOutElastic = 11,
        EaseInOutElastic = 12,
    };
    static constexpr int CurveCount = 13;

    // One shared function per curve; null means "no such curve".
    using Function = float (*)(float start, float end, float value);

    static float Linear(float start, float end, float value);  // the only curve that clamps
    static float EaseInCubic(float start, float end, float value);
    static float EaseOutCubic(float start, float end, float value);
    static float EaseInOutCubic(float start, float end, float value);
    static float EaseInBounce(float start, float end, float value);
    static float EaseOutBounce(float start, float end, float value);
    static float EaseInOutBounce(float start, float end, float value);
    static float EaseInBack(float start, float end, float value);
    static float EaseOutBack(float start, float end, float value);
    static float EaseInOutBack(float start, float end, float value);
    static float EaseInElastic(float start, float end, float value);
    static float EaseOutElastic(float start, float end, float value);
    static float EaseInOutElastic(float start, float end, float value);

    // Null for a value outside the enumeration.
    static Function GetEasingFunction(Ease easing);
    // Exact, case-sensitive match of the enumerator's name; null for anything else.
    static Function GetEasingFunction(std::string_view easing);
    // The enumerator's name ("EaseOutBack"); empty for a value outside the enumeration.
    static std::string_view NameOf(Ease easing);

    // The curve applied to each component. Only called with a value of Ease.
    static Engine::Vec3 Lerp(Engine::Vec3 start, Engine::Vec3 end, float value, Ease easing);
};

}  // namespace Util
