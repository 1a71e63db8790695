/*
 * InitMover has to run first: until it has stored the sequencer and the cell count, CellObject
 * returns null, and both dragging and "Reset" do nothing. OnDrag and CallElement pick a cell, set
 * position and target together, then call StartMove. Update watches for the moving flag to drop
 * and only then reports the arrival. Since position changes as the glide begins, it already names
 * the destination while the token is still under way.
 */
#include "elements/stepper_mover.h"

#include <cmath>

#include "engine/scene_object.h"

namespace Puzzle {
namespace Elements {

namespace {

// The finger must cover this share of the way to a neighbour before the token goes there.
constexpr float kReach = 0.66f;

}  // namespace

Engine::SceneObject* StepperMover::CellObject(int index) const {
    const Core::Puzzler* owner = sequencer.Get();
    if (!owner || index < 0 || index >= total) return nullptr;
    const Cell* cell = owner->GetCell(index);
    return cell ? &cell->Owner() : nullptr;
}

void StepperMover::InitMover(Core::Puzzler& owner) {
    sequencer = &owner;
    total = static_cast<int>(owner.Cells().size());
    uiRect = &Rect();
    start = position;
    if (Engine::SceneObject* cell = CellObject(position)) {
        Place(cell->Rect().WorldPosition());
    }
}

void StepperMover::CallElement(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "Reset") return;
    Engine::SceneObject* home = CellObject(start);
    if (!home) return;  // no sequencer, or a start outside its cells
    position = start;
    target = home;
    StartMove();
}

void StepperMover::OnDrag(Engine::PointerEventData& event) {
    if (moving || !CellObject(position)) return;
    const auto point = Rect().ScreenPointToWorld(event.position, event.pressEventCamera);
    if (!point) return;
    const Engine::Vec3 p = *point;
    const Engine::Vec3 q = Rect().WorldPosition();
    const bool vertical = direction == Direction::Vertical;
    const float along = vertical ? p.y - q.y : p.x - q.x;
    const int candidate = along < 0 ? position - 1 : position + 1;
    Engine::SceneObject* cell = CellObject(candidate);
    if (!cell) return;  // past either end of the sequencer
    const Engine::Vec3 c = cell->Rect().WorldPosition();
    const float way = vertical ? c.y - q.y : c.x - q.x;
    // Both distances are measured from the token's present place: with a neighbour 100 units off,
    // a drag of 60 is ignored and one of 70 starts the glide.
    if (std::fabs(along) < std::fabs(way) * kReach) return;
    position = candidate;
    target = cell;
    StartMove();
}

void StepperMover::Update(float deltaTime) {
    // Read before Mover::Update, which may end the glide; comparing the two values makes the
    // arrival count once.
    const bool wasMoving = moving;
    Mover::Update(deltaTime);
    if (!wasMoving || moving || position == start) return;
    Core::Puzzler* owner = sequencer.Get();
    if (!owner) return;
    if (Cell* cell = owner->GetCell(position)) owner->OnClickCell(*cell);
}

}  // namespace Elements
}  // namespace Puzzle
