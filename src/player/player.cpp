#include "player/player.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/device.h"
#include "engine/log.h"
#include "platform/base64.h"
#include "platform/file.h"

namespace Puzzle {
namespace {

using VantorLib::Order::ByteReader;
using VantorLib::Order::Serializer;

constexpr std::string_view kChannel = "player";

// One file of the store and what is known about the copy on disk.
struct StoredFile {
    std::string path;
    // The file was there but could not be read: before the first write replaces it, it is
    // kept aside as path + ".unread" so that a passing fault never costs the player it.
    bool unread = false;
};

struct State {
    std::map<std::string, std::string, std::less<>> global;
    Data::PlayerData playerData;
    Data::Settings settings;
    std::string currentItem;
    StoredFile save;
    StoredFile setting;
};

std::optional<State>& Slot() {
    static std::optional<State> state;
    return state;
}

// Reads a record from its file; false when the file is absent. Damage and read errors are
// logged, and whatever could be read is used.
template <class T>
bool Load(StoredFile& file, T& record) {
    if (!Platform::File::Exists(file.path)) return false;
    std::string error;
    const auto bytes = Platform::File::ReadAll(file.path, &error);
    if (!bytes) {
        file.unread = true;
        Engine::Log::Error(
            kChannel, "Could not read " + file.path + " (" + error + "); playing on from memory.");
        return true;
    }
    bool complete = false;
    record = Serializer::DeserializeBinary<T>(*bytes, &complete);
    if (!complete) {
        Engine::Log::Warning(kChannel, "File " + file.path +
                                           " is cut short or damaged; using what could be read, "
                                           "and the next save writes it whole.");
    }
    return true;
}

void Write(StoredFile& file, const VantorLib::Order::IBinaryMarshaller& record) {
    std::string error;
    if (file.unread) {
        const std::string aside = file.path + ".unread";
        if (!Platform::File::Move(file.path, aside, &error) && Platform::File::Exists(file.path)) {
            Engine::Log::Error(kChannel, "Could not write " + file.path +
                                             ": the unread file there could not be kept aside (" +
                                             error + "); trying again at the next save.");
            return;
        }
        file.unread = false;
    }
    const std::vector<std::uint8_t> bytes = Serializer::SerializeBinary(record);
    if (!Platform::File::WriteAtomic(file.path, bytes, &error)) {
        Engine::Log::Error(kChannel, "Could not write " + file.path + " (" + error +
                                         "); keeping it in memory and trying again at the next "
                                         "save.");
    }
}

void WriteSettings(State& s) {
    Write(s.setting, s.settings);
}

State& S() {
    std::optional<State>& slot = Slot();
    if (slot) return *slot;
    State& s = slot.emplace();
    const std::string& dir = Engine::Device::PersistentDataPath();
    s.save.path = dir + std::string(Player::savePath);
    s.setting.path = dir + std::string(Player::settingPath);
    Load(s.save, s.playerData);
    if (!Load(s.setting, s.settings)) {
        Data::Setting sound;
        sound.key = Player::SettingSound;
        sound.value = 1;
        s.settings.data.push_back(std::move(sound));
        WriteSettings(s);
    } else if (s.setting.unread) {
        // The settings could not be read: sound on, as at a first start, without touching
        // the file until a setting changes.
        Data::Setting sound;
        sound.key = Player::SettingSound;
        sound.value = 1;
        s.settings.data.push_back(std::move(sound));
    }
    return s;
}

template <class List, class Pred>
auto FindIf(List& list, Pred pred) {
    return std::find_if(list.begin(), list.end(), pred);
}

bool Contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::int32_t Player::GetSetting(std::string_view key) {
    const auto& data = S().settings.data;
    const auto it = FindIf(data, [&](const Data::Setting& e) { return e.key == key; });
    return it == data.end() ? 0 : it->value;
}

void Player::SetSetting(std::string_view key, std::int32_t value) {
    State& s = S();
    auto& data = s.settings.data;
    const auto it = FindIf(data, [&](const Data::Setting& e) { return e.key == key; });
    if (it != data.end()) {
        it->value = value;
    } else {
        Data::Setting& added = data.emplace_back();
        added.key = key;
        added.value = value;
    }
    WriteSettings(s);
}

void Player::Save() {
    State& s = S();
    Write(s.save, s.playerData);
}

void Player::Reset() {
    State& s = S();
    if (Platform::File::Exists(s.save.path)) {
        std::string error;
        if (!Platform::File::Delete(s.save.path, &error)) {
            Engine::Log::Error(kChannel, "Could not delete " + s.save.path + " (" + error + ").");
        }
    }
    s.save.unread = false;
    s.playerData = Data::PlayerData{};
    s.global.clear();
}

void Player::SetGlobal(std::string_view key, std::string_view value) {
    auto& global = S().global;
    const auto it = global.find(key);
    if (it != global.end()) {
        it->second = value;
    } else {
        global.emplace(std::string(key), std::string(value));
    }
}

std::string Player::GetGlobal(std::string_view key, std::string_view init) {
    const auto& global = S().global;
    const auto it = global.find(key);
    return it == global.end() ? std::string(init) : it->second;
}

void Player::ActiveItem(std::string_view name) {
    if (HasItem(name)) S().currentItem = name;
}

void Player::DeactiveItem() {
    S().currentItem.clear();
}

bool Player::UsingItem(std::string_view name) {
    return S().currentItem == name && HasItem(name);
}

bool Player::HasItem(std::string_view name) {
    return Contains(S().playerData.items, name);
}

void Player::AddItem(std::string_view name) {
    auto& items = S().playerData.items;
    if (Contains(items, name)) return;
    items.emplace_back(name);
    Save();
}

void Player::RemoveItem(std::string_view name) {
    auto& items = S().playerData.items;
    const auto it = std::find(items.begin(), items.end(), name);
    if (it == items.end()) return;
    items.erase(it);
    Save();
}

const std::vector<std::string>& Player::AllItems() {
    return S().playerData.items;
}

void Player::CompletePuzzle(std::string_view name) {
    auto& puzzles = S().playerData.puzzles;
    if (Contains(puzzles, name)) return;
    puzzles.emplace_back(name);
    Save();
}

bool Player::PuzzleCompleted(std::string_view name) {
    return Contains(S().playerData.puzzles, name);
}

void Player::SaveStatus(std::string_view key, std::string_view value) {
    auto& statuss = S().playerData.statuss;
    bool matched = false;
    for (Data::Pair& pair : statuss) {
        if (pair.key != key) continue;
        pair.value = value;
        matched = true;
    }
    if (!matched) {
        Data::Pair& added = statuss.emplace_back();
        added.key = key;
        added.value = value;
    }
    // One write covers every pair changed above; the file holds the same bytes either way.
    Save();
}

std::string Player::LoadStatus(std::string_view key) {
    const auto& statuss = S().playerData.statuss;
    const auto it = FindIf(statuss, [&](const Data::Pair& p) { return p.key == key; });
    return it == statuss.end() ? std::string() : it->value;
}

void Player::SaveObject(std::string_view key, const Puzzles::Pieces& value) {
    SaveStatus(key, Platform::Base64::Encode(Serializer::SerializeBinary(value)));
}

std::optional<Puzzles::Pieces> Player::LoadObject(std::string_view key) {
    const std::string text = LoadStatus(key);
    if (text.empty()) return std::nullopt;
    const auto bytes = Platform::Base64::Decode(text);
    if (bytes) {
        Puzzles::Pieces pieces;
        ByteReader reader(*bytes);
        if (pieces.Unmarshal(reader) && reader.Remaining() == 0) return pieces;
    }
    Engine::Log::Warning(kChannel, "Status " + std::string(key) +
                                       " does not hold a saved piece list; starting without it.");
    return std::nullopt;
}

void Player::Reload() {
    Slot().reset();
}

const Data::PlayerData& Player::Progress() {
    return S().playerData;
}
const Data::Settings& Player::CurrentSettings() {
    return S().settings;
}

}  // namespace Puzzle
