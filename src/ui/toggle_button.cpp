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

void ToggleButton::SetState(State next) {
    const int index = static_cast<int>(next);
    if (index < static_cast<int>(State::Normal) || index > static_cast<int>(State::Disabled)) {
        return;
    }
    state = next;
    if (fade) StopRoutine(fade);
    fade = 0;

    Engine::Graphic* graphic = targetGraphic.Get();  // filled at Awake
    const Engine::Color from = graphic ? graphic->color : Engine::Color{};
    // The button works out the look's colour; being disabled, it shows it at once (its
    // own fade runs in Update, which a disabled component does not get), so the fade is
    // ours and runs as a routine, which does not stop for the enabled flag.
    ApplyLook(static_cast<Engine::SelectionState>(index), true);
    if (!graphic || colors.fadeDuration <= 0) return;
    const Engine::Color goal = graphic->color;
    graphic->color = from;

    Engine::Ref<Engine::Graphic> faded(graphic);
    Engine::World& world = GetWorld();
    const float length = colors.fadeDuration;
    const float begin = world.Time() + world.DeltaTime();  // game time now, in or between frames
    Engine::Routine routine;
    routine.step = [faded, from, goal, begin, length, &world]() -> std::optional<float> {
        Engine::Graphic* target = faded.Get();
        if (!target) return std::nullopt;
        const float t = (world.Time() + world.DeltaTime() - begin) / length;
        if (t >= 1) {
            target->color = goal;
            return std::nullopt;
        }
        target->color = Mix(from, goal, t < 0 ? 0.0f : t);
        return 0.0f;  // again next frame
    };
    fade = StartRoutine(std::move(routine));
}

}  // namespace Util
