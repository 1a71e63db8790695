#include "ui/settings.h"

#include "core/game.h"
#include "engine/animator.h"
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

// The panel's own "Hide" animation closes it; one without an animator just goes.
void Hide(const Engine::Ref<Engine::SceneObject>& panel) {
    Engine::SceneObject* o = panel.Get();
    if (!o) return;
    if (auto* animator = o->GetComponent<Engine::Animator>()) {
        animator->SetTrigger("Hide");
    } else {
        o->SetActive(false);
    }
}

}  // namespace

void Settings::Start() {
    for (const auto* panel : {&panelTeam, &panelReset, &panelLanguage, &panelMore}) {
        if (Engine::SceneObject* o = panel->Get()) o->SetActive(false);
    }
}

void Settings::HidePanel() {
    if (GameUI* ui = Game::UI()) ui->HideSetting();
}

void Settings::ShowTeam() {
    Show(panelTeam);
}
void Settings::HideTeam() {
    Hide(panelTeam);
}
void Settings::ShowReset() {
    Show(panelReset);
}
void Settings::HideReset() {
    Hide(panelReset);
}
void Settings::ShowMoreGame() {
    Show(panelMore);
}
void Settings::HideMoreGame() {
    Hide(panelMore);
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
    if (auto* group = Owner().GetComponent<Engine::ToggleGroup>()) {
        const std::vector<Engine::Toggle*> on = group->ActiveToggles();
        if (!on.empty()) {
            const std::string& name = on.front()->Owner().Name();
            const std::size_t cut = name.find('_');
            if (cut != std::string::npos) {
                const std::size_t end = name.find('_', cut + 1);
                const std::string code = name.substr(
                    cut + 1, end == std::string::npos ? std::string::npos : end - cut - 1);
                Loca::LocaManager* loca = Game::Loca();
                if (loca && !code.empty()) loca->SetLanguage(code);
            }
        }
    }
    Hide(panelLanguage);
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
