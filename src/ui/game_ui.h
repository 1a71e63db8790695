// The shell: the process-wide UI that opens levels, holds the inventory bar and shows the
// shell's effects. Scripts reach it through Game::UI(), which stays null until the shell
// exists; every caller must then do nothing.
#pragma once

#include <string>

#include "engine/component.h"

namespace Puzzle {
namespace UI {

class GameUI : public Engine::Component {
public:
    // Opens the level of that name ("Level_7"): the overlay now, the template 0.6 s later.
    virtual void SwitchScene(const std::string& name);
    // The inventory bar shows a newly held item / redraws after one was taken away.
    virtual void AddItem(const std::string& name);
    virtual void RemoveItem(const std::string& name);
    // Activate the shell's effect objects, which end themselves.
    virtual void ShowCompleteEffect();
    virtual void ShowResetEffect();
    // The hint button's attention effect, asked for once a level has run for 60 s.
    virtual void ShowHelpEffect();
    virtual void HideHelpEffect();
};

}  // namespace UI
}  // namespace Puzzle
