// A button of the level list: the level's picture, its lock, and the clickable child whose
// event opens the level.
#pragma once

#include <string>

#include "engine/component.h"

namespace Puzzle {
namespace UI {

class LevelItem : public Engine::Component {
public:
    // Authored child paths, relative to the button's object.
    std::string lockName;
    std::string iconName;
    std::string buttonName;  // carries the Puzzle.UI.UIButton
    std::string solvedName;  // optional mark of a solved level; empty: none
    std::string nameName;    // optional localised text for the room's name; empty: none

    void SetVisible(bool visible);
    // Shows the lock or the picture, and switches the click off or on. Missing children are
    // skipped.
    void SetLock(bool locked);
    void SetSolved(bool solved);
    // The room's name ("level_7.title") under an open button; hidden when shown is false.
    void ShowName(int level, bool shown);
};

}  // namespace UI
}  // namespace Puzzle
