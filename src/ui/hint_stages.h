// A level's hint told in stages that follow the player: each stage names a condition group
// of the level's script, a short text nudge (a text id of the table) and a picture. The hint
// panel shows the first stage whose condition holds, its text first and the picture on
// request. A level without this component keeps its single picture "Help/Pic/L_" and its
// number.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

namespace Puzzle {
namespace Core {
class Scene;
}
namespace UI {

struct HintStage {
    std::string condition;  // a condition group of the script; empty: always holds
    std::string text;       // text id of the nudge
    std::string picture;    // resource path of the picture; empty: the level's own
};

class HintStages : public Engine::Component {
public:
    std::vector<HintStage> stages;  // authored, most advanced step last or first as wanted

    // The index of the first stage whose condition holds in scene; -1 when none does.
    int Current(Core::Scene& scene) const;
};

}  // namespace UI
}  // namespace Puzzle
