// The JSON form of records. Sections: record -> JSON · JSON -> record (the reader, with an
// error for every field that is not as its table says) · layout of JSON text · documents
// (names, bytes, level scripts from JSON or ord files).
#include "authoring/json_form.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <tuple>

#include "engine/echo.h"
#include "engine/json_parse.h"
#include "engine/json_positions.h"
#include "records/serializer.h"

namespace OrdTool {
namespace {

namespace Fields = VantorLib::Order::Fields;
using VantorLib::Order::ByteReader;
using VantorLib::Order::Serializer;

// Turns records into ordered JSON and back, and moves both to and from file bytes. Writing and
// reading walk the same R::Fields() tuple, whose entries pair a field name with a member pointer,
// so a field in that tuple is handled both ways. Reader appends each problem to the caller's list
// and carries on; the functions around it compare the list's length before and after to decide
// whether a result may be returned. The layout functions work on any Json value and know nothing
// of records. LoadLevelScript joins the parts: bytes, format choice, parse, record.
constexpr std::uint32_t kCanonicalNaN = 0x7FC00000;

// --- record -> JSON --------------------------------------------------------------------------

// The shortest decimal that reads back as the same float, so "0.1" rather than
// 0.10000000149011612; non-finite values as text.
Json FloatToJson(float value) {
    if (std::isnan(value)) {
        // The raw bits carry the sign and payload that the value itself hides. 0x7FC00001 becomes
        // "NaN:0x7FC00001", the 14 characters that Reader expects when it turns the text back into
        // bits.
        const auto bits = std::bit_cast<std::uint32_t>(value);
        if (bits == kCanonicalNaN) return "NaN";
        char text[20];
        std::snprintf(text, sizeof text, "NaN:0x%08" PRIX32, bits);
        return text;
    }
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[32];
    // to_chars writes no terminating zero, so the returned end pointer is the only mark of where
    // the digits stop.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = 0;
    std::from_chars(text, end, shortest);
    // The digits are read as a double because Json stores doubles: 0.1f gives the text 0.1 and
    // then the double 0.1, which dumps as 0.1. Rounding decimal to double to float can differ from
    // rounding straight to float, so the result is narrowed again and compared; on a mismatch the
    // exactly widened float is stored instead.
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

// Declared ahead because the two recurse: ValueToJson on a list of child records calls
// FieldsToJson, which calls ValueToJson for the members of each child.
template <class R>
Json FieldsToJson(const R& record);

inline Json ValueToJson(const std::string& v) {
    return v;
}
template <Fields::StringList L>
Json ValueToJson(const L& v) {
    Json out = Json::array();
    for (const std::string& s : v)
        out.push_back(s);
    return out;
}
inline Json ValueToJson(std::int32_t v) {
    return v;
}
inline Json ValueToJson(float v) {
    return FloatToJson(v);
}
inline Json ValueToJson(bool v) {
    return v;
}
// The constraint leaves lists of strings to the StringList overload; their elements have no
// Fields() table to walk.
template <class E>
requires(!std::same_as<E, std::string>) Json ValueToJson(const std::vector<E>& list) {
    Json out = Json::array();
    for (const E& e : list)
        out.push_back(FieldsToJson(e));
    return out;
}

template <class R>
Json FieldsToJson(const R& record) {
    // The fold below visits the tuple from left to right and an ordered Json keeps insertion
    // order, so keys come out in the order of the field table.
    Json out = Json::object();
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const auto& value = record.*field.member;
                    // A default value is left out. Reading relies on the counterpart: an absent
                    // key leaves the member as it was in the freshly made record.
                    if (!Fields::IsDefault(value))
                        out[std::string(field.name)] = ValueToJson(value);
                }(),
                ...);
        },
        R::Fields());
    return out;
}

// --- JSON -> record --------------------------------------------------------------------------

class Reader {
public:
    // Holds a reference, so the list must outlive the Reader. Entries already in it are kept,
    // which is why callers note its size first.
    explicit Reader(std::vector<JsonError>& errors) : errors(errors) {}

