// A small symbol beside a colour that carries a clue or an answer (a circle for red, a
// square for blue, …), shown only while the "colourmarks" setting is on (off by default),
// so that every puzzle can be solved without telling colours apart. It sits on an object of
// its own with an image of the symbol, inside the coloured thing.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace UI {

class ColourMark : public Engine::Component {
public:
    static constexpr std::string_view SettingColourMarks = "colourmarks";
    static bool On();

    void Start() override;  // follows the setting
    // Shows or hides the symbol as the setting says.
    void Apply();
    // Every mark below root, inactive ones included, after the setting changed.
    static void ApplyAll(Engine::SceneObject& root);
};

}  // namespace UI
}  // namespace Puzzle
