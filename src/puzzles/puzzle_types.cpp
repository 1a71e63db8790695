/*
 * Calls the registration function of each puzzle family in a fixed order, behind a static flag
 * that makes later calls return at once.
 */
#include "puzzles/puzzle_types.h"

namespace Puzzle {
namespace Puzzles {

void RegisterPuzzleTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;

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
