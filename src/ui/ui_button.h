// A button that sends a named UI event to the shell when clicked, then plays "Click".
#pragma once

#include <string>

#include "engine/component.h"

namespace Puzzle {
namespace UI {

class UIButton : public Engine::Component, public Engine::IPointerClickHandler {
public:
    std::string eventName;   // the event (see GameUI::UIEvent)
    std::string eventParam;  // its parameter, such as a level name for "Load"

    // Disabled, the button gets no clicks (the event system skips it).
    void OnPointerClick(Engine::PointerEventData& event) override;
};

}  // namespace UI
}  // namespace Puzzle
