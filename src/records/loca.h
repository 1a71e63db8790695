// The records of the localisation table.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/fields.h"

namespace Loca {

namespace Ord = VantorLib::Order::Fields;

// One text in every language; each text field is named by its language code.
struct Language : Ord::RecordBase<Language> {
    std::string id;
    std::string zh, en, de, fr, pt, es, it, ko, ja, ru;

    static constexpr std::string_view kQualifiedName = "loca.language";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("id", &Language::id), Ord::Str("zh", &Language::zh),
                          Ord::Str("en", &Language::en), Ord::Str("de", &Language::de),
                          Ord::Str("fr", &Language::fr), Ord::Str("pt", &Language::pt),
                          Ord::Str("es", &Language::es), Ord::Str("it", &Language::it),
                          Ord::Str("ko", &Language::ko), Ord::Str("ja", &Language::ja),
                          Ord::Str("ru", &Language::ru)};
    }
    friend bool operator==(const Language&, const Language&) = default;
};

// Root of the localisation table.
struct Loca : Ord::RecordBase<Loca> {
    std::vector<Language> languages;

    static constexpr std::string_view kQualifiedName = "loca.loca";
    static constexpr auto Fields() { return std::tuple{Ord::List("languages", &Loca::languages)}; }
    friend bool operator==(const Loca&, const Loca&) = default;
};

}  // namespace Loca