    void Error(const std::string& path, std::string message) {
        errors.push_back({path, std::move(message)});
    }
    void WrongKind(const std::string& path, const char* expected, const Json& j) {
        Error(path, std::string("expected ") + expected + ", got " + j.type_name());
    }

    // Key and Index build paths one step at a time: "execs", then "execs[0]", then
    // "execs[0].delay". The root's path is empty, and the test keeps its keys from starting with a
    // dot.
    static std::string Key(const std::string& path, std::string_view key) {
        return path.empty() ? Engine::Echo(key) : path + "." + Engine::Echo(key);
    }
    static std::string Index(const std::string& path, std::size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }

    // The Read overloads share one rule: on an error they report it and leave a scalar target as
    // it was. The caller must look at the error list, not at the value.
    void Read(const Json& j, std::string& out, const std::string& path) {
        if (!j.is_string()) return WrongKind(path, "a string", j);
        const auto& text = j.get_ref<const std::string&>();
        // The limit counts bytes, not characters, so text outside ASCII reaches it with fewer
        // letters.
        if (text.size() > Serializer::kMaxCount) {
            return Error(path, "string of " + std::to_string(text.size()) +
                                   " bytes is longer than the 65535 bytes a record can hold");
        }
        out = text;
    }

    template <Fields::StringList L>
    void Read(const Json& j, L& out, const std::string& path) {
        if (!j.is_array()) return WrongKind(path, "an array of strings", j);
        // Checked before the first element is added, so an overlong list costs one message and no
        // work on its elements.
        if (!CheckCount(j, path)) return;
        // Elements are appended, so out has to start empty. A bad element still takes its place in
        // the list, which does no harm because its error makes the caller drop the whole record.
        for (std::size_t i = 0; i < j.size(); ++i)
            Read(j[i], out.emplace_back(), Index(path, i));
    }

    template <class E>
    requires(!std::same_as<E, std::string>) void Read(const Json& j, std::vector<E>& out,
                                                      const std::string& path) {
        if (!j.is_array()) return WrongKind(path, "an array of objects", j);
        if (!CheckCount(j, path)) return;
        // The reference from emplace_back stays valid during the call because this list does not
        // grow again until the next turn of the loop.
        for (std::size_t i = 0; i < j.size(); ++i)
            ReadFields(j[i], out.emplace_back(), Index(path, i));
    }

