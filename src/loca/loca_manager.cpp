/*
 * Keeps the localisation table and the current language, and tells widgets when either changes.
 * Awake builds the language maps, picks a language, loads the table and publishes the manager,
 * then serves the widgets that queued through WhenReady before it existed. A text lookup goes from
 * the id to an entry, and from the current code to one text field of that entry. SetLanguage and
 * ReloadTable both end in NotifyChange, which runs the subscribed callbacks. The waiting list and
 * the pseudo flag are shared by the whole process, while maps, table and subscriptions belong to
 * the manager.
 */
#include "loca/loca_manager.h"

#include <algorithm>
#include <utility>

#include "core/game.h"
#include "engine/device.h"
#include "engine/languages.h"
#include "engine/log.h"
#include "engine/world.h"
#include "player/player.h"
#include "records/serializer.h"

namespace Loca {

namespace {

constexpr std::string_view kChannel = "loca";

// The reference tests false once its widget is gone, so a widget destroyed while waiting is
// skipped.
struct Waiting {
    Engine::Ref<Engine::Component> who;
    std::function<void(LocaManager&)> attach;
};

// Widgets that started while no manager existed, in the order they started.
std::vector<Waiting>& WaitingWidgets() {
    static std::vector<Waiting> waiting;
    return waiting;
}

}  // namespace

// The language record holds a pointer to member, which selects the text field inside the given
// entry; the result points into that entry and lives no longer than it.
const std::string* TextFor(const Language& entry, std::string_view code) {
    const Engine::SpokenLanguage* language = Engine::FindSpokenLanguage(code);
    return language ? &(entry.*(language->text)) : nullptr;
}

// The order matters: the saved number is checked against locaMap, and the table is loaded before
// the waiting widgets attach, since they may ask for texts at once.
void LocaManager::Awake() {
    locaMap.clear();
    langMap.clear();
    for (const Engine::SpokenLanguage& language : Engine::kSpokenLanguages) {
        locaMap.emplace(language.device, std::string(language.code));
        langMap.emplace(std::string(language.code), language.device);
    }
    // Phones report Chinese under two more numbers.
    locaMap.emplace(Engine::DeviceLanguage::ChineseSimplified, "zh");
    // Only locaMap gets the extra numbers. langMap keeps one number for each code, so choosing
    // "zh" in SetLanguage stores the number from the language list.
    locaMap.emplace(Engine::DeviceLanguage::ChineseTraditional, "zh");

    current = Puzzle::Player::GetSetting(SettingLanguage);
    if (current != 0 && !locaMap.contains(current)) {
        // A number from another build or a damaged file: treated as no choice, and left in
        // the file until the player picks a language.
        Engine::Log::Warning(kChannel, "The saved language " + std::to_string(current) +
                                           " is not one the game speaks; it is ignored.");
        current = 0;
    }
    // A language taken from the device is not saved, so it is worked out again at the next start
    // until the player picks one.
    if (current == 0) {
        const int device = Engine::Device::Language();
        current = locaMap.contains(device) ? device : English;
    }

    LoadTable();
    Puzzle::Game::SetLoca(this);

    // The list is moved out before any callback runs, so a callback that reaches WhenReady cannot
    // disturb this loop.
    std::vector<Waiting> waiting = std::move(WaitingWidgets());
    WaitingWidgets().clear();
    for (Waiting& w : waiting) {
        if (w.who) w.attach(*this);
    }
}

// The old entries go first, so a missing or unreadable table leaves none behind and GetLoca then
// returns empty texts.
void LocaManager::LoadTable() {
    loca.clear();
    if (!locaAsset) {
        Engine::Log::Warning(
            kChannel,
            "No localisation table: locaAsset is not set or was not found; every text is empty.");
        return;
    }
    const std::string& path = locaAsset->path;
    VantorLib::Order::ByteReader reader(locaAsset->bytes);
    const auto header = VantorLib::Order::Serializer::ReadHeader(reader);
    if (!header || header->elementName != "loca") {
        Engine::Log::Warning(kChannel, "The localisation table " + path +
                                           " is not an ord file of loca; every text is empty.");
        return;
    }
    bool complete = false;
    const auto table =
        VantorLib::Order::Serializer::ReadFile<::Loca::Loca>(locaAsset->bytes, &complete);
    if (!table) return;  // the header was read above
    if (!complete) {
        Engine::Log::Warning(kChannel, "The localisation table " + path +
                                           " is cut short; the texts read up to the cut are used.");
    }
    for (std::size_t i = 0; i < table->languages.size(); ++i) {
        const Language& entry = table->languages[i];
        if (entry.id.empty()) {
            Engine::Log::Warning(kChannel, "The localisation table " + path + ": entry " +
                                               std::to_string(i + 1) + " has no id; skipped.");
            continue;
        }
        loca[entry.id] = entry;  // a later entry of an id replaces an earlier one
    }
}

std::string PseudoText(std::string_view text) {
    // a..z, then A..Z; letters without an accented form in the default face stay.
    static const char* const lower[26] = {"á", "ƀ", "ç", "ď", "é", "ƒ", "ğ", "ĥ", "í",
                                          "ĵ", "ķ", "ł", "ɱ", "ñ", "ö", "þ", "ǫ", "ř",
                                          "š", "ť", "ü", "ṽ", "ŵ", "ẋ", "ý", "ž"};
    static const char* const upper[26] = {"Å", "Ɓ", "Ç", "Ď", "É", "Ƒ", "Ğ", "Ĥ", "Î",
                                          "Ĵ", "Ķ", "Ł", "M", "Ñ", "Ø", "Þ", "Q", "Ř",
                                          "Š", "Ť", "Û", "V", "Ŵ", "X", "Ý", "Ž"};
    std::string out = "[";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A closed placeholder is copied whole, because accented letters in its key would no
        // longer match. Braces that are never closed are copied as ordinary characters.
        if (text.substr(i, 2) == "{{") {
            const std::size_t close = text.find("}}", i);
            if (close != std::string_view::npos) {
                out.append(text.substr(i, close + 2 - i));
                characters += 2;  // a number, most likely
                i = close + 2;
                continue;
            }
        }
        // These are a backslash and the letter n, not a newline. Without this step the n would be
        // accented and the line break lost.
        if (text.substr(i, 2) == "\\n") {
            out += "\\n";
            i += 2;
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            out += lower[c - 'a'];
        } else if (c >= 'A' && c <= 'Z') {
            out += upper[c - 'A'];
        } else {
            out += static_cast<char>(c);
        }
        // UTF-8 continuation bytes have the top bits 10 and are not counted, so a two-byte letter
        // adds one.
        if ((c & 0xC0) != 0x80) ++characters;  // count code points, not bytes
        ++i;
    }
    // The brackets count towards the 40 %.
    const std::size_t longer = (characters * 4 + 9) / 10;
    // The growth is 40 % rounded up: 10 characters give (40 + 9) / 10 = 4, made of two brackets, a
    // space and one tilde. Up to 5 characters give at most 2, which the brackets already cover;
    // the test also keeps the unsigned longer - 3 from wrapping.
    if (longer > 2) out += " " + std::string(longer - 3, '~');
    out += "]";
    return out;
}

