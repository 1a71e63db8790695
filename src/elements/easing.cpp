/*
 * Computes eased values between a start and an end for a progress value that normally runs from 0
 * to 1. Each curve is a plain function of start, end and value, so callers can pick one by
 * enumeration value or by name and keep the pointer. Both lookups read one constant table, and
 * Lerp uses the lookup by enumeration value to ease a vector. Apart from Linear, the curves do not
 * clamp progress, and the back and elastic ones leave the start-to-end range on purpose.
 */
#include "elements/easing.h"

#include <array>
#include <cmath>
#include <utility>

namespace Util {

namespace {

// Single-precision constants, as the curves have always used them.
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
// About 2.595. The in-out curve halves each side, so it needs the larger factor to still overshoot
// by about a tenth of the whole distance, as the one-sided curves do.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kPeriod = 0.3f;
constexpr float kPhase = kPeriod / 4;  // a quarter period: amplitude d, no arcsine

// Powers and sines are taken in double and rounded once, like the platform math helpers.
float Pow2(float exponent) {
    return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
}
float Sin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
// Gives -1 at u = 0, which is what lets the elastic curves meet their end points there.
float ElasticWave(float u) {
    return Sin((u - kPhase) * (2 * kPi) / kPeriod);
}

struct Entry {
    std::string_view name;
    Easing::Function function;
};

// In the order of the enumeration; filled once, at first use.
const std::array<Entry, Easing::CurveCount>& EasingFunctions() {
    // The enumeration value is the index, so a new curve needs its row at the same position. A
    // surplus row fails to compile, but a missing one leaves an empty name and a null function at
    // the end.
    static const std::array<Entry, Easing::CurveCount> table{{
        {"Linear", &Easing::Linear},
        {"EaseInCubic", &Easing::EaseInCubic},
        {"EaseOutCubic", &Easing::EaseOutCubic},
        {"EaseInOutCubic", &Easing::EaseInOutCubic},
        {"EaseInBounce", &Easing::EaseInBounce},
        {"EaseOutBounce", &Easing::EaseOutBounce},
        {"EaseInOutBounce", &Easing::EaseInOutBounce},
        {"EaseInBack", &Easing::EaseInBack},
        {"EaseOutBack", &Easing::EaseOutBack},
        {"EaseInOutBack", &Easing::EaseInOutBack},
        {"EaseInElastic", &Easing::EaseInElastic},
        {"EaseOutElastic", &Easing::EaseOutElastic},
        {"EaseInOutElastic", &Easing::EaseInOutElastic},
    }};
    return table;
}

}  // namespace

float Easing::Linear(float start, float end, float value) {
    // Progress outside 0 to 1 stops at the ends: from 0 to 10, a value of 1.2 gives 10.
    const float c = value < 0 ? 0.0f : (value > 1 ? 1.0f : value);
    return start + (end - start) * c;
}

float Easing::EaseInCubic(float start, float end, float value) {
    const float d = end - start;
    return d * value * value * value + start;
}

float Easing::EaseOutCubic(float start, float end, float value) {
    const float d = end - start;
    const float u = value - 1;
    return d * (u * u * u + 1) + start;
}

float Easing::EaseInOutCubic(float start, float end, float value) {
    const float d = end - start;
    float w = value / 0.5f;
    // w runs from 0 to 2, with the halves meeting at w = 1. From 0 to 1, value 0.25 gives w = 0.5
    // and 0.0625; value 0.75 gives 0.9375.
    if (w < 1) return d * 0.5f * w * w * w + start;
    w -= 2;
    return d * 0.5f * (w * w * w + 2) + start;
}

// Four parabolas of equal steepness. The first reaches the end at 1 / 2.75, and the later ones dip
// to 0.75, 0.9375 and 0.984375 of the way before touching it again.
float Easing::EaseOutBounce(float start, float end, float value) {
    const float d = end - start;
    float v = value;
    if (v < 1 / 2.75f) return d * (7.5625f * v * v) + start;
    if (v < 2 / 2.75f) {
        v -= 1.5f / 2.75f;
        return d * (7.5625f * v * v + 0.75f) + start;
    }
    if (v < 2.5f / 2.75f) {
        v -= 2.25f / 2.75f;
        return d * (7.5625f * v * v + 0.9375f) + start;
    }
    v -= 2.625f / 2.75f;
    return d * (7.5625f * v * v + 0.984375f) + start;
}

float Easing::EaseInBounce(float start, float end, float value) {
    const float d = end - start;
    return d - EaseOutBounce(0, d, 1 - value) + start;
}

// Each half runs a one-sided bounce over the full distance from 0 and halves it; start is added
// once, at the end.
float Easing::EaseInOutBounce(float start, float end, float value) {
    const float d = end - start;
    if (value < 0.5f) return EaseInBounce(0, d, value * 2) * 0.5f + start;
    return EaseOutBounce(0, d, value * 2 - 1) * 0.5f + d * 0.5f + start;
}

float Easing::EaseInBack(float start, float end, float value) {
    const float d = end - start;
    return d * value * value * ((kBack + 1) * value - kBack) + start;
}

// Passes the end by about a tenth of the distance near value 0.58, then settles back.
float Easing::EaseOutBack(float start, float end, float value) {
    const float d = end - start;
    const float u = value - 1;
    return d * (u * u * ((kBack + 1) * u + kBack) + 1) + start;
}

float Easing::EaseInOutBack(float start, float end, float value) {
    const float d = end - start;
    float w = value / 0.5f;
    if (w < 1) return d * 0.5f * (w * w * ((kBackInOut + 1) * w - kBackInOut)) + start;
    w -= 2;
    return d * 0.5f * (w * w * ((kBackInOut + 1) * w + kBackInOut) + 2) + start;
}

float Easing::EaseInElastic(float start, float end, float value) {
    const float d = end - start;
    // Exact comparisons: the ends never evaluate the sine.
    if (value == 0) return start;
    if (value == 1) return start + d;
    const float u = value - 1;
    return -(d * Pow2(10 * u) * ElasticWave(u)) + start;
}

float Easing::EaseOutElastic(float start, float end, float value) {
    const float d = end - start;
    if (value == 0) return start;
    // Without this the formula would finish about 0.0005 of the distance past the end, since 2^-10
    // times a sine of 0.5 remains.
    if (value == 1) return start + d;
    return d * Pow2(-10 * value) * ElasticWave(value) + d + start;
}

float Easing::EaseInOutElastic(float start, float end, float value) {
    const float d = end - start;
    if (value == 0) return start;
    const float w = value / 0.5f;
    if (w == 2) return start + d;
    // Same period as the one-sided curves (not the 0.45 some tables use).
    const float u = w - 1;
    // At w = 1 both branches give half the distance, so the curve has no jump there.
    if (w < 1) return -0.5f * (d * Pow2(10 * u) * ElasticWave(u)) + start;
    return d * Pow2(-10 * u) * ElasticWave(u) * 0.5f + d + start;
}

Easing::Function Easing::GetEasingFunction(Ease easing) {
    const int index = static_cast<int>(easing);
    if (index < 0 || index >= CurveCount) return nullptr;
    return EasingFunctions()[static_cast<std::size_t>(index)].function;
}

// The match is exact, so "linear" finds nothing; an unknown name yields null, which the caller
// must check before calling.
Easing::Function Easing::GetEasingFunction(std::string_view easing) {
    for (const Entry& entry : EasingFunctions()) {
        if (entry.name == easing) return entry.function;
    }
    return nullptr;
}

std::string_view Easing::NameOf(Ease easing) {
    const int index = static_cast<int>(easing);
    if (index < 0 || index >= CurveCount) return {};
    return EasingFunctions()[static_cast<std::size_t>(index)].name;
}

// Each axis is eased separately with the same progress, so the point stays on the straight line
// through start and end, even where a curve overshoots.
Engine::Vec3 Easing::Lerp(Engine::Vec3 start, Engine::Vec3 end, float value, Ease easing) {
    Function f = GetEasingFunction(easing);
    if (!f) f = &Easing::Linear;  // only reachable with a value cast from outside the enum
    return {f(start.x, end.x, value), f(start.y, end.y, value), f(start.z, end.z, value)};
}

}  // namespace Util