    void Read(const Json& j, std::int32_t& out, const std::string& path) {
        // Unsigned has to be tested first: is_number_integer is true for unsigned values too, and
        // reading a number above the signed 64-bit range as int64 would wrap it before the range
        // check.
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                return Error(path, "integer " + j.dump() + " is outside the 32-bit range");
            }
            out = static_cast<std::int32_t>(v);
        } else if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            // Negative numbers from parsed text arrive here, so the lower bound matters:
            // -2147483648 is accepted and -2147483649 is refused.
            if (v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                return Error(path, "integer " + j.dump() + " is outside the 32-bit range");
            }
            out = static_cast<std::int32_t>(v);
        } else if (j.is_number_float()) {
            // 3.0 or 1e3 are whole numbers too; 1.5 is not.
            const double v = j.get<double>();
            if (v != std::trunc(v)) return Error(path, "expected an integer, got " + j.dump());
            // Both limits are exact as doubles, so 2147483647.0 passes and 2147483648.0 does not.
            // The check must come before the cast, since converting an out-of-range double to an
            // integer is undefined.
            if (v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                return Error(path, "integer " + j.dump() + " is outside the 32-bit range");
            }
            out = static_cast<std::int32_t>(v);
        } else {
            WrongKind(path, "an integer", j);
        }
    }

    void Read(const Json& j, float& out, const std::string& path) {
        // Text stands for the values that JSON numbers cannot express, in the spellings
        // FloatToJson writes. A number in quotes, such as "1.5", is refused.
        if (j.is_string()) {
            const auto& text = j.get_ref<const std::string&>();
            if (text == "NaN") {
                out = std::bit_cast<float>(kCanonicalNaN);
            } else if (text == "Infinity") {
                out = std::numeric_limits<float>::infinity();
            } else if (text == "-Infinity") {
                out = -std::numeric_limits<float>::infinity();
            } else if (text.starts_with("NaN:0x") && text.size() == 14) {
                std::uint32_t bits = 0;
                // Parsing starts after the six characters of "NaN:0x", because from_chars in base
                // 16 does not accept a 0x prefix.
                const auto [end, ec] =
                    std::from_chars(text.data() + 6, text.data() + text.size(), bits, 16);
                // Parsing must reach the end of the text, so "NaN:0x7FC0000G" fails at its last
                // character. The bits must also be a NaN: 0x3F800000 is 1.0 and is refused, so
                // this spelling cannot smuggle in an ordinary number.
                if (ec != std::errc{} || end != text.data() + text.size() ||
                    !std::isnan(std::bit_cast<float>(bits))) {
                    return Error(path, "\"" + Engine::Echo(text) + "\" is not a NaN bit pattern");
                }
                out = std::bit_cast<float>(bits);
            } else {
                Error(path, "expected a number, \"NaN\", \"Infinity\" or \"-Infinity\", got \"" +
                                Engine::Echo(text) + "\"");
            }
            return;
        }
        if (!j.is_number()) return WrongKind(path, "a number", j);
        const double v = j.get<double>();
        // Below the midpoint between the largest float and the next power of two, a number
        // rounds to a finite float; at or past it, to infinity.
        constexpr double kFloatLimit = 0x1.ffffffp127;
        // Written as a negated less-than so that a NaN, for which every such comparison is false,
        // would be refused as well. 1e39 fails here; 0.1 passes and is rounded by the cast below.
        if (!(std::fabs(v) < kFloatLimit)) {
            return Error(path, "number " + j.dump() + " is outside the range of a 32-bit float");
        }
        out = static_cast<float>(v);
    }

    void Read(const Json& j, bool& out, const std::string& path) {
        if (!j.is_boolean()) return WrongKind(path, "true or false", j);
        out = j.get<bool>();
    }

    // Fills record from an object of its fields; keys listed in extra belong to the caller.
    template <class R>
    void ReadFields(const Json& j, R& record, const std::string& path,
                    std::initializer_list<std::string_view> extra = {}) {
        // Without this check an array would be walked by items() with its indexes as keys, and
        // each would be reported as an unknown key.
        if (!j.is_object()) return WrongKind(path, "an object", j);
        for (const auto& [key, value] : j.items()) {
            // The caller's own keys are passed over before the field table is searched. FromJson
            // uses this for type and define, which it reads itself.
            if (std::find(extra.begin(), extra.end(), key) != extra.end()) continue;
            bool known = false;
            // Init-captures: clang 14 cannot capture a structured binding.
            std::apply(
                [&, &key = key, &value = value](const auto&... field) {
                    (
                        [&] {
                            // A fold over the tuple cannot stop early, so the flag turns the
                            // remaining steps into quick returns once a field has matched.
                            if (known || key != field.name) return;
                            known = true;
                            Read(value, record.*field.member, Key(path, key));
                        }(),
                        ...);
                },
                R::Fields());
            // An unknown key is an error and is not ignored; otherwise a misspelt field name would
            // silently leave that field at its default.
            if (!known) Error(Key(path, key), "unknown key; " + KnownKeys<R>(extra));
        }
    }

private:
    bool CheckCount(const Json& j, const std::string& path) {
        // The limit itself is allowed; the first refused list is one element longer.
        if (j.size() <= Serializer::kMaxCount) return true;
        Error(path, "list of " + std::to_string(j.size()) +
                        " elements is longer than the 65535 a record can hold");
        return false;
    }

    template <class R>
    static std::string KnownKeys(std::initializer_list<std::string_view> extra) {
        // The caller's extra keys come first and then the field names in table order, each with a
        // space before it, as in "expected one of: type define id".
        std::string out = "expected one of:";
        for (std::string_view key : extra)
            (out += ' ') += key;
        std::apply([&](const auto&... field) { ((out += ' ', out += field.name), ...); },
                   R::Fields());
        return out;
    }

    std::vector<JsonError>& errors;
};

