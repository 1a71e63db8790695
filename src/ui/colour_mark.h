// A small symbol beside a colour that carries a clue or an answer (a circle for red, a
// square for blue, …), shown only while the "colourmarks" setting is on (off by default),
// so that every puzzle can be solved without telling colours apart. It sits on an object of
// its own with an image of the symbol, inside the coloured thing. A thing whose colour
// changes as it plays (a cell of a puzzle) names a symbol per value of its cell instead, and
// the mark follows the value.
#pragma once

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace UI {

class ColourMark : public Engine::Component {
public:
    static constexpr std::string_view SettingColourMarks = "colourmarks";
    static bool On();

    // Authored: the symbol for each value of the Puzzle.Elements.Cell on the mark's parent;
    // empty: the mark's own image, which does not change.
    std::vector<const Engine::Sprite*> symbols;

    void Start() override;                  // follows the setting
    void Update(float deltaTime) override;  // follows the cell's value
    // Shows or hides the symbol as the setting says.
    void Apply();
    // Every mark below root, inactive ones included, after the setting changed.
    static void ApplyAll(Engine::SceneObject& root);
};

}  // namespace UI
}  // namespace Puzzle
