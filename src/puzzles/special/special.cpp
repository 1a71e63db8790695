/*
 * Turns device tilt into motion for two components, each sampling the y acceleration every half
 * second and holding the value in between. The clock adds the cube of the tilt above a threshold
 * to a running total each frame, and each time the total passes a limit it moves one hour on, with
 * texts, triggers and sliders following. The other component feeds the tilt to its animator and
 * speeds up one particular state.
 */
#include "puzzles/special/special.h"

#include <algorithm>
#include <string>

#include "core/game.h"
#include "core/lint_facts.h"
#include "engine/animator.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/widgets.h"
#include "player/player.h"
#include "puzzles/puzzle_types.h"
#include "ui/game_ui.h"

namespace Puzzle {
namespace Special {

namespace {

// Device tilt is read twice a second; the drive holds between samples.
constexpr float kSampleSeconds = 0.5f;
constexpr float kThreshold = 0.3f;  // g of y tilt that moves nothing
// At a reading of 1.0 the drive is 0.7 cubed, or 0.343 a frame, so 146 frames take the total past
// 50 and the next frame makes the step.
constexpr float kStepDrive = 50;    // accumulated drive for one hour step

// A reference left unset or an object without the widget is skipped, so a level may leave out a
// text; SetSlider does the same.
void SetText(Engine::SceneObject* object, std::string_view text) {
    if (!object) return;
    if (auto* widget = object->GetComponent<Engine::Text>()) widget->text = std::string(text);
}

void SetSlider(Engine::SceneObject* object, float value) {
    if (!object) return;
    if (auto* widget = object->GetComponent<Engine::Slider>()) widget->SetValue(value);
}

}  // namespace

void Clock::Start() {
    animator = Owner().GetComponent<Engine::Animator>();
    elapse = accelerate = total = 0;
    step = 0;
    SetText(text1.Get(), clocks[0]);
    SetText(text2.Get(), clocks[1]);
    Puzzler::Start();
    // The sliders divide by the target; without one the clock has nowhere to go.
    inert = targetClock <= 0;
    if (inert) {
        Engine::Log::Warning("puzzle", "Clock \"" + puzzlerName + "\": targetClock " +
                                           std::to_string(targetClock) +
                                           " is not above 0; the clock stays still.");
    }
}

void Clock::Update(float deltaTime) {
    if (inert) return;
    elapse += deltaTime;
    if (elapse >= kSampleSeconds) {
        elapse = 0;
        // Clamped at 0, so tilting the other way stops the clock but cannot turn it back.
        accelerate = std::max(0.0f, Engine::Device::Acceleration().y - kThreshold);
    }
    // The test comes before this frame's drive is added.
    if (total > kStepDrive) {
        total = 0;
        ++step;
        // Tested before the twelfth step, so a target of 12 completes here. Since step only grows,
        // the complete group runs once per Start.
        if (step == targetClock) {
            if (animator) animator->SetTrigger("Show");
            Core::RunGroup("complete");
        } else if (step == 12) {
            if (Player::PuzzleCompleted("Level_12_Started")) {
                if (animator) animator->SetTrigger("Continue");
                if (UI::GameUI* ui = Game::UI()) ui->ShowCompleteEffect();
            }
        } else if (step < targetClock) {
            // The table has 13 entries, so steps beyond 12 keep showing the last. Only text2
            // changes now; text1 keeps the old hour until UpdateText.
            SetText(text2.Get(), clocks[static_cast<std::size_t>(std::min(step, 12))]);
            if (animator) animator->SetTrigger("Change");
        }
    }
    // Per frame, so the pace follows the frame rate.
    total += accelerate * accelerate * accelerate;
    const float part = total / kStepDrive;
    const float s = static_cast<float>(step);
    const float target = static_cast<float>(targetClock);
    // With targetClock 4, step 1 and total 25, part is 0.5 and the slider stands at 0.25 + 0.125 =
    // 0.375.
    SetSlider(slider.Get(), step < targetClock ? s / target + part / target : 1.0f);
    SetSlider(clockSlider.Get(), step < 12 ? s / 11.0f + part / 11.0f : 1.0f);
}

void Clock::UpdateText() {
    SetText(text1.Get(), clocks[static_cast<std::size_t>(std::min(step, 12))]);
}

void Accelerator::Start() {
    animator = Owner().GetComponent<Engine::Animator>();
    elapse = 0;
    accelerate = 0;
}

void Accelerator::Update(float deltaTime) {
    elapse += deltaTime;
    if (elapse < kSampleSeconds) return;
    elapse = 0;
    accelerate = std::max(0.0f, Engine::Device::Acceleration().y);
    if (!animator) return;
    // The animator gets the whole tilt; the threshold is taken off only afterwards, for the
    // playback speed.
    animator->SetFloat("Speed", accelerate);
    accelerate = std::max(accelerate - kThreshold, 0.0f);
    // A reading of 0.8 leaves 0.5 and plays at 1 + 4 * 0.5 = 3 times normal speed. The state is
    // checked only at a sample, so a state change may take up to half a second to show in the
    // speed.
    animator->speed = animator->CurrentStateName() == "Wt_Anim" ? 1 + 4 * accelerate : 1.0f;
}

namespace {

void LintClock(const Core::LintComponent& c, Core::LintFacts& out) {
    // The group name is fixed in the code rather than held in a field, so it is reported here by
    // hand.
    out.groups.push_back({c.Path("targetClock"), "complete"});
    if (c.Number("targetClock").value_or(0) < 1) {
        out.faults.emplace_back(c.Path("targetClock"),
                                "targetClock is below 1; the clock stays still");
    }
}

}  // namespace

void RegisterSpecialTypes() {
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
    if (registry.Find("Puzzle.Special.Clock")) return;
    registry.Register<Clock>("Puzzle.Special.Clock")
        .Base<Core::Puzzler>()
        .Field("targetClock", &Clock::targetClock)
        .Field("text1", &Clock::text1)
        .Field("text2", &Clock::text2)
        .Field("slider", &Clock::slider)
        .Field("clockSlider", &Clock::clockSlider)
        .Method("UpdateText", &Clock::UpdateText);
    registry.Register<Accelerator>("Puzzle.Special.Accelerator").Base<Core::Element>();
    // Neither writes a variable.
    Core::DeclareLintFields("Puzzle.Special.Clock", {});
    Core::DeclareLintFields("Puzzle.Special.Accelerator", {});
    Core::RegisterLintReader("Puzzle.Special.Clock", LintClock);
}

}  // namespace Special
}  // namespace Puzzle