// Makes an empty record of the given type. The indexes must follow the order of both RecordType
// and the AnyRecord alternatives, because Document::Type() casts the variant's index straight to
// the enum. A new type has to be added at the same position in both.
AnyRecord MakeRecord(RecordType type) {
    switch (type) {
        case RecordType::Scene:
            return AnyRecord(std::in_place_index<0>);
        case RecordType::Loca:
            return AnyRecord(std::in_place_index<1>);
        case RecordType::Player:
            return AnyRecord(std::in_place_index<2>);
        case RecordType::Settings:
            return AnyRecord(std::in_place_index<3>);
    }
    // Reached only by a value outside the enum; it gives the function a result on that path too.
    return AnyRecord(std::in_place_index<0>);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno has to be read straight after the failed open, before another library call can
        // overwrite it.
        why = std::strerror(errno);
        return std::nullopt;
    }
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration. An empty file gives an empty vector, which is a result and not a
    // failure.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    return bytes;
}

// --- layout of JSON text --------------------------------------------------------------------

constexpr std::size_t kLineWidth = 100;

std::string Scalar(const Json& j) {
    // An indent of -1 asks for one line. The replace handler puts U+FFFD where a string is not
    // valid UTF-8; the default handler would throw and end the dump.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Counts nested containers: a number is 0, [1, 2] is 1, {"a": [1]} is 2. An empty container counts
// as 1.
int Depth(const Json& j) {
    if (!j.is_structured()) return 0;
    int deepest = 0;
    for (const auto& child : j)
        deepest = std::max(deepest, Depth(child));
    return deepest + 1;
}

// Writes everything on one line however long it gets, with a space after each comma and colon,
// which dump() without indentation would leave out. Pretty measures the result to see whether it
// fits.
void Compact(const Json& j, std::string& out) {
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (!first) out += ", ";
            first = false;
            out += Scalar(key);
            out += ": ";
            Compact(value, out);
        }
        out += '}';
    } else if (j.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (i) out += ", ";
            Compact(j[i], out);
        }
        out += ']';
    } else {
        out += Scalar(j);
    }
}

// Appends j, whose first line already holds `used` columns, at the given indentation.
void Pretty(const Json& j, std::size_t indent, std::size_t used, std::string& out) {
    if (!j.is_structured() || j.empty()) return Compact(j, out);
    // Depth is limited as well as width: a list of commands that each hold a list of arguments has
    // depth 3 and is always broken up, while each command in it has depth 2 and may stay on one
    // line.
    if (Depth(j) <= 2) {
        std::string line;
        Compact(j, line);
        // The width is counted in bytes and includes what already stands on the line. With 8
        // columns used, 92 bytes still fit and 93 cause a break.
        if (used + line.size() <= kLineWidth) {
            out += line;
            return;
        }
    }
    const std::string inner(indent + 2, ' ');
    const bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    std::size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        out += inner;
        // Tracks how much of the line is taken before the value starts: at the top level, two
        // spaces plus "id": and its space make 2 + 6 = 8.
        std::size_t lead = inner.size();
        if (object) {
            const std::string key = Scalar(it.key()) + ": ";
            out += key;
            lead += key.size();
        }
        // The extra column keeps room for the comma that may follow the value, so a line that just
        // fits does not run over once the comma is added.
        Pretty(*it, indent + 2, lead + 1, out);
        out += i + 1 < j.size() ? ",\n" : "\n";
    }
    // The opening bracket stands wherever the caller had got to, but the closing one goes back to
    // the indentation of the line that opened it.
    out.append(indent, ' ');
    out += object ? '}' : ']';
}

}  // namespace

std::string FormatJson(const Json& json) {
    std::string out;
    Pretty(json, 0, 0, out);
    out += '\n';
    return out;
}

std::string_view ElementName(RecordType type) {
    switch (type) {
        case RecordType::Scene:
            return "scene_data";
        case RecordType::Loca:
            return "loca";
        case RecordType::Player:
            return "player_data";
        case RecordType::Settings:
            return "settings";
    }
    // Not reached for the four enum values. An empty name keeps the function total without a
    // default label, so a compiler can still warn about a missing case.
    return "";
}

