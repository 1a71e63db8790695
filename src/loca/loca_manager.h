// Loca::LocaManager: the localisation table, the current language and the change
// notification every localised widget listens to. It sits on the shell and registers
// itself as Game::Loca() when it is created.
//
// The current language is the player's saved choice ("language" in setting.bin), else the
// device's language when the game speaks it, else English. Languages are held as the
// platform's language numbers; a number the game does not know reads as "no choice".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"
#include "records/loca.h"

namespace Loca {

class LocaManager : public Engine::Component {
public:
    static constexpr std::string_view SettingLanguage = "language";
    static constexpr std::int32_t English = 10;

    const Engine::DataAsset* locaAsset = nullptr;  // ord file whose root is loca.loca
    const Engine::Font* defautFont = nullptr;      // every language but Chinese; null: default
    std::unordered_map<std::string, Language> loca;
    std::map<std::int32_t, std::string> locaMap;  // device language number -> code
    std::map<std::string, std::int32_t> langMap;  // code -> stored number
    std::int32_t current = 0;

    // Builds the maps, picks the language, reads the table, becomes Game::Loca() and takes
    // over the widgets that started before any manager existed.
    void Awake() override;

    // The text of id in the current language; empty when there is no such entry or the
    // entry has no text in that language.
    std::string GetLoca(const std::string& id) const;
    // The picture at basePath followed by the current code; null when there is none.
    const Engine::Sprite* GetImage(const std::string& basePath);
    bool UseOriginalFont() const { return GetLanguage() == "zh"; }
    // Switches to the language of that code, saves the choice and notifies OnChange. The
    // current code, or a code the game does not speak, changes nothing.
    void SetLanguage(const std::string& lang);
    std::string GetLanguage() const;
    // The pseudo-language of authors (--lang pseudo): every text is the English one
    // accented and 40 % longer, so that clipping shows in a window; the language then reads
    // as English. Process-wide and never saved.
    static void SetPseudo(bool on) { pseudo = on; }
    static bool Pseudo() { return pseudo; }
    // Reads the table again (its asset's bytes changed) and notifies OnChange.
    void ReloadTable();

    // OnChange: callbacks in the order they were added, each tied to its owner. Adding for
    // an owner that is already registered moves it to the end, so none is called twice.
    // A notification calls the callbacks registered when it began, skipping those removed
    // (or whose owner went) in the meantime.
    void AddOnChange(const Engine::Object& owner, std::function<void()> callback);
    void RemoveOnChange(const Engine::Object& owner);
    std::size_t OnChangeCount() const { return onChange.size(); }

    // For widgets: calls attach with the manager now if there is one, else with the first
    // manager created later (as long as who is still alive then).
    static void WhenReady(Engine::Component& who, std::function<void(LocaManager&)> attach);

private:
    struct Subscription {
        const Engine::Object* owner;
        Engine::Ref<const Engine::Object> alive;
        unsigned long long serial;
        std::function<void()> callback;
    };
    void LoadTable();
    void NotifyChange();

    std::vector<Subscription> onChange;
    unsigned long long nextSerial = 1;
    static inline bool pseudo = false;
};

// A text in the pseudo-language: ASCII letters accented, placeholders ({{0}}) and "\n" kept,
// in brackets and padded to 40 % more characters than the text.
std::string PseudoText(std::string_view text);

// The text field of an entry for a language code; null for a code outside the ten.
const std::string* TextFor(const Language& entry, std::string_view code);

}  // namespace Loca