std::string LocaManager::GetLoca(const std::string& id) const {
    const auto entry = loca.find(id);
    if (entry == loca.end()) return {};
    if (pseudo) return entry->second.en.empty() ? std::string() : PseudoText(entry->second.en);
    const std::string* text = TextFor(entry->second, GetLanguage());
    return text ? *text : std::string();
}

const Engine::Sprite* LocaManager::GetImage(const std::string& basePath) {
    if (!HasOwner()) return nullptr;
    return GetWorld().GetResources().LoadSprite(basePath + GetLanguage());
}

std::string LocaManager::GetLanguage() const {
    if (pseudo) return "en";
    const auto code = locaMap.find(current);
    return code == locaMap.end() ? std::string("en") : code->second;
}

void LocaManager::SetLanguage(const std::string& lang) {
    if (lang == GetLanguage()) return;
    const auto number = langMap.find(lang);
    if (number == langMap.end()) {
        Engine::Log::Warning(kChannel, "SetLanguage: the game does not speak \"" + lang + "\".");
        return;
    }
    current = number->second;
    Puzzle::Player::SetSetting(SettingLanguage, current);
    NotifyChange();
}

void LocaManager::AddOnChange(const Engine::Object& owner, std::function<void()> callback) {
    RemoveOnChange(owner);
    // The raw address identifies the owner for removal, the reference tells whether it still
    // exists, and the serial marks this one registration.
    onChange.push_back(
        {&owner, Engine::Ref<const Engine::Object>(owner), nextSerial++, std::move(callback)});
}

void LocaManager::RemoveOnChange(const Engine::Object& owner) {
    std::erase_if(onChange, [&](const Subscription& s) { return s.owner == &owner; });
}

void LocaManager::ReloadTable() {
    LoadTable();
    NotifyChange();
}

void LocaManager::NotifyChange() {
    // Owners that went without unsubscribing are dropped first.
    std::erase_if(onChange, [](const Subscription& s) { return !s.alive; });
    // A copy: callbacks may add or remove subscriptions, their own included.
    const std::vector<Subscription> snapshot = onChange;
    for (const Subscription& s : snapshot) {
        // Looked up again before each call, since an earlier callback may have removed this one.
        // Comparing serials and not owners means that a callback added again during the round has
        // a new serial and waits for the next change.
        const bool still = std::any_of(onChange.begin(), onChange.end(),
                                       [&](const auto& now) { return now.serial == s.serial; });
        if (still && s.alive && s.callback) s.callback();
    }
}

void LocaManager::WhenReady(Engine::Component& who, std::function<void(LocaManager&)> attach) {
    if (LocaManager* manager = Puzzle::Game::Loca()) {
        attach(*manager);
        return;
    }
    // A widget that asks twice keeps only its latest request, at the end of the queue; entries of
    // destroyed widgets are cleared out on the way.
    std::erase_if(WaitingWidgets(),
                  [&](const Waiting& w) { return !w.who || w.who.Get() == &who; });
    WaitingWidgets().push_back({Engine::Ref<Engine::Component>(who), std::move(attach)});
}

}  // namespace Loca
