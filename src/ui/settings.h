// The settings panel's component: its sub-panels (team, reset confirmation, languages,
// more games) and the game reset. Its operations are bound by name to the panel's buttons;
// the code calls none of them itself.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace UI {

class Settings : public Engine::Component {
public:
    static constexpr std::string_view togglePath = "InfoGroup/ScrollView/Viewport/Content/Toggle_";

    // Authored.
    Engine::Ref<Engine::SceneObject> btnContinue;
    Engine::Ref<Engine::SceneObject> btnReset;
    Engine::Ref<Engine::SceneObject> btnLanguage;
    Engine::Ref<Engine::SceneObject> btnTeam;
    Engine::Ref<Engine::SceneObject> panelTeam;
    Engine::Ref<Engine::SceneObject> panelReset;
    Engine::Ref<Engine::SceneObject> panelLanguage;
    Engine::Ref<Engine::SceneObject> panelMore;

    void Start() override;  // every sub-panel closed

    void HidePanel();  // the shell closes the settings panel
    void ShowTeam();
    void HideTeam();
    void ShowReset();
    void HideReset();
    void ShowMoreGame();
    void HideMoreGame();
    // Opens the language list with the current language's toggle on.
    void ShowLanguage();
    // Applies the language whose toggle is on ("Toggle_de" gives "de") and closes the
    // list; with no toggle on, or a name without a code, the language stays.
    void HideLanguage();
    // Erases progress (settings stay) and restarts the shell at the main menu.
    void ResetGame();

    // Back while a sub-panel is open closes that one (the language list without applying a
    // choice) and leaves the settings panel open; false when none is open.
    bool CloseOpenSubPanel();
    // Every sub-panel closed at once, as the settings panel closes: the next opening starts
    // on the panel itself.
    void CloseSubPanels();
};

}  // namespace UI
}  // namespace Puzzle