std::optional<RecordType> TypeFromElementName(std::string_view name) {
    // Searches through ElementName so that the spellings live in one place. A new record type must
    // be added to this list too, or its name will not be recognised. The match is exact, case
    // included.
    for (RecordType t :
         {RecordType::Scene, RecordType::Loca, RecordType::Player, RecordType::Settings}) {
        if (ElementName(t) == name) return t;
    }
    return std::nullopt;
}

std::optional<RecordType> TypeFromShortName(std::string_view name) {
    if (name == "scene") return RecordType::Scene;
    if (name == "loca") return RecordType::Loca;
    if (name == "player") return RecordType::Player;
    if (name == "settings") return RecordType::Settings;
    return std::nullopt;
}

// Decides in three places whether a header is involved: FromJson accepts a define, ToBytes writes
// a header and FromBytes keeps the define only for these types.
bool IsOrdFileType(RecordType type) {
    return type == RecordType::Scene || type == RecordType::Loca;
}

Json ToJson(const Document& document) {
    Json out = Json::object();
    // Set first so that type, and define when there is one, lead the object; update() then adds
    // the record's fields after them.
    out["type"] = ElementName(document.Type());
    if (!document.define.empty()) out["define"] = document.define;
    std::visit([&](const auto& record) { out.update(FieldsToJson(record)); }, document.record);
    return out;
}

std::optional<Document> FromJson(const Json& json, std::vector<JsonError>& errors) {
    Reader reader(errors);
    // The list may already hold errors from elsewhere, so success means that none were added, not
    // that the list is empty.
    const std::size_t before = errors.size();
    if (!json.is_object()) {
        reader.WrongKind("", "an object", json);
        return std::nullopt;
    }
    // The type has to be known before anything else is read, since it selects the field table. A
    // missing or unknown type therefore ends the reading at once, while later problems are
    // collected together.
    const auto type = json.find("type");
    if (type == json.end()) {
        reader.Error("type", "missing; one of scene_data, loca, player_data, settings");
        return std::nullopt;
    }
    std::optional<RecordType> recordType;
    // A type that is not a string leaves recordType empty and falls into the same error as an
    // unknown name.
    if (type->is_string()) recordType = TypeFromElementName(type->get_ref<const std::string&>());
    if (!recordType) {
        reader.Error("type", Engine::Echo(type->dump()) +
                                 " is not one of scene_data, loca, player_data, settings");
        return std::nullopt;
    }
    Document document{MakeRecord(*recordType), {}};
    const auto define = json.find("define");
    if (define != json.end()) {
        // A misplaced define is reported without returning, so errors in the fields still show up
        // in the same run.
        if (!IsOrdFileType(*recordType)) {
            reader.Error("define", "only ord files (scene_data, loca) carry a define text");
        } else {
            reader.Read(*define, document.define, "define");
        }
    }
    std::visit(
        [&](auto& record) {
            reader.ReadFields(json, record, "", {"type", "define"});
        },
        document.record);
    if (errors.size() != before) return std::nullopt;
    return document;
}

Json RecordToJson(const Puzzle::Data::SceneData& scene) {
    return FieldsToJson(scene);
}

std::optional<Puzzle::Data::SceneData> SceneFromJson(const Json& json,
                                                     std::vector<JsonError>& errors) {
    Reader reader(errors);
    const std::size_t before = errors.size();
    Puzzle::Data::SceneData scene;
    // No extra keys are passed, so type and define get no special treatment here, unlike in
    // FromJson.
    reader.ReadFields(json, scene, "");
    if (errors.size() != before) return std::nullopt;
    return scene;
}

std::vector<std::uint8_t> ToBytes(const Document& document) {
    return std::visit(
        [&](const auto& record) {
            // A bare record has no header, so a define set on such a document would not reach the
            // bytes.
            return IsOrdFileType(document.Type()) ? Serializer::WriteFile(record, document.define)
                                                  : Serializer::SerializeBinary(record);
        },
        document.record);
}

