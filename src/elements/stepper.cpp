#include "elements/stepper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/game.h"
#include "core/scene.h"
#include "core/script_args.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "media/audio.h"

namespace Puzzle {
namespace Elements {

namespace {

// A position read back from a form (an angle, a height) can land a hair below the step it
// was set to; without this slack a Forward tap there would pick that same step again.
constexpr float kStepSlack = 1e-4f;

// A cycle of more steps than this could not be told apart in a float fraction; authored
// counts above it are taken as this many.
constexpr int kMaxSteps = 1 << 16;

// The largest integer not above x, held within the int range (NaN reads as 0), so that a
// position far off its cycle cannot overflow the cast.
long long Floor(float x) {
    if (std::isnan(x)) return 0;
    const double floored = std::floor(static_cast<double>(x));
    constexpr double kLimit = 2147483647.0;
    return static_cast<long long>(std::clamp(floored, -kLimit, kLimit));
}

// v brought into [0, 1], 1 itself kept (a full cycle); a non-finite v reads as 0.
float WrapFraction(float v) {
    if (!std::isfinite(v)) return 0;
    if (v < 0 || v > 1) v -= std::floor(v);
    return v;
}

}  // namespace

// --- Stepper --------------------------------------------------------------------------------

int Stepper::Step() const {
    if (target >= step) return target - step;
    if (target < 0) return target + step;
    return target;
}

void Stepper::StartStepper() {
    moving = false;
    target = 0;
    if (step < 1) {
        MakeInert("step " + std::to_string(step) + " is below 1");
        interval = 0;
        return;
    }
    if (step > kMaxSteps) {
        Engine::Log::Warning("elements", "Stepper [" + elementName + "]: step " +
                                             std::to_string(step) + " is more than " +
                                             std::to_string(kMaxSteps) + "; it counts " +
                                             std::to_string(kMaxSteps) + " steps.");
        step = kMaxSteps;
    }
    interval = 1.0f / static_cast<float>(step);
}

void Stepper::MakeInert(const std::string& why) {
    if (inert) return;
    inert = true;
    Engine::Log::Warning("elements", "Stepper [" + elementName + "]: " + why + "; it stays still.");
}

void Stepper::Start() {
    StartStepper();
}

void Stepper::CallElement(const std::vector<std::string>& args) {
    if (args.empty()) return;
    const std::string& command = args[0];
    if (command == "StartMove") {
        StartMove();
    } else if (command == "StopMove") {
        StopMove();
    } else if (command == "SetValue") {
        Core::Scene* scene = Game::ActiveScene();
        if (!scene || !Usable()) return;
        const std::string text = scene->GetData(elementName);  // logs a missing key
        if (text.empty()) return;
        const std::optional<int> n = Core::ParseInt(text);
        if (!n) {
            Engine::Log::Warning("elements", "Stepper [" + elementName +
                                                 "]: SetValue needs a whole number in the "
                                                 "variable " +
                                                 elementName + ", not \"" + text +
                                                 "\"; nothing changes.");
            return;
        }
        // Shows the position at once; target and value stay, the next input starts here. A
        // number past the cycle goes round it (or stops at its end on a form that clamps).
        long long shown = *n;
        if (shown < 0 || shown > step) {
            if (Wraps()) {
                shown %= step;
                if (shown < 0) shown += step;
            } else {
                shown = std::clamp<long long>(shown, 0, step);
            }
        }
        SetValue(static_cast<float>(shown) * interval);
    }
}

void Stepper::StartMove() {
    if (!Usable()) return;
    const float v = GetValue();
    moving = true;
    glideFrames = 0;
    // Wide, so that a reading off the cycle cannot overflow; what it picks stays in [0, step].
    long long next = target;
    switch (direction) {
        case Direction::Forward:
            next = Floor(v * static_cast<float>(step) + kStepSlack) + 1;
            if (next > step) next = loop ? next - step : step;
            break;
        case Direction::Backward:
            next = Floor(v * static_cast<float>(step) + kStepSlack) - 1;
            if (next < 0) next = loop ? next + step : 0;
            break;
        case Direction::Nearby:
            next = Floor((v + interval * 0.5f) * static_cast<float>(step));
            break;
    }
    target = static_cast<int>(std::clamp<long long>(next, 0, step));
    value = interval * static_cast<float>(target);
}

void Stepper::Update(float /*deltaTime*/) {
    if (!moving || !Usable()) return;
    const float v = GetValue();
    float distance = std::fabs(v - value);
    // On a form that wraps, 0 and a full cycle are one place: a glide that ends on one of
    // them must not read the other as a whole cycle away and go round again.
    if (Wraps()) distance = std::min(distance, std::fabs(1.0f - distance));
    // A speed of 0 or less would never get there: it arrives at once instead. So does a
    // glide that has taken longer than going twice round the cycle would.
    if (glideFrames < std::numeric_limits<int>::max()) ++glideFrames;
    if (speed <= 0 || !(distance > speed) || static_cast<float>(glideFrames) * speed > 2.0f) {
        Arrive();
        return;
    }
    float sign = 1;
    if (!Wraps()) {
        sign = value > v ? 1.0f : -1.0f;
    } else if (direction == Direction::Backward) {
        sign = -1;
    } else if (direction == Direction::Nearby) {
        sign = v < static_cast<float>(target) * interval ? 1.0f : -1.0f;
    }
    // Per frame, not per second.
    SetValue(v + sign * speed);
    // A form that rounds or clamps the step away (a whole-number slider, one whose range
    // stops short of the step) would hold the glide for ever: it arrives now instead.
    if (GetValue() == v) Arrive();
}

void Stepper::Arrive() {
    moving = false;
    SetValue(value);
    if (elementName.empty()) return;
    Core::Scene* scene = Game::ActiveScene();
    if (!scene) return;
    // The raw target: a full cycle reports step, not 0.
    const std::string reached = std::to_string(target);
    scene->SetData(elementName, reached);
    scene->Run(elementName + reached);
}

// --- CircleStepper --------------------------------------------------------------------------

float CircleStepper::GetValue() {
    // The rectangle keeps whatever angle it was given; the dial reads it within one turn.
    float z = std::fmod(Rect().LocalRotation(), 360.0f);
    if (z < 0) z += 360.0f;
    if (z >= 360.0f) z = 0;
    return z / -360.0f + 1.0f;
}

void CircleStepper::SetValue(float v) {
    Rect().SetLocalRotation((1.0f - v) * 360.0f);
}

void CircleStepper::OnPointerClick(Engine::PointerEventData& /*event*/) {
    if (!moving) StartMove();
}

// --- LineStepper ----------------------------------------------------------------------------

void LineStepper::Start() {
    StartStepper();
    if (!Usable()) return;
    const float height = Rect().Size().y * Rect().WorldScale().y;
    contentHeight = height * static_cast<float>(step) / (static_cast<float>(step) + 1.0f);
    startPosition = Rect().WorldPosition().y;
    if (!(contentHeight > 0)) MakeInert("its strip has no height");
}

float LineStepper::GetValue() {
    if (!(contentHeight > 0)) return 0;
    return WrapFraction((Rect().WorldPosition().y - startPosition) / contentHeight);
}

void LineStepper::SetValue(float v) {
    if (!std::isfinite(v)) return;
    v = WrapFraction(v);
    Engine::Vec3 p = Rect().WorldPosition();
    p.y = v * contentHeight + startPosition;
    Rect().SetWorldPosition(p);
}

void LineStepper::OnBeginDrag(Engine::PointerEventData& event) {
    if (moving || !Usable()) return;
    if (const auto p = Rect().ScreenPointToWorld(event.position, event.pressEventCamera)) {
        bias = Rect().WorldPosition().y - p->y;
    }
    if (sound.empty()) return;
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio(sound, false);
}

void LineStepper::OnDrag(Engine::PointerEventData& event) {
    if (moving || !Usable()) return;
    const auto p = Rect().ScreenPointToWorld(event.position, event.pressEventCamera);
    if (!p) return;
    // Past either end of the cycle the strip jumps one cycle and keeps following.
    float c = p->y + bias;
    if (c > contentHeight + startPosition) c -= contentHeight;
    if (c < startPosition) c += contentHeight;
    Engine::Vec3 position = Rect().WorldPosition();
    position.y = c;
    Rect().SetWorldPosition(position);
}

void LineStepper::OnEndDrag(Engine::PointerEventData& /*event*/) {
    if (!moving) StartMove();
}

// --- SliderStepper --------------------------------------------------------------------------

void SliderStepper::Start() {
    slider = Owner().GetComponent<Engine::Slider>();
    StartStepper();
}

bool SliderStepper::Usable() const {
    return Stepper::Usable() && slider.Get() != nullptr;
}

void SliderStepper::SetEnable(bool enabled) {
    Engine::Slider* widget = slider.Get();
    if (!widget) return;
    widget->SetEnabled(enabled);
    SetEnabled(enabled);
}

float SliderStepper::GetValue() {
    const Engine::Slider* widget = slider.Get();
    return widget ? widget->Value() : 0.0f;
}

void SliderStepper::SetValue(float v) {
    if (Engine::Slider* widget = slider.Get()) widget->SetValue(v);
}

void SliderStepper::OnBeginDrag(Engine::PointerEventData& /*event*/) {
    moving = false;  // the finger takes over from a glide
}

void SliderStepper::OnEndDrag(Engine::PointerEventData& /*event*/) {
    StartMove();
}

}  // namespace Elements
}  // namespace Puzzle
