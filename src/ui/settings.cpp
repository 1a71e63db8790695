/*
 * Switches between the settings window and its four sub-panels. Each Show method opens a panel and
 * hides the child "Window"; the matching Hide method closes the panel and brings the window back,
 * so the two must be paired. A language picked in its panel takes effect only when that panel is
 * closed through HideLanguage.
 */
#include "ui/settings.h"

#include "core/game.h"
#include "engine/widgets.h"
#include "loca/loca_manager.h"
#include "player/player.h"
#include "ui/game_ui.h"

namespace Puzzle {
namespace UI {

namespace {

void Show(const Engine::Ref<Engine::SceneObject>& panel) {
    if (Engine::SceneObject* o = panel.Get()) o->SetActive(true);
}

// The settings window under an open sub-panel: hidden, so that no strip of it shows around
// a smaller dialog; shown again as the sub-panel closes.
void ShowWindow(Engine::SceneObject& settings, bool shown) {
    if (Engine::SceneObject* window = settings.FindChild("Window")) window->SetActive(shown);
}

}  // namespace

void Settings::Start() {
    CloseSubPanels();
}

void Settings::CloseSubPanels() {
    // Switches the panels off directly, without ClosePanel, and brings the window back even if
    // none was open.
    for (const auto* panel : {&panelTeam, &panelReset, &panelLanguage, &panelMore}) {
        if (Engine::SceneObject* o = panel->Get()) o->SetActive(false);
    }
    ShowWindow(Owner(), true);
}

bool Settings::CloseOpenSubPanel() {
    // The reset question first: it may sit above any other.
    for (const auto* panel : {&panelReset, &panelLanguage, &panelTeam, &panelMore}) {
        // Closes one panel per call. The result tells the caller whether anything was open, so
        // false leaves the request for it to handle.
        if (Engine::SceneObject* o = panel->Get(); o && o->ActiveInHierarchy()) {
            ClosePanel(*panel);
            ShowWindow(Owner(), true);
            return true;
        }
    }
    return false;
}

void Settings::HidePanel() {
    if (GameUI* ui = Game::UI()) ui->HideSetting();
}

void Settings::ShowTeam() {
    Show(panelTeam);
    ShowWindow(Owner(), false);
}
void Settings::HideTeam() {
    ClosePanel(panelTeam);
    ShowWindow(Owner(), true);
}
void Settings::ShowReset() {
    Show(panelReset);
    ShowWindow(Owner(), false);
}
void Settings::HideReset() {
    ClosePanel(panelReset);
    ShowWindow(Owner(), true);
}
void Settings::ShowMoreGame() {
    Show(panelMore);
    ShowWindow(Owner(), false);
}
void Settings::HideMoreGame() {
    ClosePanel(panelMore);
    ShowWindow(Owner(), true);
}

void Settings::ShowLanguage() {
    Show(panelLanguage);
    ShowWindow(Owner(), false);
    Engine::SceneObject* panel = panelLanguage.Get();
    Loca::LocaManager* loca = Game::Loca();
    if (!panel || !loca) return;
    // The toggle is found by name, togglePath followed by the language code, so the panel opens
    // with the current language marked.
    Engine::SceneObject* child = panel->FindChild(std::string(togglePath) + loca->GetLanguage());
    if (auto* toggle = child ? child->GetComponent<Engine::Toggle>() : nullptr)
        toggle->SetIsOn(true);
}

void Settings::HideLanguage() {
    auto* group = Owner().GetComponent<Engine::ToggleGroup>();
    const std::vector<Engine::Toggle*> on =
        group ? group->ActiveToggles() : std::vector<Engine::Toggle*>{};
    // The code comes from the name of the first active toggle's object; with no group or no active
    // toggle it is empty and the language stays.
    const std::string_view code = on.empty() ? "" : NameField(on.front()->Owner().Name());
    if (Loca::LocaManager* loca = Game::Loca(); loca && !code.empty())
        loca->SetLanguage(std::string(code));
    ClosePanel(panelLanguage);
    ShowWindow(Owner(), true);
}

void Settings::ResetGame() {
    // Reset before the UI calls, so that the items and the game start from the cleared player
    // state.
    Player::Reset();
    if (GameUI* ui = Game::UI()) {
        ui->ResetItem();
        ui->StartGame();
    }
}

}  // namespace UI
}  // namespace Puzzle
