/*
 * Puts the table's text on the object's text widget and keeps it in step with the language. Awake
 * draws once with whatever manager exists, Start subscribes, and each later notification or
 * SetReplace call ends in UpdateText. That asks the manager for font and text, then passes the
 * text through FillText, which depends on no widget or manager.
 */
#include "loca/loca_text.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "core/game.h"
#include "core/placeholders.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "loca/loca_manager.h"

namespace Loca {

namespace {

// Searching resumes after the inserted text, so a value containing its own placeholder cannot loop
// forever. what must not be empty.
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
        std::size_t pos = 0;
        std::string_view placeholder;
        // The scan walks the untouched source while replacements go into result, so pos stays
        // valid when lengths change.
        while (Puzzle::Core::NextPlaceholder(text, pos, placeholder)) {
            const std::string_view key = Puzzle::Core::PlaceholderKey(placeholder);
            std::int32_t k = 0;
            const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), k);
            // The whole key must be digits: "2a" parses as 2 but stops before the end, so it is
            // refused.
            if (error != std::errc() || end != key.data() + key.size() || k < 0) {
                Engine::Log::Warning("loca", "Text [" + std::string(id) + "]: the placeholder " +
                                                 std::string(placeholder) +
                                                 " is not a number; it is left as it is.");
                continue;
            }
            const auto index = static_cast<std::size_t>(k);
            // A number past the list erases its placeholder: with two values, {{2}} becomes
            // nothing.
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
        // Kept so that OnDestroy unsubscribes from the same manager that holds the callback.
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
    // Until Start has attached a manager, the global one serves, which lets Awake show text.
    LocaManager* m = manager ? manager.Get() : Puzzle::Game::Loca();
    if (!widget || !m) return;
    widget->font = m->UseOriginalFont() ? original : m->defautFont;
    widget->text = FillText(m->GetLoca(locaId), replaces, locaId);
}

}  // namespace Loca
