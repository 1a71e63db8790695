#include "puzzles/dial.h"

#include "engine/registry.h"
#include "puzzles/puzzle_types.h"

namespace Puzzle {
namespace Puzzles {

void RegisterDialTypes() {
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
    if (registry.Find("Util.IntArray")) return;
    registry.RegisterRecord<Util::IntArray>("Util.IntArray").Field("data", &Util::IntArray::data);
}

}  // namespace Puzzles
}  // namespace Puzzle