ReadResult FromBytes(std::span<const std::uint8_t> bytes, std::optional<RecordType> as) {
    ReadResult result;
    ByteReader reader(bytes);
    std::string define;
    // ReadHeader and the Unmarshal call below share one reader: the header is consumed first, and
    // the record is read from where it ended. Bare bytes go to Unmarshal from their start.
    if (Serializer::HasOrdMagic(bytes)) {
        const auto header = Serializer::ReadHeader(reader);
        if (!header) {
            result.error = "the ord header is damaged or cut short";
            return result;
        }
        // A type given by the caller wins over the name in the header, which also makes it
        // possible to read a file whose element name is unknown.
        if (!as) as = TypeFromElementName(header->elementName);
        if (!as) {
            result.error = "the ord file holds \"" + Engine::Echo(header->elementName) +
                           "\", which is not a record ordtool knows; say what it holds with --as";
            return result;
        }
        // Only ord file kinds carry a define; a save or settings record under an ord header
        // is dumped as the bare record it is built back to.
        if (IsOrdFileType(*as)) define = header->define;
    } else if (!as) {
        // Tells the caller that naming a type is enough to go on, as opposed to a damaged header,
        // which sets only the error text.
        result.needsType = true;
        result.error = "not an ord file; say what it holds with --as scene|loca|player|settings";
        return result;
    }
    Document document{MakeRecord(*as), std::move(define)};
    // The document is returned even when Unmarshal fails; complete is then false and the record
    // holds what was read up to that point. Callers that need a whole record must check the flag.
    result.complete =
        std::visit([&](auto& record) { return record.Unmarshal(reader); }, document.record);
    result.document = std::move(document);
    return result;
}

std::optional<Puzzle::Data::SceneData> LoadLevelScript(const std::string& path,
                                                       std::vector<std::string>& problems) {
    std::string why;
    const auto bytes = ReadWholeFile(path, why);
    if (!bytes) {
        problems.push_back(path + ": cannot read: " + why);
        return std::nullopt;
    }
    if (Serializer::HasOrdMagic(*bytes)) {
        // The header is read here with a reader of its own, just to check the element name;
        // ReadFile below starts again from the first byte. A wrong name is noted as a problem but
        // does not stop the reading.
        ByteReader probe(*bytes);
        const auto header = Serializer::ReadHeader(probe);
        if (header && header->elementName != ElementName(RecordType::Scene)) {
            problems.push_back(path + ": the ord file says it holds \"" +
                               Engine::Echo(header->elementName) +
                               "\", not a level script (scene_data)");
        }
        bool complete = false;
        auto scene = Serializer::ReadFile<Puzzle::Data::SceneData>(*bytes, &complete);
        if (!scene) {
            problems.push_back(path + ": the ord header is damaged or cut short");
        } else if (!complete) {
            problems.push_back(path +
                               ": the level script is cut short or damaged; read as far "
                               "as it goes");
        }
        return scene;
    }
    // A view into bytes, not a copy, so bytes has to stay alive and unchanged while the text is
    // parsed and positions are looked up.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::string bad;
    const std::optional<Json> json = Engine::JsonText::Parse<Json>(text, &bad);
    if (!json) {
        problems.push_back(Engine::LocatedParseError(path, bad));
        return std::nullopt;
    }
    const Engine::JsonPositions positions(text);
    std::vector<JsonError> errors;
    auto document = FromJson(*json, errors);
    // Errors are passed on before the result is tested, because a failed FromJson has no document
    // but does have the reasons.
    for (const JsonError& e : errors)
        problems.push_back(Located(path, positions, e));
    if (!document) return std::nullopt;
    // A sound document of another type is refused here, since std::get below would throw for any
    // alternative but the scene.
    if (document->Type() != RecordType::Scene) {
        problems.push_back(path + ": holds " + std::string(ElementName(document->Type())) +
                           ", not a level script (scene_data)");
        return std::nullopt;
    }
    return std::get<Puzzle::Data::SceneData>(std::move(document->record));
}

std::string Located(std::string_view file, const Engine::JsonPositions& positions,
                    const JsonError& error) {
    // Only a path that starts with a slash is looked up in positions. A dotted one such as
    // execs[0].delay is printed as it stands, after the file name.
    if (!error.path.starts_with('/')) return std::string(file) + ": " + error.ToString();
    return Engine::Located(file, &positions, error.path, error.message);
}

}  // namespace OrdTool
