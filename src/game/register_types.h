// The one list of the game's component kinds and script vocabulary.
#pragma once

namespace Puzzle {

// Registers every component kind with the engine's registry (the engine's own kinds
// first) and installs the actions and conditions in the vocabulary table; safe to call
// more than once.
void RegisterGameTypes();

}  // namespace Puzzle
