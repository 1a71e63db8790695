// Steppers rest only on `step` evenly spaced positions of one cycle. The position is a
// fraction from 0 to 1 read and written through GetValue/SetValue, which each variant binds
// to a visible form: a dial's angle, a reel's height, a slider's value. After each input
// the stepper glides `speed` a frame to the step its direction rule picks, then writes the
// step into the scene variable of its name and runs the group of its name and the step.
#pragma once

#include <string>
#include <vector>

#include "core/element.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace Engine {
class Slider;
}

namespace Puzzle {
namespace Elements {

class Stepper : public Core::Element {
public:
    enum class Direction { Forward = 0, Backward = 1, Nearby = 2 };

    // Authored.
    float speed = 0;  // fraction moved per frame; <= 0 arrives in the first glide frame
    int step = 0;     // steps in a cycle; below 1 the stepper stays still
    bool loop = false;
    Direction direction = Direction::Forward;

    // The step reached, brought into [0, step): a full cycle reads 0.
    int Step() const;
    int Target() const { return target; }
    bool IsMoving() const { return moving; }

    // "StartMove", "StopMove" and "SetValue" (from the variable of the stepper's name).
    void CallElement(const std::vector<std::string>& args) override;
    void Start() override;
    void Update(float deltaTime) override;  // the glide step
    float NextWake() const override { return moving && Usable() ? 0 : NeverWake; }

    virtual float GetValue() { return 0; }
    virtual void SetValue(float /*v*/) {}

    // Picks the next step from where the stepper stands and starts gliding.
    void StartMove();
    void StopMove() { moving = false; }

protected:
    // Whether GetValue wraps round the cycle's ends. A form that clamps instead glides
    // straight towards the step it picked, whatever the direction rule.
    virtual bool Wraps() const { return true; }
    // False when the stepper cannot move: a step count below 1 (logged once at start).
    virtual bool Usable() const { return !inert; }
    void StartStepper();  // the shared part of every variant's start
    // Logs once why the stepper cannot move and keeps it still from then on.
    void MakeInert(const std::string& why);
    // Ends the glide on value and reports the step reached.
    void Arrive();

    float value = 0;
    int target = 0;
    float interval = 0;
    bool moving = false;

private:
    bool inert = false;
    int glideFrames = 0;  // frames the current glide has taken
};

// A dial: the fraction is the angle, a full cycle one clockwise turn; a tap steps it.
class CircleStepper : public Stepper, public Engine::IPointerClickHandler {
public:
    float GetValue() override;
    void SetValue(float v) override;
    void OnPointerClick(Engine::PointerEventData& event) override;
};

// A vertical reel: the strip is dragged up and down and snaps to a step on release. One
// cycle is step / (step + 1) of the strip's height (the last mark repeats the first).
class LineStepper : public Stepper,
                    public Engine::IEndDragHandler,
                    public Engine::IBeginDragHandler,
                    public Engine::IDragHandler {
public:
    std::string sound;  // authored: played once at the start of every drag

    float GetValue() override;
    void SetValue(float v) override;
    void Start() override;

    void OnEndDrag(Engine::PointerEventData& event) override;
    void OnBeginDrag(Engine::PointerEventData& event) override;
    void OnDrag(Engine::PointerEventData& event) override;

private:
    float contentHeight = 0;
    float startPosition = 0;
    float bias = 0;
};

// A slider on the same object: dragged freely, it snaps to a notch on release.
class SliderStepper : public Stepper,
                      public Engine::IEndDragHandler,
                      public Engine::IBeginDragHandler {
public:
    // Switches the slider and the stepper; without a slider nothing changes.
    void SetEnable(bool enabled) override;
    float GetValue() override;
    void SetValue(float v) override;
    void Start() override;

    void OnEndDrag(Engine::PointerEventData& event) override;
    void OnBeginDrag(Engine::PointerEventData& event) override;

protected:
    bool Wraps() const override { return false; }
    bool Usable() const override;

private:
    Engine::Ref<Engine::Slider> slider;
};

}  // namespace Elements
}  // namespace Puzzle
