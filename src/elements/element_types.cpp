/*
 * Makes the element types known to the engine's registry under their string names, together with
 * what the lint checks and what the solver may do with them. RegisterElementTypes is the way in:
 * its first call registers the engine's types, then the elements with the lint's declarations
 * among them, and last the solver's hooks. The hooks are plain functions that take a base
 * Component and, where they need its fields, cast it to the type they were declared for. They
 * build moves, report motion or append the numbers that tell one state from another.
 */
#include "elements/element_types.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/element.h"
#include "core/lint_facts.h"
#include "core/solver_moves.h"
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

// Pairs each curve's name with its value for Mover's easing field. The loop counts through the
// integers 0 to 12, so it relies on the enumerators staying contiguous and on CurveCount matching
// them.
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
    // A field that yields no number counts as 0 here, so a missing step is reported just like a
    // step of 0.
    if (c.Number("step").value_or(0) < 1)
        out.faults.emplace_back(c.Path("step"), "step is below 1; the stepper stays still");
}
void LintKnob(const Core::LintComponent& c, Core::LintFacts& out) {
    if (!c.String("puzzleName").value_or("").empty() && c.Number("rotateFactor").value_or(0) == 0)
        out.faults.emplace_back(c.Path("rotateFactor"),
                                "rotateFactor is 0; the knob turns its puzzle by nothing");
}
void LintToken(const Core::LintComponent& c, Core::LintFacts& out) {
    // Here a missing number passes: it becomes 0, which is not below 0.
    if (c.Number("position").value_or(0) < 0)
        out.faults.emplace_back(c.Path("position"),
                                "position is below 0; the token stands on no cell");
}

// --- What the solver may do (core/solver_moves.h) -------------------------------------------

using Core::SolverMove;
using Moves = std::vector<SolverMove>;

void Tap(Engine::Component& c, Moves& out) {
    out.push_back(Core::SolverTap(c.Owner()));
}
void ClickerMoves(Engine::Component& c, Moves& out) {
    const auto& k = static_cast<const Clicker&>(c);
    // A tap is both a press and a release, so one move covers all three groups; a clicker with
    // none of them offers nothing.
    if (!k.clickAction.empty() || !k.downAction.empty() || !k.upAction.empty()) Tap(c, out);
}
void CellState(const Engine::Component& c, std::string& out) {
    Core::AppendNumber(out, static_cast<const Cell&>(c).Value());
}
bool MoverBusy(const Engine::Component& c) {
    return static_cast<const Mover&>(c).IsMoving();
}
// Where a moving piece rests, to the nearest few pixels.
void PositionState(const Engine::Component& c, std::string& out) {
    const Engine::Vec3 p = c.Rect().WorldPosition();
    // Dividing by 8 before rounding puts nearby rests into one state: an x of 97 or 99 gives 12,
    // while 101 gives 13.
    Core::AppendNumber(out, std::lround(p.x / 8));
    Core::AppendNumber(out, std::lround(p.y / 8));
}
bool StepperBusy(const Engine::Component& c) {
    return static_cast<const Stepper&>(c).IsMoving();
}
void StepperState(const Engine::Component& c, std::string& out) {
    Core::AppendNumber(out, static_cast<const Stepper&>(c).Step());
}
// A vertical reel: dragged one mark up or down.
void LineStepperMoves(Engine::Component& c, Moves& out) {
    const auto& k = static_cast<const LineStepper&>(c);
    // The reel's scaled height is shared out among step + 1 marks: 300 high with a step of 2 gives
    // 100 each, so the drags end 100 above and below the centre.
    const float mark = c.Rect().Size().y * c.Rect().WorldScale().y / static_cast<float>(k.step + 1);
    const Engine::Vec2 at = Core::SolverCenter(c.Owner());
    out.push_back(Core::SolverDrag(c.Owner(), {at.x, at.y + mark}, nullptr,
                                   "drag " + c.Owner().Name() + " up a mark"));
    out.push_back(Core::SolverDrag(c.Owner(), {at.x, at.y - mark}, nullptr,
                                   "drag " + c.Owner().Name() + " down a mark"));
}
// A slider: its handle dragged one notch either way.
void SliderStepperMoves(Engine::Component& c, Moves& out) {
    const auto& k = static_cast<const SliderStepper&>(c);
    const auto* slider = c.Owner().GetComponent<Engine::Slider>();
    // The notch below is a division by step, so 0 must not get through.
    if (!slider || k.step < 1) return;
    const Engine::SceneObject* handle = slider->handleRect.Get();
    const Engine::SceneObject& area = handle && handle->Parent() ? *handle->Parent() : c.Owner();
    const auto corners = area.Rect().WorldCorners();
    // Corners 0 and 2 are diagonal, so their x difference is the width: 400 with a step of 4 makes
    // a notch of 100.
    const float notch = (corners[2].x - corners[0].x) / static_cast<float>(k.step);
    const Engine::Vec2 at = Core::SolverCenter(handle ? *handle : c.Owner());
    for (const float way : {1.0f, -1.0f}) {
        SolverMove m = Core::SolverDrag(
            c.Owner(), {at.x + way * notch, at.y}, nullptr,
            "slide " + c.Owner().Name() + (way > 0 ? " right" : " left") + " a notch");
        // SolverDrag starts from the owner's centre, but the end point was measured from the
        // handle. Without this line the drag would not be one notch long whenever the two centres
        // differ.
        m.from = at;
        out.push_back(m);
    }
}
}  // namespace

