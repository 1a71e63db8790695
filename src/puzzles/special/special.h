// Components written for particular levels, both driven by the device's tilt (the y of the
// acceleration, in g): a clock whose hours pass faster the further the phone is tilted, and
// an element whose animation speeds up with the tilt.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/element.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Engine {
class Animator;
}

namespace Puzzle {
namespace Special {

class Clock : public Core::Puzzler {
public:
    // Hour names: index 0 is one, 11 is twelve, 12 the numeral for nought.
    static constexpr std::array<std::string_view, 13> clocks = {
        "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二", "零"};

    // Authored.
    std::int32_t targetClock = 0;                  // hour steps until the clock is done
    Engine::Ref<Engine::SceneObject> text1;        // face with the current hour (Engine.Text)
    Engine::Ref<Engine::SceneObject> text2;        // face with the incoming hour for "Change"
    Engine::Ref<Engine::SceneObject> slider;       // progress toward targetClock
    Engine::Ref<Engine::SceneObject> clockSlider;  // progress round the dial, over 11 steps

    void Start() override;
    void Update(float deltaTime) override;
    float NextWake() const override { return inert ? NeverWake : 0; }
    // Shows the current hour on text1; called by the authored "Change" clip when it ends.
    void UpdateText();

    int Step() const { return step; }

private:
    Engine::Animator* animator = nullptr;  // on our own object, so it lives as long as we do
    bool inert = false;
    float elapse = 0;
    float accelerate = 0;
    float total = 0;
    int step = 0;
};

class Accelerator : public Core::Element {
public:
    void Start() override;
    void Update(float deltaTime) override;
    float NextWake() const override { return 0; }  // samples the tilt on its clock

private:
    Engine::Animator* animator = nullptr;
    float elapse = 0;
    float accelerate = 0;
};

}  // namespace Special
}  // namespace Puzzle
