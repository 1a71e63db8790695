// The ten languages the game speaks, in one table: the code that names each in the text
// table, on the command line and in a save, the platform's language number for it, and its
// text field in the localisation record. The manager, the command line, the CSV reader and
// `ordtool loca check` all read this table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/device.h"
#include "records/loca.h"

namespace Engine {

struct SpokenLanguage {
    std::string_view code;
    int device;  // DeviceLanguage number
    std::string Loca::Language::*text;
};

inline constexpr std::array<SpokenLanguage, 10> kSpokenLanguages{{
    {"zh", DeviceLanguage::Chinese, &Loca::Language::zh},
    {"en", DeviceLanguage::English, &Loca::Language::en},
    {"de", DeviceLanguage::German, &Loca::Language::de},
    {"fr", DeviceLanguage::French, &Loca::Language::fr},
    {"pt", DeviceLanguage::Portuguese, &Loca::Language::pt},
    {"es", DeviceLanguage::Spanish, &Loca::Language::es},
    {"it", DeviceLanguage::Italian, &Loca::Language::it},
    {"ko", DeviceLanguage::Korean, &Loca::Language::ko},
    {"ja", DeviceLanguage::Japanese, &Loca::Language::ja},
    {"ru", DeviceLanguage::Russian, &Loca::Language::ru},
}};

// The language of a code; null for any other text.
inline const SpokenLanguage* FindSpokenLanguage(std::string_view code) {
    for (const SpokenLanguage& language : kSpokenLanguages) {
        if (language.code == code) return &language;
    }
    return nullptr;
}

// The codes in table order, separated by spaces: "zh en de fr pt es it ko ja ru".
inline std::string SpokenLanguageCodes() {
    std::string out;
    for (const SpokenLanguage& language : kSpokenLanguages) {
        if (!out.empty()) out += ' ';
        out += language.code;
    }
    return out;
}

}  // namespace Engine
