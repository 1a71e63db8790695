/*
 * Sets a puzzle cell's picture and value, and passes clicks and drops on to the puzzler that owns
 * it; without one, a click does nothing and a drop is refused.
 */
#include "core/element.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace Puzzle {
namespace Elements {

void Cell::SetView(const Engine::Sprite* sprite) {
    if (auto* image = Owner().GetComponent<Engine::Image>()) image->sprite = sprite;
}

void Cell::OnPointerClick(Engine::PointerEventData& /*event*/) {
    if (Core::Puzzler* owner = puzzler.Get()) owner->OnClickCell(*this);
}

void Cell::Clone(const Cell& cell) {
    value = cell.value;
}

bool Cell::Drop() {
    Core::Puzzler* owner = puzzler.Get();
    return owner ? owner->OnDrop(*this) : false;
}

}  // namespace Elements
}  // namespace Puzzle
