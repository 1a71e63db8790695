#include "loca/loca_text.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "core/game.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "loca/loca_manager.h"

namespace Loca {

namespace {

bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every placeholder of text, left to right and not overlapping, as the full text of each.
std::vector<std::string_view> FindPlaceholders(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i + 5 <= text.size()) {  // the shortest is {{k}}
        if (text.compare(i, 2, "{{") != 0) {
            ++i;
            continue;
        }
        std::size_t end = i + 2;
        while (end < text.size() && IsKeyChar(text[end]))
            ++end;
        if (end > i + 2 && text.compare(end, 2, "}}") == 0) {
            found.push_back(text.substr(i, end + 2 - i));
            i = end + 2;
        } else {
            ++i;
        }
    }
    return found;
}

void ReplaceAll(std::string& in, std::string_view what, std::string_view with) {
    std::size_t at = 0;
    while ((at = in.find(what, at)) != std::string::npos) {
        in.replace(at, what.size(), with);
        at += with.size();
    }
}

}  // namespace

std::string FillText(std::string_view text, const std::vector<std::string>& replaces,
                     std::string_view id) {
    std::string result(text);
    if (!replaces.empty()) {
        for (std::string_view placeholder : FindPlaceholders(text)) {
            const std::string_view key = placeholder.substr(2, placeholder.size() - 4);
            std::int32_t k = 0;
            const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), k);
            if (error != std::errc() || end != key.data() + key.size() || k < 0) {
                Engine::Log::Warning("loca", "Text [" + std::string(id) + "]: the placeholder " +
                                                 std::string(placeholder) +
                                                 " is not a number; it is left as it is.");
                continue;
            }
            const auto index = static_cast<std::size_t>(k);
            ReplaceAll(result, placeholder, index < replaces.size() ? replaces[index] : "");
        }
    }
    ReplaceAll(result, "\\n", "\n");
    return result;
}

void LocaText::Awake() {
    if (auto* widget = Owner().GetComponent<Engine::Text>()) original = widget->font;
    // Shown from the first frame drawn; Start subscribes later.
    UpdateText();
}

void LocaText::Start() {
    LocaManager::WhenReady(*this, [this](LocaManager& m) {
        manager = &m;
        m.AddOnChange(*this, [this] { UpdateText(); });
        UpdateText();
    });
}

void LocaText::OnDestroy() {
    if (LocaManager* m = manager.Get()) m->RemoveOnChange(*this);
}

void LocaText::SetReplace(std::vector<std::string> values) {
    replaces = std::move(values);
    UpdateText();
}

void LocaText::UpdateText() {
    auto* widget = HasOwner() ? Owner().GetComponent<Engine::Text>() : nullptr;
    LocaManager* m = manager ? manager.Get() : Puzzle::Game::Loca();
    if (!widget || !m) return;
    widget->font = m->UseOriginalFont() ? original : m->defautFont;
    widget->text = FillText(m->GetLoca(locaId), replaces, locaId);
}

}  // namespace Loca
