// A token the player drags from cell to cell of a sequencer puzzle. A drag that covers two
// thirds of the way to a neighbouring cell sends the token gliding there; each arrival
// other than on the start cell is reported to the sequencer as a tap on that cell. A drag
// that goes on past either end is refused, once per drag: the token shakes and the sound
// "locked" plays, or the authored refuseAction group runs instead of the sound.
//
// The sequencer is any puzzler: it hands itself over with InitMover when it starts, and
// the token needs of it only its cells and OnClickCell.
#pragma once

#include <string>
#include <vector>

#include "core/element.h"
#include "elements/mover.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace Puzzle {
namespace Elements {

class StepperMover : public Mover, public Engine::IDragHandler, public Engine::IEndDragHandler {
public:
    enum class Direction { Horizontal = 0, Vertical = 1 };

    // Authored.
    Direction direction = Direction::Horizontal;  // drag axis
    int position = 0;                             // cell the token stands on; authored: start
    std::string refuseAction;                     // group run when a drag is refused; optional
    static constexpr float shakeTime = 0.3f;      // seconds the token shakes when refused

    // Takes the sequencer's cells and stands the token on cell `position`, now the start.
    void InitMover(Core::Puzzler& owner);

    // "Reset" glides home to the start cell without a report; nothing else is taken.
    void CallElement(const std::vector<std::string>& args) override;
    void Update(float deltaTime) override;
    void OnDrag(Engine::PointerEventData& event) override;
    void OnEndDrag(Engine::PointerEventData& event) override;
    bool Shaking() const { return shaking > 0; }

private:
    // The scene object of a sequencer cell, or null (no sequencer, index outside).
    Engine::SceneObject* CellObject(int index) const;

    void Refuse();

    Engine::Ref<Core::Puzzler> sequencer;
    float shaking = 0;     // seconds of shake left
    bool refused = false;  // this drag has been refused already
    int total = 0;
    int start = 0;
};

}  // namespace Elements
}  // namespace Puzzle
