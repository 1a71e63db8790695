/*
 * Picks the hint stage for a scene by testing the stages' conditions in their authored order.
 */
#include "ui/hint_stages.h"

#include "core/scene.h"

namespace Puzzle {
namespace UI {

int HintStages::Current(Core::Scene& scene) const {
    for (std::size_t i = 0; i < stages.size(); ++i) {
        if (scene.Check(stages[i].condition)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace UI
}  // namespace Puzzle
