// The JSON form of record files, shared by the ordtool subcommands.
//
// A document is one root record: {"type": "scene_data", "define": "...", <fields>}. Fields
// carry the record's own field names and appear only when they hold a non-default value;
// child records are plain objects of their fields. Floats that JSON cannot hold are the
// strings "NaN", "Infinity", "-Infinity" (and "NaN:0x7FC00001" for other NaN bit patterns),
// so a dump builds back to the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json_positions.h"
#include "records/loca.h"
#include "records/player_data.h"
#include "records/scene_data.h"

namespace OrdTool {

using Json = nlohmann::ordered_json;

enum class RecordType { Scene, Loca, Player, Settings };

// "scene_data", "loca", "player_data", "settings".
std::string_view ElementName(RecordType type);
std::optional<RecordType> TypeFromElementName(std::string_view name);
// The short names of `dump --as`: "scene", "loca", "player", "settings".
std::optional<RecordType> TypeFromShortName(std::string_view name);
// Level scripts and the localisation table are ord files; saves and settings are bare.
bool IsOrdFileType(RecordType type);

using AnyRecord = std::variant<Puzzle::Data::SceneData, Loca::Loca, Puzzle::Data::PlayerData,
                               Puzzle::Data::Settings>;

struct Document {
    AnyRecord record;
    std::string define;  // the ord header's define text; always empty for bare types
    RecordType Type() const { return static_cast<RecordType>(record.index()); }
};

// One problem with a JSON document, located by its path ("execs[0].cmds[2].delay").
struct JsonError {
    std::string path;
    std::string message;
    std::string ToString() const { return (path.empty() ? "(document)" : path) + ": " + message; }
};
// "file:line:column: /path: message" with the document's text at hand, as lint lines read.
std::string Located(std::string_view file, const Engine::JsonPositions& positions,
                    const JsonError& error);

Json ToJson(const Document& document);
// JSON text for people: two-space indentation, with anything short and shallow (a list of
// texts, a command with its arguments) on one line. Ends with a newline.
std::string FormatJson(const Json& json);
// Every error found is appended to errors; none when there is any.
std::optional<Document> FromJson(const Json& json, std::vector<JsonError>& errors);

// The field form of one record, without "type"; used for records inside other tools.
Json RecordToJson(const Puzzle::Data::SceneData& scene);
std::optional<Puzzle::Data::SceneData> SceneFromJson(const Json& json,
                                                     std::vector<JsonError>& errors);

// The file bytes of a document: an ord file for scene_data and loca, the bare form otherwise.
std::vector<std::uint8_t> ToBytes(const Document& document);

struct ReadResult {
    std::optional<Document> document;  // none when the bytes could not be read as any record
    bool complete = false;             // the record was read to its end marker
    std::string error;                 // why there is no document
    bool needsType = false;            // a bare record, read only when told its type
};
// Reads file bytes: an ord file is read as its header's element name says unless `as` is
// given; a bare record needs `as`.
ReadResult FromBytes(std::span<const std::uint8_t> bytes, std::optional<RecordType> as);

// A level script from an ord file or from its JSON form, for tools that check scripts.
// Problems (unreadable file, bad JSON, a cut-short script) are appended to problems; a
// script that was read only in part is still returned.
std::optional<Puzzle::Data::SceneData> LoadLevelScript(const std::string& path,
                                                       std::vector<std::string>& problems);

}  // namespace OrdTool
