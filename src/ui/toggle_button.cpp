#include "ui/toggle_button.h"

#include <optional>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Util {

namespace {

Engine::Color Mix(Engine::Color a, Engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

void ToggleButton::Start() {
    Engine::Button::Start();
    // Off for good: taps neither click it nor change its look; only SetState does.
    SetEnabled(false);
}

Engine::Graphic* ToggleButton::TargetGraphic() const {
    if (Engine::Graphic* graphic = targetGraphic.Get()) return graphic;
    return Owner().GetComponent<Engine::Graphic>();
}

void ToggleButton::SetState(State next) {
    Engine::Color goal;
    switch (next) {
        case State::Normal:
            goal = colors.normal;
            break;
        case State::Highlighted:
            goal = colors.highlighted;
            break;
        case State::Pressed:
            goal = colors.pressed;
            break;
        case State::Disabled:
            goal = colors.disabled;
            break;
        default:
            return;  // a number from a script that names no state
    }
    state = next;
    if (fade) StopRoutine(fade);
    fade = 0;
    Engine::Graphic* graphic = TargetGraphic();
    if (!graphic) return;

    // The graphic belongs to this object or below it, so it outlives the routine; the Ref
    // still guards a target graphic authored elsewhere.
    Engine::Ref<Engine::Graphic> faded(graphic);
    const Engine::Color from = graphic->color;
    Engine::World& world = GetWorld();
    const float begin = world.Time();
    Engine::Routine routine;
    routine.firstDelay = 0;
    routine.step = [faded, from, goal, begin, &world]() -> std::optional<float> {
        Engine::Graphic* target = faded.Get();
        if (!target) return std::nullopt;
        const float t = (world.Time() + world.DeltaTime() - begin) / fadeDuration;
        if (t >= 1) {
            target->color = goal;
            return std::nullopt;
        }
        target->color = Mix(from, goal, t < 0 ? 0.0f : t);
        return 0.0f;
    };
    fade = StartRoutine(std::move(routine));
}

}  // namespace Util
