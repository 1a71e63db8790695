// A mover the player drags with a finger. On release it offers its cell to the puzzle; when
// the puzzle refuses, it glides back to where the drag began and plays "locked". A tap that
// drags nothing plays "slide", so that the piece says it is there to be dragged.
#pragma once

#include "elements/mover.h"
#include "engine/component.h"
#include "engine/math.h"

namespace Puzzle {
namespace Elements {

class Dragable : public Mover,
                 public Engine::IEndDragHandler,
                 public Engine::IBeginDragHandler,
                 public Engine::IDragHandler,
                 public Engine::IPointerClickHandler {
public:
    enum class Direction { Horizontal = 0, Vertical = 1, Both = 2 };

    Direction direction = Direction::Horizontal;  // authored axis constraint

    // Write-only `StartPosition`: where a refused drop returns.
    void SetStartPosition(Engine::Vec3 position) { startPositon = position; }

    // Heads for startPositon, or for `target` when one is set.
    void StartMove() override;

    // All three are ignored while the element is gliding.
    void OnEndDrag(Engine::PointerEventData& event) override;
    void OnBeginDrag(Engine::PointerEventData& event) override;
    void OnDrag(Engine::PointerEventData& event) override;
    void OnPointerClick(Engine::PointerEventData& event) override;

private:
    Engine::Vec3 startPositon;
    Engine::Vec3 bias;  // pointer world point minus world position at the start of the drag
};

}  // namespace Elements
}  // namespace Puzzle
