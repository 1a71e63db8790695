#include "elements/element_types.h"

#include <string>
#include <utility>
#include <vector>

#include "core/element.h"
#include "core/lint_facts.h"
#include "elements/clicker.h"
#include "elements/dragable.h"
#include "elements/dropper.h"
#include "elements/easing.h"
#include "elements/knob.h"
#include "elements/mover.h"
#include "elements/rotator.h"
#include "elements/stepper.h"
#include "elements/stepper_mover.h"
#include "engine/registry.h"
#include "engine/widgets.h"

namespace Puzzle {
namespace Elements {

namespace {

using Engine::TypeRegistry;
using Util::Easing;

std::vector<std::pair<std::string, Easing::Ease>> EaseNames() {
    std::vector<std::pair<std::string, Easing::Ease>> names;
    for (int i = 0; i < Easing::CurveCount; ++i) {
        const auto ease = static_cast<Easing::Ease>(i);
        names.emplace_back(std::string(Easing::NameOf(ease)), ease);
    }
    return names;
}

// Each type registers once, whoever asks first.
// Field values the lint reports because they leave the element stuck.
void LintStepper(const Core::LintComponent& c, Core::LintFacts& out) {
    if (c.Number("step").value_or(0) < 1)
        out.faults.emplace_back(c.Path("step"), "step is below 1; the stepper stays still");
}
void LintKnob(const Core::LintComponent& c, Core::LintFacts& out) {
    if (!c.String("puzzleName").value_or("").empty() && c.Number("rotateFactor").value_or(0) == 0)
        out.faults.emplace_back(c.Path("rotateFactor"),
                                "rotateFactor is 0; the knob turns its puzzle by nothing");
}
void LintToken(const Core::LintComponent& c, Core::LintFacts& out) {
    if (c.Number("position").value_or(0) < 0)
        out.faults.emplace_back(c.Path("position"),
                                "position is below 0; the token stands on no cell");
}

}  // namespace

void RegisterElementTypes() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;
    Engine::RegisterEngineTypes();
    TypeRegistry& registry = TypeRegistry::Instance();

    registry.Register<Core::Element>("Puzzle.Core.Element")
        .Field("elementName", &Core::Element::elementName)
        .Method("SetEnable", &Core::Element::SetEnable);
    registry.Register<Core::Puzzler>("Puzzle.Core.Puzzler")
        .Field("puzzlerName", &Core::Puzzler::puzzlerName)
        .Method("SetEnable", &Core::Puzzler::SetEnable);
    registry.Register<Cell>("Puzzle.Elements.Cell")
        .Base<Core::Element>()
        .Field("value", &Cell::value);
    registry.Register<Dropper>("Puzzle.Elements.Dropper")
        .Base<Core::Element>()
        .Method("OnDrop", &Dropper::OnDrop);
    registry.Register<Clicker>("Puzzle.Elements.Clicker")
        .Base<Core::Element>()
        .Field("downAction", &Clicker::downAction)
        .Field("upAction", &Clicker::upAction)
        .Field("clickAction", &Clicker::clickAction);
    registry.Register<Mover>("Puzzle.Elements.Mover")
        .Base<Core::Element>()
        .Field("duration", &Mover::duration)
        .Field("target", &Mover::target)
        .EnumField("easing", &Mover::easing, EaseNames())
        .Field("endAction", &Mover::endAction)
        .Method("StartMove", &Mover::StartMove)
        .Method("StopMove", &Mover::StopMove)
        .Method("MoveBack", &Mover::MoveBack);
    registry.Register<Dragable>("Puzzle.Elements.Dragable")
        .Base<Mover>()
        .EnumField("direction", &Dragable::direction,
                   {{"Horizontal", Dragable::Direction::Horizontal},
                    {"Vertical", Dragable::Direction::Vertical},
                    {"Both", Dragable::Direction::Both}});
    registry.Register<Rotator>("Puzzle.Elements.Rotator")
        .Base<Core::Element>()
        .Field("speed", &Rotator::speed);
    registry.Register<Stepper>("Puzzle.Elements.Stepper")
        .Base<Core::Element>()
        .Field("speed", &Stepper::speed)
        .Field("step", &Stepper::step)
        .Field("loop", &Stepper::loop)
        .EnumField("direction", &Stepper::direction,
                   {{"Forward", Stepper::Direction::Forward},
                    {"Backward", Stepper::Direction::Backward},
                    {"Nearby", Stepper::Direction::Nearby}})
        .Method("StartMove", &Stepper::StartMove)
        .Method("StopMove", &Stepper::StopMove);
    // For the lint: a stepper writes the variable of its name, a knob names a puzzler.
    Core::DeclareLintFields("Puzzle.Elements.Stepper", {{"elementName"}, {}});
    Core::DeclareLintFields("Puzzle.Elements.StepperMover", {});
    Core::DeclareLintFields("Puzzle.Elements.Knob", {{}, {"puzzleName"}});
    static const bool readers = [] {  // once: readers add up
        Core::RegisterLintReader("Puzzle.Elements.Stepper", LintStepper);
        Core::RegisterLintReader("Puzzle.Elements.Knob", LintKnob);
        Core::RegisterLintReader("Puzzle.Elements.StepperMover", LintToken);
        return true;
    }();
    (void)readers;
    registry.Register<CircleStepper>("Puzzle.Elements.CircleStepper").Base<Stepper>();
    registry.Register<LineStepper>("Puzzle.Elements.LineStepper")
        .Base<Stepper>()
        .Field("sound", &LineStepper::sound);
    registry.Register<SliderStepper>("Puzzle.Elements.SliderStepper").Base<Stepper>();
    registry.Register<StepperMover>("Puzzle.Elements.StepperMover")
        .Base<Mover>()
        .EnumField("direction", &StepperMover::direction,
                   {{"Horizontal", StepperMover::Direction::Horizontal},
                    {"Vertical", StepperMover::Direction::Vertical}})
        .Field("position", &StepperMover::position)
        .Field("refuseAction", &StepperMover::refuseAction);
    registry.Register<Knob>("Puzzle.Elements.Knob")
        .Base<Core::Element>()
        .Field("puzzleName", &Knob::puzzleName)
        .Field("rotateFactor", &Knob::rotateFactor);
}

}  // namespace Elements
}  // namespace Puzzle
