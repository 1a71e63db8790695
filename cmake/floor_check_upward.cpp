// A file on the core floor that calls up into the shell: linked with core and the floors
// below it only, it must fail to link.
#include "ui/game_ui.h"

int ReachUp() {
    return Puzzle::UI::GameUI::LevelNumber("Level_1").value_or(0);
}
