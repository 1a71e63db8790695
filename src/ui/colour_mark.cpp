#include "ui/colour_mark.h"

#include "core/element.h"
#include "engine/widgets.h"
#include "player/player.h"

namespace Puzzle {
namespace UI {

bool ColourMark::On() {
    return Player::GetSetting(SettingColourMarks) != 0;
}

void ColourMark::Start() {
    Apply();
    Update(0);
}

void ColourMark::Update(float) {
    if (symbols.empty()) return;
    Engine::SceneObject* parent = Owner().Parent();
    const auto* cell = parent ? parent->GetComponent<Elements::Cell>() : nullptr;
    auto* image = Owner().GetComponent<Engine::Image>();
    if (!cell || !image) return;
    const int value = cell->Value();
    // A value without a symbol of its own shows none rather than another colour's.
    const Engine::Sprite* symbol =
        value >= 0 && static_cast<std::size_t>(value) < symbols.size() ? symbols[value] : nullptr;
    if (image->sprite != symbol) image->sprite = symbol;
    image->SetEnabled(symbol != nullptr);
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
