// The inventory bar: a row of slots showing the player's held items. A tap selects a slot's
// item as the item in use; an item dragged out of its slot and let go over the level is
// dropped there (Elements::DropAt) while its icon flies back. A newly given item flies into the
// first free slot from the object the player clicked last. While an item is dragged, the
// drop target it would land on is outlined.
//
// Authored structure: the bar's parent has a child "Group" (the frame), shown and hidden
// with the bar; each slot (a UIItem) has a child "Icon" with the children "IconFg" and
// "IconBg" (image widgets), a Puzzle.Elements.Mover and optionally a Util.ToggleButton for
// the selected look.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/scene_object.h"

namespace Util {

// The picture of one item.
struct IconData {
    std::string name;
    const Engine::Sprite* icon = nullptr;
};

}  // namespace Util

namespace Puzzle {
namespace UI {

class UIItem;

class ItemBar : public Engine::Component {
public:
    std::vector<Util::IconData> icons;  // authored; the first of a name wins
    // Authored, optional: drawn over the drop target while an item is dragged; its
    // rectangle is set to the target's.
    Engine::Ref<Engine::SceneObject> dropOutline;
    static constexpr float flyDelay = 0.01f;  // seconds before a given item starts its flight

    void Start() override;  // collects the slots and shows what the player holds

    void ShowItemBar();
    void HideItemBar();
    // Shows the newest held item in the first free slot, flying in (the argument is unused:
    // the slot shows the player's list).
    void AddSlot(const std::string& item);
    void RemoveSlot(const std::string& item);
    // Redraws every slot from the held items; stopMove also ends running flights.
    void UpdateItems(bool stopMove);
    void OnClick(UIItem& item);
    void OnSelect(UIItem& item);
    const Engine::Sprite* GetIcon(const std::string& item) const;

    // The outline follows the drop target at a world position; none hides it.
    void ShowDropTarget(std::optional<Engine::Vec3> position);

    // For tests and the debugger: the slots in order.
    std::vector<UIItem*> Slots();
    // Every drag under way ends without a drop (the level it would drop on is going).
    void CancelDrags();

private:
    void CollectSlots();
    std::vector<Engine::Ref<UIItem>> items;
    bool collected = false;
};

class UIItem : public Engine::Component,
               public Engine::IPointerClickHandler,
               public Engine::IEndDragHandler,
               public Engine::IBeginDragHandler,
               public Engine::IDragHandler {
public:
    ItemBar* Bar() const { return bar.Get(); }
    void SetBar(ItemBar* value) { bar = value; }
    const std::string& ItemName() const { return itemName; }
    void SetItemName(std::string value) { itemName = std::move(value); }
    bool Selected() const { return selected; }
    void SetSelected(bool value);
    // The child "Icon", found once; null when the slot has none.
    Engine::SceneObject* Icon();

    // A tap on an occupied slot selects or deselects its item.
    void OnPointerClick(Engine::PointerEventData& event) override;
    // Lets the icon go: it flies back to its slot and the item is dropped on the level.
    void OnEndDrag(Engine::PointerEventData& event) override;
    // Selects the item and takes the grab offset; a drag from an empty slot does nothing.
    void OnBeginDrag(Engine::PointerEventData& event) override;
    // The icon follows the finger at the grab offset.
    void OnDrag(Engine::PointerEventData& event) override;

    void SetIcon(const Engine::Sprite* sprite);
    void StopMove();  // ends the icon's flight at once
    // A drag under way ends without a drop: the icon is back in its slot at once and no
    // drop outline stays. Also when the bar goes (a level left mid-drag).
    void CancelDrag();
    void OnDisable() override;
    bool Dragging() const { return dragging; }

private:
    // Where the pointer meets the icon's plane, in world space.
    std::optional<Engine::Vec3> PointerWorld(const Engine::PointerEventData& event);
    void FlyHome();

    Engine::Ref<ItemBar> bar;
    std::string itemName;
    Engine::Ref<Engine::SceneObject> icon;
    bool selected = false;
    bool dragging = false;  // a drag that began on an occupied slot is under way
    int siblingIndex = 0;   // the slot's place among its siblings before the drag
    Engine::Vec3 startPositon;
    Engine::Vec3 bias;
};

}  // namespace UI
}  // namespace Puzzle
