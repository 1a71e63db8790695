// Dial puzzles, whose input comes from turning things, and the integer-list holder they
// author their answers with:
//   Clock    a clock face set by a knob; each release is rounded to five minutes and
//            matched against answer sequences of times;
//   SafeBox  a set of stepper dials judged on "Check" against answer combinations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/element.h"
#include "elements/irotator.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace Elements {
class Stepper;
}
}  // namespace Puzzle

namespace Util {

// One array of integers, so that an authored field can be a list of integer lists:
// "answer": [{"data": [12, 24]}, {"data": [12, 36]}].
struct IntArray {
    std::vector<std::int32_t> data;
};

}  // namespace Util

namespace Puzzle {
namespace Puzzles {

class Clock : public Core::Puzzler, public Elements::IRotator {
public:
    static constexpr float twelveHour = 4320;  // the dial's cycle: twelve hours of 360

    // Authored.
    Engine::Ref<Engine::SceneObject> hourHand;
    Engine::Ref<Engine::SceneObject> minuteHand;  // may carry a CircleStepper
    std::vector<Util::IntArray> answer;  // sequences of clock positions in five-minute steps
    std::string correctAction;
    std::string wrongAction;

    void Start() override;
    // Turns the hands by angle minute-hand degrees (clockwise positive).
    void Rotate(float angle) override;
    // Rounds to five minutes and judges the time.
    void OnEndRotate() override;
    void OnStartRotate() override {}

    float Time() const { return time; }
    int Position() const { return static_cast<int>(time / 30); }

private:
    void SetHourHand();

    float time = 0;  // minute-hand degrees from twelve o'clock, in [0, twelveHour)
    int cursor = 0;  // entries of the current group matched
    int group = -1;  // the group being entered, -1 when none
};

class SafeBox : public Core::Puzzler {
public:
    // Authored.
    std::vector<Util::IntArray> answer;  // entry j: the step dial j must show
    std::vector<Engine::Ref<Elements::Stepper>> steppers;

    // "Check"; anything else is ignored.
    void CallPuzzler(const std::vector<std::string>& args) override;
    // Runs the group of the first combination all dials show (puzzlerName and its index).
    void Check();
};

}  // namespace Puzzles
}  // namespace Puzzle
