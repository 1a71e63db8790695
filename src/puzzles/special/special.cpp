#include "puzzles/puzzle_types.h"

namespace Puzzle {
namespace Special {

// Not built yet: the level-specific types are added here.
void RegisterSpecialTypes() {}

}  // namespace Special
}  // namespace Puzzle
