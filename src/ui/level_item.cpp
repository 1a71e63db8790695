/*
 * Sets the look of one level button by switching its authored children on and off. Each call looks
 * its children up by path and keeps no state, so the caller passes the level's state in again
 * whenever it changes.
 */
#include "ui/level_item.h"

#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "loca/loca_text.h"
#include "ui/ui_button.h"

namespace Puzzle {
namespace UI {

namespace {

Engine::SceneObject* Child(Engine::SceneObject& owner, const std::string& path) {
    // An unset path counts as a missing child, which the callers skip.
    return path.empty() ? nullptr : owner.FindChild(path);
}

}  // namespace

void LevelItem::SetVisible(bool visible) {
    Owner().SetActive(visible);
}

void LevelItem::SetLock(bool locked) {
    if (Engine::SceneObject* lock = Child(Owner(), lockName)) lock->SetActive(locked);
    if (Engine::SceneObject* icon = Child(Owner(), iconName)) icon->SetActive(!locked);
    if (Engine::SceneObject* button = Child(Owner(), buttonName)) {
        // The click handler and the widget are switched separately, as either may be absent.
        if (auto* click = button->GetComponent<UIButton>()) click->SetEnabled(!locked);
        // The widget's own look follows, so a locked level also looks it.
        if (auto* widget = button->GetComponent<Engine::Button>()) widget->interactable = !locked;
    }
}

void LevelItem::SetSolved(bool solved) {
    if (Engine::SceneObject* mark = Child(Owner(), solvedName)) mark->SetActive(solved);
}

void LevelItem::ShowName(int level, bool shown) {
    Engine::SceneObject* name = Child(Owner(), nameName);
    if (!name) return;
    name->SetActive(shown);
    // A hidden name keeps its old text; the id is set again at the next showing.
    if (!shown) return;
    if (auto* text = name->GetComponent<Loca::LocaText>()) {
        text->locaId = "level_" + std::to_string(level) + ".title";
        text->UpdateText();
    }
}

}  // namespace UI
}  // namespace Puzzle
