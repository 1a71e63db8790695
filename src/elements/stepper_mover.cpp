/*
 * Drags a token cell by cell along a puzzler's sequence of cells. InitMover comes first: it binds
 * the puzzler, the cell count and the start index on which the other methods rely. A long enough
 * drag picks a neighbour and leaves the glide to Mover, and Update clicks the cell on arrival.
 * position changes as the glide begins, so during a move it already names the destination.
 */
#include "elements/stepper_mover.h"

#include <algorithm>
#include <cmath>

#include "core/game.h"
#include "engine/scene_object.h"
#include "media/audio.h"

namespace Puzzle {
namespace Elements {

namespace {

// The finger must cover this share of the way to a neighbour before the token goes there.
constexpr float kReach = 0.66f;
// Past an end, the finger must go this far before the drag counts as refused.
constexpr float kRefuseDistance = 90;
constexpr float kShakeAmplitude = 14;

}  // namespace

// Null for a lost sequencer or an index outside the count taken in InitMover; callers use that to
// detect both ends.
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

// Offsets are measured from the token's current place, so one long drag can step through several
// cells, one glide at a time.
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
    if (!cell) {  // past either end of the sequencer
        if (std::fabs(along) >= kRefuseDistance && !refused) Refuse();
        return;
    }
    const Engine::Vec3 c = cell->Rect().WorldPosition();
    const float way = vertical ? c.y - q.y : c.x - q.x;
    // With cells 100 units apart, the finger must be at least 66 away.
    if (std::fabs(along) < std::fabs(way) * kReach) return;
    position = candidate;
    target = cell;
    StartMove();
}

void StepperMover::OnEndDrag(Engine::PointerEventData&) {
    refused = false;
}

// refused holds until the drag ends, so each drag is refused at most once.
void StepperMover::Refuse() {
    refused = true;
    shaking = shakeTime;
    if (!refuseAction.empty()) {
        Core::RunGroup(refuseAction);
    } else if (Audio* audio = Game::GameAudio()) {
        audio->PlayAudio("locked", false);
    }
}

void StepperMover::Update(float deltaTime) {
    // A shakeTime of 0 leaves nothing to play, so the division by it is not reached.
    if (shaking > 0 && !moving) {
        shaking = std::max(0.0f, shaking - deltaTime);
        if (Engine::SceneObject* home = CellObject(position)) {
            // A few quick swings across the drag axis' neighbour, dying away.
            const float f = shaking / shakeTime;
            // Four sine periods while f falls from 1 to 0: at f = 0.9375 the offset is about 13.1,
            // and at 0 the token is exactly on its cell.
            const float offset = kShakeAmplitude * f * std::sin((1 - f) * 6.2831853f * 4);
            Engine::Vec3 at = home->Rect().WorldPosition();
            (direction == Direction::Vertical ? at.y : at.x) += offset;
            Place(at);
        }
    }
    const bool wasMoving = moving;
    Mover::Update(deltaTime);
    // Only the arrival frame passes. If endAction has started another move, or the token is back
    // at start, no cell is clicked.
    if (!wasMoving || moving || position == start) return;
    Core::Puzzler* owner = sequencer.Get();
    if (!owner) return;
    if (Cell* cell = owner->GetCell(position)) owner->OnClickCell(*cell);
}

}  // namespace Elements
}  // namespace Puzzle
