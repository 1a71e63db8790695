#include "ui/colour_mark.h"

#include "engine/widgets.h"
#include "player/player.h"

namespace Puzzle {
namespace UI {

bool ColourMark::On() {
    return Player::GetSetting(SettingColourMarks) != 0;
}

void ColourMark::Start() {
    Apply();
}

void ColourMark::Apply() {
    // Drawn or not by its alpha: the object stays active, so that the level's own animations
    // of the coloured thing keep their children as they were authored.
    if (auto* image = Owner().GetComponent<Engine::Image>()) {
        image->color.a = On() ? 1.0f : 0.0f;
        image->raycastTarget = false;
    }
}

void ColourMark::ApplyAll(Engine::SceneObject& root) {
    for (ColourMark* mark : root.GetComponentsInChildren<ColourMark>(true))
        mark->Apply();
}

}  // namespace UI
}  // namespace Puzzle
