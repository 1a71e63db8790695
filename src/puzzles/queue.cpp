#include "puzzles/puzzle_types.h"

namespace Puzzle {
namespace Puzzles {

// Not built yet: the family's types are added here.
void RegisterQueueTypes() {}

}  // namespace Puzzles
}  // namespace Puzzle
