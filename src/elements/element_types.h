// Registration of the element and puzzler bases and the element kinds with the engine's
// type registry.
#pragma once

#include <string>

#include "core/solver_moves.h"

namespace Puzzle {
namespace Elements {

class Knob;

// Registers Element, Puzzler, Cell, Dropper, Clicker, Mover, Dragable, Rotator, the
// steppers, StepperMover, Knob and the UI utilities' component types; safe to call more
// than once.
void RegisterElementTypes();

// The solver's move that turns a knob by degrees (clockwise when positive).
Core::SolverMove KnobTurn(const Knob& knob, float degrees, std::string label);

}  // namespace Elements
}  // namespace Puzzle