// A knob turned by the finger: it takes hold off the centre, moves out past the dead zone and
// goes round the centre by `degrees` (clockwise when positive), a few degrees a frame.
SolverMove KnobTurn(const Knob& k, float degrees, std::string label) {
    const Engine::Vec3 centre = k.Rect().WorldPosition();
    const Engine::Vec2 size = k.Rect().Size() * k.Rect().WorldScale().XY();
    // A knob 200 by 200 gives a threshold of 50, an inner radius of 62 and an outer one of 82. The
    // cap at half the shorter side keeps the outer circle within the knob.
    const float threshold = (size.x + size.y) * 0.125f;
    const float inner = threshold + 12,
                outer = std::min(threshold + 32, std::min(size.x, size.y) / 2);
    // Sine goes to x and cosine to y, so angle 0 points straight up and a growing angle runs
    // clockwise: 90 lies to the right.
    auto at = [&centre](float a, float radius) {
        const float r = a * 3.14159265f / 180.0f;
        return Engine::Vec2{centre.x + radius * std::sin(r), centre.y + radius * std::cos(r)};
    };
    SolverMove m;
    m.kind = SolverMove::Kind::Path;
    m.object = &k.Owner();
    const float from = 0;
    m.points.push_back(at(from, inner));
    // Each part covers at most 5 degrees, and a tiny turn still gets two parts; 30 degrees makes
    // 6.
    const int parts = std::max(2, static_cast<int>(std::ceil(std::fabs(degrees) / 5)));
    // Starting at i = 0 puts the first outer point at the grip's own angle, so the finger moves
    // straight outward before it turns. With 6 parts the path has 8 points in all.
    for (int i = 0; i <= parts; ++i)
        m.points.push_back(
            at(from + degrees * static_cast<float>(i) / static_cast<float>(parts), outer));
    m.label = std::move(label);
    return m;
}

namespace {

// A knob: turned by one step of the dial it drives (five minutes of a clock) and by twelve,
// either way.
void KnobMoves(Engine::Component& c, Moves& out) {
    const auto& k = static_cast<const Knob&>(c);
    if (k.rotateFactor == 0) return;
    // The finger's angle times rotateFactor comes to 30 degrees: a factor of 0.5 needs 60 degrees
    // a step, and twelve steps make 720, two full turns. A negative factor reverses the finger's
    // direction.
    const float step = 30.0f / k.rotateFactor;
    for (const int steps : {1, -1, 12, -12}) {
        out.push_back(KnobTurn(
            k, step * static_cast<float>(steps),
            "turn " + c.Owner().Name() + " " + (steps > 0 ? "+" : "") + std::to_string(steps)));
    }
}

// SolverKindOf takes the nearest declared type and merges nothing, so the derived steppers repeat
// StepperBusy and StepperState beside their own moves. Dragable and StepperMover, which declare
// nothing here, are found through Mover; Dropper and Rotator are found through Element, whose
// empty declaration offers no move.
void DeclareSolverKinds() {
    using Core::DeclareSolverKind;
    DeclareSolverKind("Puzzle.Core.Element", {});  // its switch counts
    DeclareSolverKind("Puzzle.Core.Puzzler", {});
    DeclareSolverKind("Puzzle.Elements.Clicker", {ClickerMoves, nullptr, nullptr});
    DeclareSolverKind("Puzzle.Elements.Cell", {Tap, nullptr, CellState});
    DeclareSolverKind("Puzzle.Elements.Mover", {nullptr, MoverBusy, PositionState});
    DeclareSolverKind("Puzzle.Elements.Stepper", {nullptr, StepperBusy, StepperState});
    DeclareSolverKind("Puzzle.Elements.CircleStepper", {Tap, StepperBusy, StepperState});
    DeclareSolverKind("Puzzle.Elements.LineStepper", {LineStepperMoves, StepperBusy, StepperState});
    DeclareSolverKind("Puzzle.Elements.SliderStepper",
                      {SliderStepperMoves, StepperBusy, StepperState});
    DeclareSolverKind("Puzzle.Elements.Knob", {KnobMoves, nullptr, nullptr});
}

}  // namespace

void RegisterElementTypes() {
    static bool registered = false;
    // The flag is set before the work starts, so a call made while registration is still running
    // also returns at once.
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
    // Adds no fields, yet its separate name lets the solver table offer a tap for it, which a
    // plain Stepper does not get.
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
    DeclareSolverKinds();
}

}  // namespace Elements
}  // namespace Puzzle
