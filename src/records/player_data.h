// The records of the save file (progress) and the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/fields.h"

namespace Puzzle::Data {

namespace Ord = VantorLib::Order::Fields;

// One status: a saved key/value pair.
struct Pair : Ord::RecordBase<Pair> {
    std::string key;
    std::string value;

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.pair";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("key", &Pair::key), Ord::Str("value", &Pair::value)};
    }
    friend bool operator==(const Pair&, const Pair&) = default;
};

// Root of "/save.bin".
struct PlayerData : Ord::RecordBase<PlayerData> {
    std::vector<std::string> puzzles;  // completed, in the order first completed
    std::vector<std::string> items;    // held, in the order gained
    std::vector<Pair> statuss;

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.player_data";
    static constexpr auto Fields() {
        return std::tuple{Ord::StrList("puzzles", &PlayerData::puzzles),
                          Ord::StrList("items", &PlayerData::items),
                          Ord::List("statuss", &PlayerData::statuss)};
    }
    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

struct Setting : Ord::RecordBase<Setting> {
    std::string key;
    std::int32_t value = 0;

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.setting";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("key", &Setting::key), Ord::Int("value", &Setting::value)};
    }
    friend bool operator==(const Setting&, const Setting&) = default;
};

// Root of "/setting.bin".
struct Settings : Ord::RecordBase<Settings> {
    std::vector<Setting> data;  // in the order first set

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.settings";
    static constexpr auto Fields() { return std::tuple{Ord::List("data", &Settings::data)}; }
    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace Puzzle::Data
