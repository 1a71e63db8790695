#include "puzzles/puzzle_types.h"

#include <utility>

namespace Puzzle {
namespace Puzzles {

void RegisterPuzzleTypes() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;

    RegisterGridTypes();
    RegisterBoardTypes();
    RegisterPipeTypes();
    RegisterQueueTypes();
    RegisterSequencerTypes();
    RegisterJigsawTypes();
    RegisterDialTypes();
    Special::RegisterSpecialTypes();
}

}  // namespace Puzzles
}  // namespace Puzzle
