#include "elements/stepper.h"

#include <algorithm>
#include <cmath>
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

int Floor(float x) {
    return static_cast<int>(std::floor(x));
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
        // Shows the position at once; target and value stay, the next input starts here.
        SetValue(static_cast<float>(*n) * interval);
    }
}

void Stepper::StartMove() {
    if (!Usable()) return;
    const float v = GetValue();
    moving = true;
    switch (direction) {
        case Direction::Forward:
            target = Floor(v * static_cast<float>(step) + kStepSlack) + 1;
            if (target > step) target = loop ? target - step : step;
            break;
        case Direction::Backward:
            target = Floor(v * static_cast<float>(step) + kStepSlack) - 1;
            if (target < 0) target = loop ? target + step : 0;
            break;
        case Direction::Nearby:
            target = Floor((v + interval * 0.5f) * static_cast<float>(step));
            break;
    }
    value = interval * static_cast<float>(target);
}

void Stepper::Update(float /*deltaTime*/) {
    if (!moving || !Usable()) return;
    const float v = GetValue();
    float distance = std::fabs(v - value);
    // On a form that wraps, 0 and a full cycle are one place: a glide that ends on one of
    // them must not read the other as a whole cycle away and go round again.
    if (Wraps()) distance = std::min(distance, std::fabs(1.0f - distance));
    // A speed of 0 or less would never get there: it arrives at once instead.
    if (speed <= 0 || distance <= speed) {
        moving = false;
        SetValue(value);
        if (elementName.empty()) return;
        Core::Scene* scene = Game::ActiveScene();
        if (!scene) return;
        // The raw target: a full cycle reports step, not 0.
        const std::string reached = std::to_string(target);
        scene->SetData(elementName, reached);
        scene->Run(elementName + reached);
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
    contentHeight = height * static_cast<float>(step) / static_cast<float>(step + 1);
    startPosition = Rect().WorldPosition().y;
    if (!(contentHeight > 0)) MakeInert("its strip has no height");
}

float LineStepper::GetValue() {
    if (!(contentHeight > 0)) return 0;
    float x = (Rect().WorldPosition().y - startPosition) / contentHeight;
    if (x < 0) x += 1;
    if (x > 1) x -= 1;
    return x;
}

void LineStepper::SetValue(float v) {
    if (v < 0) v += 1;
    if (v > 1) v -= 1;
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
