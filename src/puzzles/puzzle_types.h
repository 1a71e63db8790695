// Registration of the mini-puzzle component types with the engine's type registry. Each
// family registers its own types in its own file; RegisterPuzzleTypes calls them in order.
#pragma once

namespace Puzzle {
namespace Puzzles {

// Registers every mini-puzzle type; safe to call more than once.
void RegisterPuzzleTypes();

// One per family, each defined beside the family it registers.
void RegisterGridTypes();       // PuzzleGrid, PuzzleClicker, GridLooper
void RegisterBoardTypes();      // ChessBoard, Escape, Chess
void RegisterPipeTypes();       // PipePuzzle, PipeCell
void RegisterQueueTypes();      // Queue, Slots
void RegisterSequencerTypes();  // Sequencer, SequencerLooper, SequencerPlayer, SequencerStepper
void RegisterJigsawTypes();     // Jigsaw
void RegisterDialTypes();       // Util.IntArray, Clock, SafeBox

}  // namespace Puzzles

namespace Special {
void RegisterSpecialTypes();  // Puzzle.Special.Clock, Puzzle.Special.Accelerator
}  // namespace Special
}  // namespace Puzzle
