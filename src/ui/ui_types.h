// Registration of the shell's component types (level flow, inventory bar, hints, settings,
// small UI components) with the engine's type registry.
#pragma once

namespace Puzzle {
namespace UI {

// Registers the shell's types; safe to call more than once.
void RegisterUiTypes();

}  // namespace UI
}  // namespace Puzzle
