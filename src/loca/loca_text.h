// Loca::LocaText: shows the table's text for locaId on the text widget of its object, with
// numbered placeholders ({{0}}, {{1}}, …) filled from replaces and the two characters "\n"
// as a line break. It follows every change of language until it is destroyed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/resources.h"

namespace Loca {

class LocaManager;

class LocaText : public Engine::Component {
public:
    // Placeholder syntax: two opening braces, ASCII letters, digits or underscores, two
    // closing braces. Matched by hand, not by a regex: texts update on the frame path.
    static constexpr std::string_view pattern = "{{(?<key>[a-zA-Z_0-9]+)}}";

    std::string locaId;
    const Engine::Font* original = nullptr;  // the widget's authored font, taken at Awake
    // Element k replaces the placeholder with key k; empty means none, and placeholders
    // then show as they are.
    std::vector<std::string> replaces;

    void Awake() override;  // takes the font; shows the text at once when there is a manager
    void Start() override;  // subscribes to the manager (or waits for one), then updates
    void OnDestroy() override;

    void SetReplace(std::vector<std::string> values);
    // Refreshes font and text from the manager; does nothing without a manager or a text
    // widget.
    void UpdateText();

private:
    Engine::Ref<LocaManager> manager;  // the one subscribed to
};

// The text as shown: placeholders of text filled from replaces (when it is not empty), then
// every backslash-n made a line break. Keys that are not a decimal 32-bit number are left
// as they are, with a log line naming the text id.
std::string FillText(std::string_view text, const std::vector<std::string>& replaces,
                     std::string_view id);

}  // namespace Loca
