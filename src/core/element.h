// The bases of everything interactive in a level: elements (single interactive objects)
// and puzzlers (small puzzles made of cells), and the cell itself.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/resources.h"

namespace Engine {
class RectTransform;
}

namespace Puzzle {
namespace Core {

class Puzzler;

// Runs a group of the level script on the active scene; an empty name (or no active scene)
// does nothing.
void RunGroup(const std::string& name);

// The drop area of a cell or dropper: the world rectangle spanned by its first (bottom-left)
// and third (top-right) world corners. Containment is half-open (Engine::Rect::Contains).
Engine::Rect DropRect(const Engine::RectTransform& rect);

class Element : public Engine::Component {
public:
    // The name the scene registers the element under; empty means not registered.
    std::string elementName;
    const std::string& Name() const { return elementName; }

    // Sets the component's own enabled flag (no events, no updates while off).
    virtual void SetEnable(bool enabled);
    // Script call by the element's name; the base ignores it.
    virtual void CallElement(const std::vector<std::string>& args);
};

}  // namespace Core

namespace Elements {

// One cell of a puzzler; its value is the cell's state as the puzzle defines it.
class Cell : public Core::Element, public Engine::IPointerClickHandler {
public:
    int value = 0;  // authored: the cell's state at the start, as its puzzle reads it

    int Value() const { return value; }
    void SetValue(int v) { value = v; }
    // Sets the sprite of the image on the cell's own object, if there is one.
    void SetView(const Engine::Sprite* sprite);
    void SetParent(Core::Puzzler* owner) { puzzler = owner; }

    void OnPointerClick(Engine::PointerEventData& event) override;  // tells the puzzler
    virtual void Clone(const Cell& cell);                           // copies the value
    virtual bool Drop();  // asks the puzzler to take this cell

protected:
    Engine::Ref<Core::Puzzler> puzzler;
};

}  // namespace Elements

namespace Core {

class Puzzler : public Engine::Component {
public:
    std::string puzzlerName;
    const std::string& Name() const { return puzzlerName; }
    const std::vector<Elements::Cell*>& Cells() const { return cells; }

    // Collects the cells; every kind that overrides Start calls the base first.
    void Start() override;
    virtual void SetEnable(bool enabled);
    virtual void OnClickCell(Elements::Cell& cell);
    virtual void CallPuzzler(const std::vector<std::string>& args);
    virtual bool OnDrop(Elements::Cell& cell);  // the base refuses

    Elements::Cell* GetCell(int index) const;
    // The first cell whose drop rectangle (taken on the first call and kept) holds p.
    Elements::Cell* GetCellByPosition(Engine::Vec3 p);

protected:
    // Cells live on objects below the puzzler, so they die with it.
    std::vector<Elements::Cell*> cells;
    std::vector<Engine::Rect> rects;
    bool rectsBuilt = false;
};

}  // namespace Core
}  // namespace Puzzle
