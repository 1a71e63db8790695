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

}  // namespace

void Settings::Start() {
    CloseSubPanels();
}

void Settings::CloseSubPanels() {
    for (const auto* panel : {&panelTeam, &panelReset, &panelLanguage, &panelMore}) {
        if (Engine::SceneObject* o = panel->Get()) o->SetActive(false);
    }
}

bool Settings::CloseOpenSubPanel() {
    // The reset question first: it may sit above any other.
    for (const auto* panel : {&panelReset, &panelLanguage, &panelTeam, &panelMore}) {
        if (Engine::SceneObject* o = panel->Get(); o && o->ActiveInHierarchy()) {
            ClosePanel(*panel);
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
}
void Settings::HideTeam() {
    ClosePanel(panelTeam);
}
void Settings::ShowReset() {
    Show(panelReset);
}
void Settings::HideReset() {
    ClosePanel(panelReset);
}
void Settings::ShowMoreGame() {
    Show(panelMore);
}
void Settings::HideMoreGame() {
    ClosePanel(panelMore);
}

void Settings::ShowLanguage() {
    Show(panelLanguage);
    Engine::SceneObject* panel = panelLanguage.Get();
    Loca::LocaManager* loca = Game::Loca();
    if (!panel || !loca) return;
    Engine::SceneObject* child = panel->FindChild(std::string(togglePath) + loca->GetLanguage());
    if (auto* toggle = child ? child->GetComponent<Engine::Toggle>() : nullptr)
        toggle->SetIsOn(true);
}

void Settings::HideLanguage() {
    auto* group = Owner().GetComponent<Engine::ToggleGroup>();
    const std::vector<Engine::Toggle*> on =
        group ? group->ActiveToggles() : std::vector<Engine::Toggle*>{};
    const std::string_view code = on.empty() ? "" : NameField(on.front()->Owner().Name());
    if (Loca::LocaManager* loca = Game::Loca(); loca && !code.empty())
        loca->SetLanguage(std::string(code));
    ClosePanel(panelLanguage);
}

void Settings::ResetGame() {
    Player::Reset();
    if (GameUI* ui = Game::UI()) {
        ui->ResetItem();
        ui->StartGame();
    }
}

}  // namespace UI
}  // namespace Puzzle
