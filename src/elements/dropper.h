// A target for items dropped from the inventory bar; it runs the clickAction of the clicker
// on its own object.
#pragma once

#include "core/element.h"

namespace Puzzle {
namespace Elements {

class Dropper : public Core::Element {
public:
    // Switches a button on the same object along with the dropper.
    void SetEnable(bool enabled) override;
    // Called by Scene::OnDrop for the dropper under the drop point.
    void OnDrop();
};

}  // namespace Elements
}  // namespace Puzzle
