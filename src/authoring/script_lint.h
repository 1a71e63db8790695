// Static checks of a level script against the action and condition vocabulary and,
// optionally, against the level template it belongs to. Used by `ordtool lint` and the
// game's start-up compile of script sources.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/lint_facts.h"
#include "engine/json_positions.h"
#include "engine/templates.h"
#include "records/scene_data.h"

namespace Puzzle {
namespace Core {

struct LintIssue {
    std::string where;          // "exec group 3 \"door\", executor 0, command 2"
    std::string message;        // what is wrong
    bool warning = false;       // a note that does not make the script faulty
    bool fromTemplate = false;  // where is a JSON path in the template, not a script place
    std::string ToString() const { return where + ": " + message; }
};

// What the lint needs of a level template: its objects, the group names its elements and
// puzzlers run, the variables they write and the puzzlers they name.
struct LintTemplate {
    struct Object {
        std::string name;
        int parent = -1;
        std::vector<int> children;
    };
    struct GroupField {
        std::string jsonPath;  // "/children/2/components/0/clickAction"
        std::string group;
    };
    std::vector<Object> objects;  // [0] is the root
    int sceneObject = 0;          // the object carrying the Puzzle.Core.Scene (or the root)
    std::vector<GroupField> groupFields;
    struct VariableField {
        std::string jsonPath;
        std::string name;
        // An element or puzzler of a kind that declares no variables may write any variable
        // whose name begins with its own.
        bool prefix = false;
    };
    std::vector<VariableField> variableFields;
    std::vector<std::string> puzzlerNames;  // every puzzler's puzzlerName
    std::vector<GroupField> puzzlerFields;  // fields naming a puzzler (group holds the name)
    std::vector<std::string> sounds;        // the clip names of a sound player in it (the shell's)
    // Jigsaws by puzzlerName with the number of pieces (cells on active objects) they hold.
    struct Jigsaw {
        std::string name;
        std::size_t pieces = 0;
    };
    std::vector<Jigsaw> jigsaws;
    // Elements and puzzlers whose component is authored disabled: they have not started
    // when "init" runs, and start only once something enables them.
    std::vector<std::string> disabledNames;
    std::vector<LintIssue> notes;  // nested templates that could not be read, faulty fields
    bool complete = true;          // every nested template was read

    // The engine's deep lookup from the scene's object: a direct child or path, then the
    // same below each child. "this" and "parent" always resolve.
    bool HasNode(std::string_view node) const;
    // HasNode's index: the objects below the scene's, each the first of its name among its
    // siblings, by name; made by the first lookup.
    mutable std::unordered_map<std::string, std::vector<int>> byName = {};
};

// Reads a template the way the game builds it: the engine's own loader parses and checks
// the text (nested templates are resource paths under the world's content root) and builds
// it once, detached, and that build is walked. options.findings, when set, gets the
// template check's findings. Empty, with error set, when there is no build to walk (the
// text is not JSON, or no root object was built).
std::optional<LintTemplate> ReadLintTemplate(Engine::Templates& templates, std::string_view json,
                                             std::string_view label, std::string* error,
                                             Engine::Templates::ParseOptions options = {});

// Every issue of the script, in script order; with a template, its checks follow.
std::vector<LintIssue> LintScript(const Data::SceneData& script, const LintTemplate* level);

// A finding as every tool prints it: "file:line:column: where: message" for a place in the
// script, "file:line:column: /json/path: message" for one in the template, "warning: "
// before the message of a warning. file and positions are the script's or the template's,
// as the finding says; without positions the line and column are left out.
std::string LintLine(std::string_view file, const Engine::JsonPositions* positions,
                     const LintIssue& issue);

// The JSON pointer, in a script's JSON form, of the place a finding names:
// "exec group 2 \"door\", executor 0, command 3" is "/execs/2/execs/0/cmds/3".
std::string ScriptPointer(std::string_view where);

// Whether a name that may hold placeholders can, once filled, equal a name that may hold
// them too (each placeholder can become any text). Exact when neither holds any.
bool NamesCanMatch(std::string_view a, std::string_view b);

}  // namespace Core
}  // namespace Puzzle
