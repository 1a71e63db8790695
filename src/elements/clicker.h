// A clicker turns press, release and click on its UI object into groups of the level script.
#pragma once

#include <string>

#include "core/element.h"
#include "engine/component.h"

namespace Puzzle {
namespace Elements {

class Clicker : public Core::Element,
                public Engine::IPointerClickHandler,
                public Engine::IPointerUpHandler,
                public Engine::IPointerDownHandler {
public:
    // Authored group names; empty means none.
    std::string downAction;
    std::string upAction;
    std::string clickAction;  // also the drop group of a dropper on the same object

    // Switches a button on the same object along with the clicker.
    void SetEnable(bool enabled) override;

    // Sets the scene's ClickedObject, then (with a clickAction) LastClickPosition, then runs
    // clickAction.
    void OnPointerClick(Engine::PointerEventData& event) override;
    void OnPointerUp(Engine::PointerEventData& event) override;
    void OnPointerDown(Engine::PointerEventData& event) override;
};

}  // namespace Elements
}  // namespace Puzzle
