/*
 * Walks a level template's JSON and reports hint stages whose condition group, text or picture
 * cannot be found. The entry function parses the template, works out the level's own picture from
 * its name and hands both to a walker, which goes through the node tree depth first. Findings
 * gather in the walker in visiting order, each with the JSON path of the place it concerns. The
 * text tables are read from disk only once a stage is met, so templates without stages cost no
 * table reading.
 */
#include "ordtool/hint_lint.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "authoring/loca_csv.h"
#include "authoring/script_lint.h"

namespace OrdTool {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Gathers the text ids of the CSV tables under Loca, subfolders included. The error_code overloads
// keep a missing folder from throwing: it gives an empty set, and then each stage's text id is
// reported as missing. A table that cannot be parsed adds no ids.
std::set<std::string> TextIds(const fs::path& contentRoot) {
    std::set<std::string> ids;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentRoot / "Loca", ec);
         !ec && it != fs::end(it); it.increment(ec)) {
        if (it->path().extension() != ".csv") continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<CsvError> errors;
        if (const auto table = LocaFromCsv(bytes, {}, errors)) {
            for (const auto& entry : table->languages)
                ids.insert(entry.id);
        }
    }
    return ids;
}

// The path is relative to the content root and has no extension: "Help/Pic/L_12" is tried as .svg,
// then as .png. Absolute paths and those containing ".." count as not found, so the lookup stays
// below the root.
bool HasPicture(const fs::path& contentRoot, const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return false;
    std::error_code ec;
    for (const char* ext : {".svg", ".png"}) {
        if (fs::is_regular_file(contentRoot / (path + ext), ec)) return true;
    }
    return false;
}

// Holds references to the script and the root, so both must outlive the walk.
struct Walker {
    const Puzzle::Data::SceneData& script;
    const fs::path& root;
    std::set<std::string> ids;
    bool idsRead = false;
    std::vector<HintFinding> out;
    std::string ownPicture;  // "Help/Pic/L_n" of the template's level; empty when unnamed

    void Stage(const Json& stage, const std::string& at) {
        // A missing key and a value that is not a string both read as empty, so a numeric text is
        // reported as a stage without a text id.
        const auto text = [&](const char* key) {
            const auto it = stage.find(key);
            return it != stage.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const std::string condition = text("condition"), id = text("text"),
                          picture = text("picture");
        if (!condition.empty()) {
            bool found = false;
            // A match with one group is enough. A script without groups matches nothing, so any
            // condition is then reported.
            for (const auto& group : script.conditions)
                found = found || Puzzle::Core::NamesCanMatch(condition, group.name);
            if (!found)
                out.push_back({at + "/condition", "hint stage condition group \"" + condition +
                                                      "\" is not defined in the script"});
        }
        // A flag of its own, because an empty set is also a valid result and must not cause
        // another read for the next stage.
        if (!idsRead) {
            ids = TextIds(root);
            idsRead = true;
        }
        if (id.empty()) {
            out.push_back({at, "hint stage without a text id"});
        } else if (!ids.contains(id)) {
            out.push_back(
                {at + "/text", "hint stage text \"" + id + "\" is not in the text table"});
        }
        if (!picture.empty() && !HasPicture(root, picture)) {
            // The level's own picture matters only when the stage names none. If the level has no
            // numbered name either, nothing is reported.
            out.push_back({at + "/picture", "hint stage picture \"" + picture + "\" not found"});
        } else if (picture.empty() && !ownPicture.empty() && !HasPicture(root, ownPicture)) {
            out.push_back({at, "hint stage without a picture, and the level's own \"" + ownPicture +
                                   "\" is not there"});
        }
    }

    void Walk(const Json& node, const std::string& path) {
        if (!node.is_object()) return;
        if (const auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
            for (std::size_t c = 0; c < comps->size(); ++c) {
                const Json& component = (*comps)[c];
                if (!component.is_object() || component.value("type", "") != "Puzzle.UI.HintStages")
                    continue;
                // The index counts all components, not just hint stages, so the path fits the
                // template, as in "/children/0/components/2/stages/1/text".
                const std::string at = path + "/components/" + std::to_string(c);
                const auto stages = component.find("stages");
                // Leaving here on an empty list also protects the back() call below, which needs
                // at least one stage.
                if (stages == component.end() || !stages->is_array() || stages->empty()) {
                    out.push_back({at, "hint stages without any stage"});
                    continue;
                }
                for (std::size_t s = 0; s < stages->size(); ++s)
                    Stage((*stages)[s], at + "/stages/" + std::to_string(s));
                // A last stage that may not hold leaves the panel on the single picture.
                if (!stages->back().value("condition", std::string()).empty())
                    out.push_back({at + "/stages/" + std::to_string(stages->size() - 1),
                                   "the last hint stage has a condition: when no stage holds "
                                   "the panel falls back to the level's single picture",
                                   true});
            }
        }
        if (const auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
            for (std::size_t i = 0; i < kids->size(); ++i)
                Walk((*kids)[i], path + "/children/" + std::to_string(i));
        }
    }
};

}  // namespace

std::vector<HintFinding> LintHintStages(std::string_view templateJson,
                                        const Puzzle::Data::SceneData& script,
                                        const fs::path& contentRoot) {
    // With exceptions turned off, malformed JSON comes back as a discarded value and gives no
    // findings.
    const Json doc = Json::parse(templateJson, nullptr, false);
    if (doc.is_discarded()) return {};
    // The values follow the order of Walker's fields, so a field added or moved there must be
    // matched here.
    Walker walker{script, contentRoot, {}, false, {}, {}};
    // A stage without a picture shows the level's single one, named after its number.
    const std::string name = doc.is_object() ? doc.value("name", std::string()) : std::string();
    // Six is the length of "Level_", and only digits may follow: "Level_12" gives "Help/Pic/L_12",
    // while "Level_" and "Level_2b" leave the picture unset. Leading zeros are kept.
    if (name.rfind("Level_", 0) == 0 && name.size() > 6 &&
        name.find_first_not_of("0123456789", 6) == std::string::npos)
        walker.ownPicture = "Help/Pic/L_" + name.substr(6);
    walker.Walk(doc, "");
    return walker.out;
}

}  // namespace OrdTool
