#include "ui/game_ui.h"

namespace Puzzle {
namespace UI {

// The shell's panels and bars are not built yet: these hand over to nothing.
void GameUI::SwitchScene(const std::string&) {}
void GameUI::AddItem(const std::string&) {}
void GameUI::RemoveItem(const std::string&) {}
void GameUI::ShowCompleteEffect() {}
void GameUI::ShowResetEffect() {}
void GameUI::ShowHelpEffect() {}
void GameUI::HideHelpEffect() {}

}  // namespace UI
}  // namespace Puzzle
