// Two puzzlers of draggable cells.
//
// Queue: an ordering puzzle. Whenever one of its cells is released, all cells are sorted by
// where they stand and laid out again side by side from startObject; solved when each
// cell's value is its place in the row. "Arrange" lays them out in that order at once, for a
// level that puts back a row solved on an earlier visit.
//
// Slots: the tray of a pipe puzzle. The level script takes a piece off the board into the
// first free slot ("AddSlot n"); a slot's piece dragged back onto the board is judged by the
// pipe puzzle and leaves the tray when taken. A slot is full while its object is active.
#pragma once

#include <string>
#include <vector>

#include "core/element.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace Puzzles {

class Queue : public Core::Puzzler {
public:
    enum class Direction { Horizontal = 0, Vertical = 1 };

    // Left to right by the x of a cell's world position plus half its scaled width (its
    // right edge, for a centred pivot). Compare answers 0 for equal references, so the
    // order is a strict weak one and a stable sort keeps tied cells as they were.
    struct LeftSort {
        static float Reference(const Engine::Component& cell);
        static int Compare(const Engine::Component* a, const Engine::Component* b);
        bool operator()(const Engine::Component* a, const Engine::Component* b) const {
            return Compare(a, b) < 0;
        }
    };
    // Higher cells first, by y plus half the scaled height.
    struct TopSort {
        static float Reference(const Engine::Component& cell);
        static int Compare(const Engine::Component* a, const Engine::Component* b);
        bool operator()(const Engine::Component* a, const Engine::Component* b) const {
            return Compare(a, b) < 0;
        }
    };

    // Authored.
    Direction direction = Direction::Horizontal;
    float spacing = 0;  // world units between neighbouring cells
    Engine::Ref<Engine::SceneObject> startObject;
    std::string completeAction;  // when every cell stands at its value's place
    std::string dropAction;      // after every release

    // A released cell: the row is sorted and laid out again. Without a startObject the
    // drop is refused, so the cell goes back where it was.
    bool OnDrop(Elements::Cell& cell) override;
    // The cells, the puzzler and every cell's draggable element.
    void SetEnable(bool enabled) override;
    // "Arrange": each cell at its value's place, with no group run.
    void CallPuzzler(const std::vector<std::string>& args) override;

private:
    // Lays the cells out side by side from startObject in their order; false without one.
    bool Layout();

    bool reportedNoStart = false;
};

class Slots : public Core::Puzzler {
public:
    // Authored.
    Engine::Ref<Core::Puzzler> puzzler;  // the pipe puzzle the tray serves
    std::string setSlotAction;           // after a piece was put into a slot

    // Sends every slot's piece home to where it stands and empties the tray. The scene's
    // "init" may call the tray before the engine starts it, so every entry point does this
    // first.
    void Start() override;
    // "RequestSlot"; "AddSlot n" with n a cell index of the pipe puzzle.
    void CallPuzzler(const std::vector<std::string>& args) override;
    // A released piece is the pipe puzzle's to take.
    bool OnDrop(Elements::Cell& cell) override;

    // Sets the tray's variable (its puzzlerName) to the first free slot, or "-1".
    void RequestSlot();
    // Takes the pipe puzzle's cell at position into the first free slot; the piece glides
    // from the board to the slot.
    void AddSlot(int position);
    // Frees the slot of a piece the pipe puzzle took.
    void RemoveSlot(Elements::Cell& cell);

private:
    void Collect();
    Elements::Cell* FreeSlot() const;
    bool collected = false;
};

}  // namespace Puzzles
}  // namespace Puzzle
