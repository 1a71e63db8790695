// Registration of the element and puzzler bases and the element kinds with the engine's
// type registry.
#pragma once

namespace Puzzle {
namespace Elements {

// Registers Element, Puzzler, Cell, Dropper, Clicker, Mover, Dragable, Rotator, the
// steppers, StepperMover, Knob and the UI utilities' component types; safe to call more
// than once.
void RegisterElementTypes();

}  // namespace Elements
}  // namespace Puzzle
