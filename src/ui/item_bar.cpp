// The inventory bar. Sections: the bar · slots · dragging.
#include "ui/item_bar.h"

#include <algorithm>

#include "core/delay.h"
#include "core/game.h"
#include "core/scene.h"
#include "elements/dropper.h"
#include "elements/mover.h"
#include "engine/component_sort.h"
#include "engine/widgets.h"
#include "player/player.h"
#include "ui/toggle_button.h"

namespace Puzzle {
namespace UI {

namespace {

// Accepts a null icon, so a slot without an icon and an icon without a Mover both give null and
// callers need one test.
Elements::Mover* MoverOf(Engine::SceneObject* icon) {
    return icon ? icon->GetComponent<Elements::Mover>() : nullptr;
}

}  // namespace

// --- The bar --------------------------------------------------------------------------------

void ItemBar::Start() {
    // Collects afresh even when Slots() already did so for an early item; the redraw then hides
    // the bar if nothing is held.
    CollectSlots();
    UpdateItems(false);
}

void ItemBar::CollectSlots() {
    // Set before the search, so Slots() does not search again even when no slot was found.
    collected = true;
    // Slots switched off by the author do not count; the bar itself may be hidden when an
    // item arrives before it ever started.
    std::vector<UIItem*> found;
    for (UIItem* item : Owner().GetComponentsInChildren<UIItem>(true)) {
        bool shown = true;
        // The walk stops below the bar: a slot inside a switched-off row is left out, while the
        // bar's own state is not looked at.
        for (const Engine::SceneObject* at = &item->Owner(); at && at != &Owner();
             at = at->Parent())
            shown = shown && at->ActiveSelf();
        if (shown) found.push_back(item);
    }
    // The order matters, because entry i of the player's list is shown in slot i.
    std::sort(found.begin(), found.end(), Util::ComponentSort());
    items.clear();
    for (UIItem* item : found) {
        item->SetBar(this);
        items.emplace_back(item);
    }
}

std::vector<UIItem*> ItemBar::Slots() {
    if (!collected) CollectSlots();
    std::vector<UIItem*> out;
    for (const Engine::Ref<UIItem>& item : items) {
        // A reference that no longer resolves is skipped, so indexes into the result can differ
        // from those into items.
        if (UIItem* slot = item.Get()) out.push_back(slot);
    }
    return out;
}

void ItemBar::ShowItemBar() {
    if (Engine::SceneObject* parent = Owner().Parent()) {
        // "Group" is a sibling of the bar, so switching the bar alone would leave the frame as it
        // was.
        if (Engine::SceneObject* group = parent->FindChild("Group")) group->SetActive(true);
    }
    Owner().SetActive(true);
}

void ItemBar::HideItemBar() {
    if (Engine::SceneObject* parent = Owner().Parent()) {
        if (Engine::SceneObject* group = parent->FindChild("Group")) group->SetActive(false);
    }
    Owner().SetActive(false);
}

// With three held items and five slots, slots 0 to 2 are filled and 3 and 4 emptied; items beyond
// the last slot are not shown.
void ItemBar::UpdateItems(bool stopMove) {
    const std::vector<std::string>& list = Player::AllItems();
    const std::vector<UIItem*> slots = Slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        UIItem& slot = *slots[i];
        Engine::SceneObject* icon = slot.Icon();
        if (i < list.size()) {
            slot.SetIcon(GetIcon(list[i]));
            if (icon) icon->SetActive(true);
            slot.SetItemName(list[i]);
            if (stopMove) slot.StopMove();
        } else {
            // The empty name marks the slot as unoccupied: taps and drags test it.
            slot.SetItemName("");
            if (icon) icon->SetActive(false);
        }
    }
    if (!list.empty()) {
        ShowItemBar();
    } else {
        HideItemBar();
    }
}

// Takes the list entry with the same index as the first free slot: with two icons shown and a
// third item held, that is list[2]. The player's list must therefore hold the new item before this
// is called.
void ItemBar::AddSlot(const std::string& /*item*/) {
    const std::vector<UIItem*> slots = Slots();
    std::size_t i = 0;
    // A slot without an icon also ends the search; it only gets its name below.
    while (i < slots.size() && slots[i]->Icon() && slots[i]->Icon()->ActiveInHierarchy())
        ++i;
    if (i == slots.size()) return;
    const std::vector<std::string>& list = Player::AllItems();
    if (i >= list.size()) return;  // already held: the list did not grow
    ShowItemBar();
    UIItem& slot = *slots[i];
    Engine::SceneObject* icon = slot.Icon();
    if (!icon) {
        slot.SetItemName(list[i]);
        return;
    }
    icon->SetActive(true);
    slot.SetIcon(GetIcon(list[i]));
    slot.SetItemName(list[i]);

    // The slot stays in place while its icon moves, so its position is where the flight ends.
    const Engine::Vec3 home = slot.Rect().WorldPosition();
    Core::Scene* scene = Game::ActiveScene();
    Engine::SceneObject* clicked = scene ? scene->ClickedObject() : nullptr;
    Elements::Mover* mover = MoverOf(icon);
    if (!clicked || !mover) {
        // Nothing to fly from (an item given at the start of a level), or nothing to fly
        // with: the icon is simply there.
        if (mover) mover->StopMove();
        icon->Rect().SetWorldPosition(home);
        return;
    }
    icon->Rect().SetWorldPosition(clicked->Rect().WorldPosition());
    // The slot may be gone once the delay has passed, so the routine keeps a Ref and looks up
    // slot, icon and mover again. The slot's position is read again too.
    Engine::Ref<UIItem> target(&slot);
    StartRoutine(Util::Delay::Invoke(
        [target] {
            UIItem* s = target.Get();
            Elements::Mover* m = s ? MoverOf(s->Icon()) : nullptr;
            if (!m) return;
            m->SetTo(s->Rect().WorldPosition());
            m->StartMove();
        },
        flyDelay));
}

// Redraws the whole bar, since later items move up: when the list goes from A, B, C to A, C, slot
// 1 shows C. Selection belongs to a slot and not to an item, so it is cleared. The list must
// already be without the item.
void ItemBar::RemoveSlot(const std::string& /*item*/) {
    UpdateItems(true);
    for (UIItem* slot : Slots())
        slot->SetSelected(false);
}

// At most one slot stays selected: the others are cleared, and a second tap on the selected slot
// takes its item out of use.
void ItemBar::OnClick(UIItem& item) {
    for (UIItem* slot : Slots()) {
        if (slot != &item) {
            slot->SetSelected(false);
            continue;
        }
        slot->SetSelected(!slot->Selected());
        if (slot->Selected()) {
            Player::ActiveItem(slot->ItemName());
        } else {
            Player::DeactiveItem();
        }
    }
}

// Does not toggle, unlike OnClick: a drag begun on a selected slot keeps its item in use.
void ItemBar::OnSelect(UIItem& item) {
    for (UIItem* slot : Slots()) {
        if (slot != &item) {
            slot->SetSelected(false);
        } else {
            slot->SetSelected(true);
            Player::ActiveItem(slot->ItemName());
        }
    }
}

void ItemBar::CancelDrags() {
    for (UIItem* slot : Slots())
        slot->CancelDrag();
}

// An item without an entry gives null, which SetIcon hands to both image layers.
const Engine::Sprite* ItemBar::GetIcon(const std::string& item) const {
    for (const Util::IconData& data : icons) {
        if (data.name == item) return data.icon;
    }
    return nullptr;
}

void ItemBar::ShowDropTarget(std::optional<Engine::Vec3> position) {
    Engine::SceneObject* outline = dropOutline.Get();
    if (!outline) return;
    Core::Scene* scene = Game::ActiveScene();
    // No position, no running scene and no dropper at the point all end the same way, with the
    // outline hidden.
    Elements::Dropper* dropper =
        position && scene ? Elements::FindDropper(scene->Owner(), *position) : nullptr;
    if (!dropper) {
        outline->SetActive(false);
        return;
    }
    // The outline spans exactly what takes the drop, in its parent's units.
    const Engine::Rect area = Core::DropRect(dropper->Rect());
    Engine::RectTransform& rect = outline->Rect();
    // The area is in world units and the size delta in the parent's: a width of 200 under a scale
    // of 2 becomes 100. A scale of 0 counts as 1 to avoid dividing by zero.
    const Engine::Vec3 scale =
        outline->Parent() ? outline->Parent()->Rect().WorldScale() : Engine::Vec3{1, 1, 1};
    // With both anchors on one point the size delta is the full size, whatever the parent
    // measures. The centred pivot lets the area's midpoint serve as the position: x 40 and width
    // 200 give 140.
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetLocalRotation(0);
    rect.SetSizeDelta(
        {area.width / (scale.x != 0 ? scale.x : 1), area.height / (scale.y != 0 ? scale.y : 1)});
    rect.SetWorldPosition({area.x + area.width / 2, area.y + area.height / 2, 0});
    outline->SetActive(true);
}

// --- Slots ----------------------------------------------------------------------------------

Engine::SceneObject* UIItem::Icon() {
    if (Engine::SceneObject* cached = icon.Get()) return cached;
    icon = Owner().FindChild("Icon");
    return icon.Get();
}

void UIItem::SetSelected(bool value) {
    // Kept even when the slot has no toggle button, so Selected() does not depend on the look.
    selected = value;
    Engine::SceneObject* face = Icon();
    if (auto* button = face ? face->GetComponent<Util::ToggleButton>() : nullptr) {
        button->SetState(value ? Util::ToggleButton::State::Pressed
                               : Util::ToggleButton::State::Normal);
    }
}

void UIItem::SetIcon(const Engine::Sprite* sprite) {
    Engine::SceneObject* face = Icon();
    if (!face) return;
    for (const char* child : {"IconFg", "IconBg"}) {
        Engine::SceneObject* layer = face->FindChild(child);
        if (auto* image = layer ? layer->GetComponent<Engine::Image>() : nullptr)
            image->sprite = sprite;
    }
}

void UIItem::StopMove() {
    if (Elements::Mover* mover = MoverOf(Icon())) mover->StopMove();
}

void UIItem::OnPointerClick(Engine::PointerEventData& /*event*/) {
    ItemBar* owner = bar.Get();
    // Goes through the bar, which must also deselect the other slots.
    if (!itemName.empty() && owner) owner->OnClick(*this);
}

// --- Dragging -------------------------------------------------------------------------------

std::optional<Engine::Vec3> UIItem::PointerWorld(const Engine::PointerEventData& event) {
    Engine::SceneObject* face = Icon();
    if (!face) return std::nullopt;
    return face->Rect().ScreenPointToWorld(event.position, event.pressEventCamera);
}

void UIItem::OnBeginDrag(Engine::PointerEventData& event) {
    ItemBar* owner = bar.Get();
    // Decided anew at each begin; OnDrag and OnEndDrag then ignore a drag that had no item, bar or
    // icon.
    dragging = !itemName.empty() && owner && Icon();
    if (!dragging) return;
    // An icon still flying in lands first, so the drag starts from its slot.
    StopMove();
    owner->OnSelect(*this);
    // Drawn over the other slots while it is carried across them.
    siblingIndex = Owner().SiblingIndex();
    // This loses the slot's old place, so the index is read first; OnEndDrag and CancelDrag
    // restore it.
    Owner().SetAsLastSibling();
    // Read after the flight is stopped, as FlyHome and CancelDrag bring the icon back to this
    // point.
    startPositon = Icon()->Rect().WorldPosition();
    // Taken where the finger went down, so that the icon does not jump by the distance a
    // drag needs to begin.
    Engine::PointerEventData press = event;
    press.position = event.pressPosition;
    // Stays zero when the press meets no point of the icon's plane. A press at x 110 on a slot at
    // x 100 gives 10, so a finger at 150 puts the icon at 140.
    bias = {};
    if (const std::optional<Engine::Vec3> w = PointerWorld(press)) {
        bias = *w - Rect().WorldPosition();
    }
}

void UIItem::OnDrag(Engine::PointerEventData& event) {
    if (!dragging || !Icon()) return;
    const std::optional<Engine::Vec3> w = PointerWorld(event);
    if (!w) return;
    Icon()->Rect().SetWorldPosition(*w - bias);
    // Looked up at the icon's position and not the finger's, the same point OnEndDrag drops at.
    if (ItemBar* owner = bar.Get()) owner->ShowDropTarget(*w - bias);
}

void UIItem::OnEndDrag(Engine::PointerEventData& event) {
    if (!dragging) return;
    // Cleared before the drop, so a slot disabled in its course finds no drag left to cancel.
    dragging = false;
    Owner().SetSiblingIndex(siblingIndex);
    if (ItemBar* owner = bar.Get()) owner->ShowDropTarget(std::nullopt);
    // Home in every case; only the drop needs a point and a level.
    FlyHome();
    const std::optional<Engine::Vec3> w = PointerWorld(event);
    Core::Scene* scene = Game::ActiveScene();
    if (!w || !scene) return;
    const Engine::Vec3 at = *w - bias;
    scene->SetLastClickPosition(at);
    Elements::DropAt(scene->Owner(), at);
}

void UIItem::CancelDrag() {
    if (!dragging) return;
    dragging = false;
    Owner().SetSiblingIndex(siblingIndex);
    if (ItemBar* owner = bar.Get()) owner->ShowDropTarget(std::nullopt);
    // Before the icon is placed, so that no running flight moves it off again.
    StopMove();
    if (Engine::SceneObject* face = Icon()) face->Rect().SetWorldPosition(startPositon);
}

void UIItem::OnDisable() {
    // The event system sends no end of the drag to an object that is gone.
    CancelDrag();
}

// Relies on startPositon from OnBeginDrag. Without a Mover the icon jumps there at once.
void UIItem::FlyHome() {
    Engine::SceneObject* face = Icon();
    if (!face) return;
    if (Elements::Mover* mover = MoverOf(face)) {
        mover->SetTo(startPositon);
        mover->StartMove();
    } else {
        face->Rect().SetWorldPosition(startPositon);
    }
}

}  // namespace UI
}  // namespace Puzzle
