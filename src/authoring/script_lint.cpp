// The lint. Sections: names and patterns (placeholders, did you mean) · template (the
// engine's detached build walked for objects, group fields, variables, puzzlers, sounds and
// the faults kinds declare) · script (groups, conditions, commands and their arguments,
// groups that run themselves) · lint lines and script pointers.
#include "authoring/script_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "core/element.h"
#include "core/placeholders.h"
#include "core/scene.h"
#include "core/vocabulary.h"
#include "engine/echo.h"
#include "engine/json_parse.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "engine/suggest.h"

namespace Puzzle {
namespace Core {

namespace {

// A name with placeholders as literal pieces between wildcards.
struct Pattern {
    std::vector<std::string_view> pieces;  // pieces.size() == wildcards + 1
};

Pattern Split(std::string_view text) {
    Pattern p;
    std::size_t pos = 0, last = 0;
    std::string_view token;
    while (NextPlaceholder(text, pos, token)) {
        const std::size_t at = static_cast<std::size_t>(token.data() - text.data());
        p.pieces.push_back(text.substr(last, at - last));
        last = at + token.size();
    }
    p.pieces.push_back(text.substr(last));
    return p;
}

// Whether literal can be what pattern fills to: pieces in order, wildcards anything.
bool Glob(const Pattern& pattern, std::string_view literal) {
    const auto& pieces = pattern.pieces;
    if (pieces.size() == 1) return pieces[0] == literal;
    if (!literal.starts_with(pieces.front()) || literal.size() < pieces.front().size())
        return false;
    std::string_view rest = literal.substr(pieces.front().size());
    if (!rest.ends_with(pieces.back()) || rest.size() < pieces.back().size()) return false;
    rest.remove_suffix(pieces.back().size());
    // Leftmost placement of each middle piece leaves the most room for the rest.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t at = rest.find(pieces[i]);
        if (at == std::string_view::npos) return false;
        rest.remove_prefix(at + pieces[i].size());
    }
    return true;
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    out += Engine::Echo(text);
    out += "\"";
    return out;
}

template <class Entries>
std::string UnknownName(std::string_view kind, std::string_view name, Entries entries) {
    std::vector<std::string_view> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    const std::string nearest = Engine::NearestName(name, names);
    std::string message = "unknown " + std::string(kind) + " " + Quote(name);
    if (!nearest.empty()) message += " (did you mean " + Quote(nearest) + "?)";
    return message;
}

// " (did you mean \"x\"?)" for the nearest of the names, placeholders left out, or "".
std::string Suggest(std::string_view name, const std::vector<std::string_view>& names) {
    if (HasPlaceholder(name)) return {};
    std::vector<std::string_view> plain;
    for (std::string_view candidate : names) {
        if (!HasPlaceholder(candidate) && candidate != name) plain.push_back(candidate);
    }
    const std::string nearest = Engine::NearestName(name, plain);
    return nearest.empty() ? std::string() : " (did you mean " + Quote(nearest) + "?)";
}

std::string TooFewArguments(std::string_view entry, const ArgList& list, std::size_t given,
                            std::string_view what) {
    const std::size_t required = list.Required();
    std::string message(entry);
    message +=
        " reads " + std::to_string(required) + (required == 1 ? " argument (" : " arguments (");
    for (std::size_t i = 0; i < required; ++i) {
        if (i) message += ", ";
        message += list.specs[i].name;
    }
    message += "); the ";
    message += what;
    message += " gives " + std::to_string(given);
    return message;
}

std::string Where(std::string_view kind, std::size_t index, std::string_view name) {
    return std::string(kind) + " " + std::to_string(index) + " " + Quote(name);
}

}  // namespace

namespace {

// Names that others are matched against (NamesCanMatch with any of them), some of them
// patterns: a plain name is one hash probe and a glob against each pattern, so a script's
// checks stay linear in its size.
class NameSet {
public:
    void Add(std::string_view name) {
        if (HasPlaceholder(name)) {
            patterns.push_back(Split(name));
        } else {
            plain.insert(name);
        }
    }
    bool CanMatch(std::string_view name) const {
        if (!HasPlaceholder(name)) {
            if (plain.count(name)) return true;
            for (const Pattern& pattern : patterns) {
                if (Glob(pattern, name)) return true;
            }
            return false;
        }
        if (!patterns.empty()) return true;  // both vary: assume they can meet
        const Pattern pattern = Split(name);
        for (std::string_view other : plain) {
            if (Glob(pattern, other)) return true;
        }
        return false;
    }

private:
    std::unordered_set<std::string_view> plain;
    std::vector<Pattern> patterns;
};

}  // namespace

bool NamesCanMatch(std::string_view a, std::string_view b) {
    const Pattern pa = Split(a);
    const Pattern pb = Split(b);
    if (pa.pieces.size() == 1) return Glob(pb, a);
    if (pb.pieces.size() == 1) return Glob(pa, b);
    return true;  // both vary: assume they can meet
}

// --- Template -------------------------------------------------------------------------------

bool LintTemplate::HasNode(std::string_view node) const {
    if (node == "this" || node == "parent") return true;
    if (objects.empty()) return false;
    if (byName.empty()) {
        // Every object below the scene's own, by name, found once for all the lookups.
        // A lookup takes the first child of a name, so a later namesake is never a start.
        // Siblings come one after another, so a namesake's entry would be the last one.
        std::vector<int> subtree{sceneObject};
        for (std::size_t i = 0; i < subtree.size(); ++i) {
            for (int child : objects[static_cast<std::size_t>(subtree[i])].children) {
                subtree.push_back(child);
                std::vector<int>& named = byName[objects[static_cast<std::size_t>(child)].name];
                if (named.empty() || objects[static_cast<std::size_t>(named.back())].parent !=
                                         objects[static_cast<std::size_t>(child)].parent)
                    named.push_back(child);
            }
        }
        if (byName.empty()) byName[""];  // looked at: nothing below the scene
    }
    if (HasPlaceholder(node)) {
        if (node.find('/') != std::string_view::npos) return true;
        const Pattern pattern = Split(node);
        for (const auto& [name, found] : byName) {
            if (!found.empty() && Glob(pattern, name)) return true;
        }
        return false;
    }
    // The path's first step is an object below the scene's (a child of some object of the
    // subtree); the rest goes down from there, the first child of each name.
    const std::size_t first = node.find('/');
    const auto starts = byName.find(std::string(node.substr(0, first)));
    if (starts == byName.end()) return false;
    for (int at : starts->second) {
        if (first == std::string_view::npos) return true;
        std::string_view rest = node.substr(first + 1);
        while (at >= 0) {
            const std::size_t slash = rest.find('/');
            const std::string_view step = rest.substr(0, slash);
            int next = -1;
            for (int child : objects[static_cast<std::size_t>(at)].children) {
                if (!step.empty() && objects[static_cast<std::size_t>(child)].name == step) {
                    next = child;
                    break;
                }
            }
            at = next;
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        if (at >= 0) return true;
    }
    return false;
}

namespace {

using Json = nlohmann::json;

// A field's value in its JSON form: as this file wrote it last, else as the built component
// has it (the kind's default, or what a nested template set; a reference reads as null).
// Null when the kind has no such field.
Json FieldValue(const Engine::TemplateBuild::Component& c, std::string_view field) {
    for (auto it = c.fields.rbegin(); it != c.fields.rend(); ++it) {
        if (it->name == field) return Engine::JsonText::Parse(it->value, nullptr).value_or(Json());
    }
    const Engine::TypeInfo* type = c.component->Type();
    const Engine::FieldInfo* info = type ? type->FindField(field) : nullptr;
    if (!info || !info->describe) return Json();
    return Engine::JsonText::Parse(info->describe(static_cast<const void*>(c.component)), nullptr)
        .value_or(Json());
}

// Where a field of a component was written in this file; empty when it was not.
std::string AuthoredPath(const Engine::TemplateBuild::Component& c, std::string_view field) {
    std::string path;
    for (const Engine::TemplateBuild::Field& f : c.fields) {
        if (f.name == field) path = f.jsonPath;  // the last one set wins, as in the build
    }
    return path;
}

// A built component as the lint readers see it: its fields as the game has them.
class BuiltComponent : public LintComponent {
public:
    explicit BuiltComponent(const Engine::TemplateBuild::Component& c) : c(c) {}

    std::optional<std::string> String(std::string_view field) const override {
        const Json value = FieldValue(c, field);
        if (!value.is_string()) return std::nullopt;
        return value.get<std::string>();
    }
    std::optional<double> Number(std::string_view field) const override {
        const Json value = FieldValue(c, field);
        if (!value.is_number()) return std::nullopt;
        return value.get<double>();
    }
    std::optional<std::size_t> ArrayLength(std::string_view field) const override {
        const Json value = FieldValue(c, field);
        if (!value.is_array()) return std::nullopt;
        return value.size();
    }
    std::string Path(std::string_view field) const override {
        std::string path = AuthoredPath(c, field);
        return path.empty() ? c.jsonPath + "/type" : path;  // left out: the kind's default holds
    }

private:
    const Engine::TemplateBuild::Component& c;
};

// Whether a component is of the named kind or one derived from it.
bool IsKindOf(const Engine::Component& component, std::string_view kind) {
    for (const Engine::TypeInfo* at = component.Type(); at; at = at->Base()) {
        if (at->Name() == kind) return true;
    }
    return false;
}

// Elements and puzzlers run their group-name fields; other kinds' fields are no groups.
bool RunsGroups(const Engine::Component& component) {
    const auto& registry = Engine::TypeRegistry::Instance();
    const Engine::TypeInfo* element = registry.Of<Element>();
    const Engine::TypeInfo* puzzler = registry.Of<Puzzler>();
    if (!element && !puzzler) return true;
    for (const Engine::TypeInfo* at = component.Type(); at; at = at->Base()) {
        if (at == element || at == puzzler) return true;
    }
    return false;
}

// The engine's detached build of a template, read for what the lint checks a script with.
class BuildReader {
public:
    explicit BuildReader(LintTemplate& out) : out(out) {}

    void Read(const Engine::TemplateBuild& build) {
        for (const Engine::TemplateBuild::Object& o : build.objects)
            out.objects.push_back({o.object->Name(), o.parent, o.children});
        for (const Engine::TemplateBuild::Unloaded& u : build.unloaded) {
            out.complete = false;
            out.notes.push_back({u.jsonPath,
                                 "nested template " + Quote(u.templatePath) +
                                     " could not be read; node arguments are not checked",
                                 true, true});
        }
        bool sceneFound = false;
        for (std::size_t i = 0; i < build.objects.size(); ++i) {
            const Engine::TemplateBuild::Object& o = build.objects[i];
            for (const Engine::TemplateBuild::Component& c : o.components) {
                const Engine::Component& component = *c.component;
                if (!sceneFound && IsKindOf(component, "Puzzle.Core.Scene")) {
                    out.sceneObject = static_cast<int>(i);
                    sceneFound = true;
                }
                const bool own = !c.jsonPath.empty();
                if (IsKindOf(component, "Puzzle.Audio")) Sounds(c);
                StartFacts(build, i, c);
                NameFields(c, own ? c.jsonPath : o.jsonPath + "/template");
                if (own) {
                    Orientation(component, *o.object, c.jsonPath);
                    Durations(c);
                }
                // Fields inside a nested template are checked where this file sets them, in
                // its overrides.
                if (!RunsGroups(component)) continue;
                GroupFields(c);
                if (own) Readers(c);
            }
        }
    }

private:
    void GroupFields(const Engine::TemplateBuild::Component& c) {
        for (const Engine::TemplateBuild::Field& f : c.fields) {
            if (!f.name.ends_with("Action")) continue;
            const Json value = FieldValue(c, f.name);
            if (value.is_string() && !value.get<std::string>().empty())
                out.groupFields.push_back({f.jsonPath, value.get<std::string>()});
        }
    }

    // A drop target's rectangle runs from its first corner to its third: mirrored, or turned
    // so that those corners swap sides, it holds no point, and no drop can ever hit it.
    void Orientation(const Engine::Component& component, const Engine::SceneObject& object,
                     const std::string& path) {
        if (!IsKindOf(component, "Puzzle.Elements.Dropper") &&
            !IsKindOf(component, "Puzzle.Elements.Cell"))
            return;
        const Engine::Vec3 scale = object.Rect().LocalScale();
        const bool mirrored = scale.x < 0 || scale.y < 0;
        // Turned by a quarter or more, the corner-to-corner rectangle is empty.
        const double degrees = std::fmod(std::fabs(object.Rect().LocalRotation()), 360.0);
        const bool turned = degrees >= 45.0 && degrees <= 315.0;
        if (!mirrored && !turned) return;
        const std::string& typeName = component.Type()->Name();
        out.notes.push_back({path + "/type",
                             typeName.substr(typeName.rfind('.') + 1) + " on an object " +
                                 (mirrored ? "mirrored (a negative scale)" : "turned round") +
                                 ": drops can never hit it; turn or flip its picture instead",
                             false, true});
    }

    // A duration that is not above zero (as authored, or the default when left out) makes a
    // sequencer step at a fallback pace instead of the one meant.
    void Durations(const Engine::TemplateBuild::Component& c) {
        if (!IsKindOf(*c.component, "Puzzle.Puzzles.Sequencer")) return;
        const Json value = FieldValue(c, "actionDuration");
        if (!value.is_number() || value.get<double>() > 0) return;
        const std::string authored = AuthoredPath(c, "actionDuration");
        out.notes.push_back({authored.empty() ? c.jsonPath + "/type" : authored,
                             "actionDuration of " + c.component->Type()->Name() +
                                 " is not above zero; set the seconds each step lasts",
                             false, true});
    }

    void Sounds(const Engine::TemplateBuild::Component& c) {
        const Json clips = FieldValue(c, "clips");
        if (!clips.is_array()) return;
        for (const Json& clip : clips) {
            const auto name = clip.find("name");
            if (name != clip.end() && name->is_string())
                out.sounds.push_back(name->get<std::string>());
        }
    }

    // Elements and puzzlers authored disabled (they start only once something enables
    // them), and each jigsaw's existingPieces against the pieces it will collect.
    void StartFacts(const Engine::TemplateBuild& build, std::size_t object,
                    const Engine::TemplateBuild::Component& c) {
        const Engine::Component& component = *c.component;
        const bool isPuzzler = IsKindOf(component, "Puzzle.Core.Puzzler");
        const Json name = FieldValue(c, isPuzzler ? "puzzlerName" : "elementName");
        const std::string named = name.is_string() ? name.get<std::string>() : std::string();
        if (!component.IsEnabled() && !named.empty() &&
            (isPuzzler || IsKindOf(component, "Puzzle.Core.Element")))
            out.disabledNames.push_back(named);
        if (!IsKindOf(component, "Puzzle.Puzzles.Jigsaw")) return;
        const std::size_t pieces = CellsBelow(build, object);
        if (!named.empty()) out.jigsaws.push_back({named, pieces});
        const std::string path = AuthoredPath(c, "existingPieces");
        const Json existing = FieldValue(c, "existingPieces");
        if (path.empty() || !existing.is_array() || !out.complete) return;
        std::vector<long long> seen;
        for (std::size_t k = 0; k < existing.size(); ++k) {
            if (!existing[k].is_number_integer()) continue;  // the template check reports it
            const long long index = existing[k].get<long long>();
            std::string why;
            if (index < 0 || static_cast<std::size_t>(index) >= pieces) {
                why = "is not a piece of the jigsaw (it has " + std::to_string(pieces) + ")";
            } else if (std::find(seen.begin(), seen.end(), index) != seen.end()) {
                why = "is listed again";
            }
            seen.push_back(index);
            if (why.empty()) continue;
            out.notes.push_back({path + "/" + std::to_string(k),
                                 "existing piece " + std::to_string(index) + " " + why +
                                     "; it is skipped at start and the picture can never be "
                                     "finished",
                                 false, true});
        }
    }

    // The cells a puzzler on this object collects at start: on it and below it, through
    // objects active as authored.
    static std::size_t CellsBelow(const Engine::TemplateBuild& build, std::size_t object) {
        const Engine::TemplateBuild::Object& o = build.objects[object];
        if (!o.object->ActiveSelf()) return 0;
        std::size_t count = 0;
        for (const Engine::TemplateBuild::Component& c : o.components)
            count += IsKindOf(*c.component, "Puzzle.Elements.Cell") ? 1 : 0;
        for (const int child : o.children)
            count += CellsBelow(build, static_cast<std::size_t>(child));
        return count;
    }

    // What the readers of the kind and its bases find.
    void Readers(const Engine::TemplateBuild::Component& c) {
        std::vector<std::string> kinds;
        for (const Engine::TypeInfo* at = c.component->Type(); at; at = at->Base())
            kinds.push_back(at->Name());
        const BuiltComponent view(c);
        LintFacts facts;
        for (const auto& [kind, reader] : LintReaders()) {
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) reader(view, facts);
        }
        for (auto& [where, group] : facts.groups)
            out.groupFields.push_back({std::move(where), std::move(group)});
        for (auto& [where, message] : facts.faults)
            out.notes.push_back({std::move(where), std::move(message), false, true});
    }

    // The variables a component's fields write, and the puzzlers it is or names; fallback
    // is the place named for a field this file does not set.
    void NameFields(const Engine::TemplateBuild::Component& c, const std::string& fallback) {
        const auto& registry = Engine::TypeRegistry::Instance();
        const Engine::TypeInfo* element = registry.Of<Element>();
        const Engine::TypeInfo* puzzler = registry.Of<Puzzler>();
        const LintFields* rules = nullptr;
        bool isElement = false, isPuzzler = false;
        for (const Engine::TypeInfo* at = c.component->Type(); at; at = at->Base()) {
            if (!rules) rules = DeclaredLintFields(at->Name());
            isElement = isElement || at == element;
            isPuzzler = isPuzzler || at == puzzler;
        }
        auto text = [&](const std::string& field) -> std::string {
            const Json value = FieldValue(c, field);
            return value.is_string() ? value.get<std::string>() : std::string();
        };
        auto place = [&](const std::string& field) {
            std::string path = AuthoredPath(c, field);
            return path.empty() ? fallback + "/" + field : path;
        };
        if (isPuzzler) {
            if (std::string name = text("puzzlerName"); !name.empty())
                out.puzzlerNames.push_back(std::move(name));
        }
        if (rules) {
            for (const std::string& field : rules->variables) {
                if (std::string name = text(field); !name.empty())
                    out.variableFields.push_back({place(field), std::move(name), false});
            }
            for (const std::string& field : rules->puzzlers) {
                if (std::string name = text(field); !name.empty())
                    out.puzzlerFields.push_back({place(field), std::move(name)});
            }
        } else if (isElement || isPuzzler) {
            const std::string field = isPuzzler ? "puzzlerName" : "elementName";
            if (std::string name = text(field); !name.empty())
                out.variableFields.push_back({place(field), std::move(name), true});
        }
    }

    LintTemplate& out;
};

}  // namespace

std::optional<LintTemplate> ReadLintTemplate(Engine::Templates& templates, std::string_view json,
                                             std::string_view label, std::string* error,
                                             Engine::Templates::ParseOptions options) {
    std::optional<LintTemplate> level;
    options.inspect = [&level](const Engine::TemplateBuild& build) {
        level.emplace();
        BuildReader(*level).Read(build);
    };
    std::string why;
    templates.Parse(json, label, &why, options);
    if (!level && error) *error = why.empty() ? std::string(label) + ": not a template" : why;
    return level;
}

// --- Script ---------------------------------------------------------------------------------

namespace {

// Groups that run each other at once (RunAction with no delay) in a ring: the run is cut at
// kMaxRunDepth nested runs, and the rest of every outer group is dropped. A ring whose
// every step is unconditional never stops (an error); one through an executor with a
// condition may stop once the condition turns false (a warning). Only names without
// placeholders are followed.
void SelfRuns(const Data::SceneData& script, std::vector<LintIssue>& issues) {
    struct Edge {
        std::size_t to;
        bool conditional;
        std::string where;
    };
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t gi = 0; gi < script.execs.size(); ++gi)
        byName.emplace(script.execs[gi].name, gi);
    std::vector<std::vector<Edge>> edges(script.execs.size());
    for (std::size_t gi = 0; gi < script.execs.size(); ++gi) {
        const Data::ExecGroup& group = script.execs[gi];
        if (HasPlaceholder(group.name)) continue;
        for (std::size_t ei = 0; ei < group.execs.size(); ++ei) {
            const Data::Executor& executor = group.execs[ei];
            for (std::size_t ki = 0; ki < executor.cmds.size(); ++ki) {
                const Data::Command& command = executor.cmds[ki];
                if (command.name != "RunAction" || command.args.empty() || command.delay > 0 ||
                    HasPlaceholder(command.args[0]))
                    continue;
                const auto target = byName.find(command.args[0]);
                if (target == byName.end()) continue;
                edges[gi].push_back({target->second, !executor.condition.empty(),
                                     Where("exec group", gi, group.name) + ", executor " +
                                         std::to_string(ei) + ", command " + std::to_string(ki)});
            }
        }
    }
    // From each group, the shortest ring back to it (breadth first); reported once per ring
    // at the group that comes first in the script.
    // The marks are made once and only the ones a search set are cleared after it, so a
    // script of many groups costs what its runs cost, not groups times groups.
    std::vector<int> from(edges.size(), -1);
    std::vector<const Edge*> via(edges.size(), nullptr);
    std::vector<std::size_t> queue;
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (edges[start].empty()) continue;  // runs no group: no ring through it
        for (const std::size_t q : queue) {
            from[q] = -1;
            via[q] = nullptr;
        }
        queue.assign(1, start);
        const Edge* closing = nullptr;
        std::size_t closingFrom = 0;
        for (std::size_t q = 0; q < queue.size() && !closing; ++q) {
            for (const Edge& e : edges[queue[q]]) {
                if (e.to == start) {
                    closing = &e;
                    closingFrom = queue[q];
                    break;
                }
                if (e.to < start || from[e.to] >= 0) continue;
                from[e.to] = static_cast<int>(queue[q]);
                via[e.to] = &e;
                queue.push_back(e.to);
            }
        }
        if (!closing) continue;
        bool conditional = closing->conditional;
        std::string ring = Quote(script.execs[start].name);
        std::vector<std::string> names;
        for (std::size_t at = closingFrom; at != start; at = static_cast<std::size_t>(from[at])) {
            conditional = conditional || via[at]->conditional;
            names.push_back(script.execs[at].name);
        }
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            ring += " -> " + Quote(*it);
        ring += " -> " + Quote(script.execs[start].name);
        const std::string what = names.empty() ? "runs itself" : "runs itself through " + ring;
        issues.push_back(
            {closing->where,
             "RunAction: the group " + what + " with no delay between; the run is cut at " +
                 std::to_string(Scene::kMaxRunDepth) +
                 " nested runs and the rest of the outer groups dropped" +
                 (conditional ? " (unless a condition stops it first); give the RunAction a delay"
                              : "; give the RunAction a delay"),
             conditional, false});
    }
}

// A group that schedules itself (RunAction with a delay) more than once a run: every run
// leaves more runs waiting than it took, so they multiply until the scene's bound drops
// them. Only names without placeholders are followed.
void SelfMultiplying(const Data::SceneData& script, std::vector<LintIssue>& issues) {
    for (std::size_t gi = 0; gi < script.execs.size(); ++gi) {
        const Data::ExecGroup& group = script.execs[gi];
        if (HasPlaceholder(group.name)) continue;
        long times = 0;
        std::string first;
        for (std::size_t ei = 0; ei < group.execs.size(); ++ei) {
            const Data::Executor& executor = group.execs[ei];
            for (std::size_t ki = 0; ki < executor.cmds.size(); ++ki) {
                const Data::Command& command = executor.cmds[ki];
                if (command.name != "RunAction" || command.args.empty() ||
                    command.args[0] != group.name || !(command.delay > 0 || command.delayStep > 0))
                    continue;
                if (first.empty()) {
                    first = Where("exec group", gi, group.name) + ", executor " +
                            std::to_string(ei) + ", command " + std::to_string(ki);
                }
                times += command.range >= 1 ? command.range : 1;
            }
        }
        if (times < 2) continue;
        issues.push_back({first,
                          "RunAction: the group schedules itself " + std::to_string(times) +
                              " times a run, so its waiting runs multiply at every run until " +
                              std::to_string(Scene::kMaxPendingCommands) +
                              " wait and the rest are dropped; schedule it once",
                          true, false});
    }
}

}  // namespace

namespace {

// "CallPuzzler NAME AddPiece INDEX": the index must be a number and, with the template, a
// piece of the jigsaw of that name.
template <class Report>
void AddPiece(const Data::Arguments& args, const LintTemplate* level, Report report) {
    if (args.size() < 3) {
        report("CallPuzzler " + Quote(args[0]) + " AddPiece names no piece index");
        return;
    }
    const std::string& index = args[2];
    if (HasPlaceholder(index)) return;
    const std::optional<int> piece = ParseInt(index);
    if (!piece) {
        report("CallPuzzler " + Quote(args[0]) + " AddPiece index " + Quote(index) +
               " is not a whole number");
        return;
    }
    if (!level || HasPlaceholder(args[0])) return;
    for (const LintTemplate::Jigsaw& jigsaw : level->jigsaws) {
        if (jigsaw.name != args[0]) continue;
        if (*piece < 0 || static_cast<std::size_t>(*piece) >= jigsaw.pieces) {
            report("CallPuzzler " + Quote(args[0]) + " AddPiece " + index +
                   " is not a piece of the jigsaw (it has " + std::to_string(jigsaw.pieces) + ")");
        }
        return;
    }
}

// An "init" call to an element or puzzler authored disabled reaches it before its start,
// which comes only once something enables it and may then undo what the call did.
template <class Report>
void BeforeStart(const Data::Command& command, const std::vector<std::string>& disabled,
                 std::vector<std::string>& enabled, Report report) {
    const std::string& name = command.args[0];
    const bool calls = command.name == "CallElement" || command.name == "CallPuzzler";
    if (command.name == "SetEnable" && IsTrue(command.args[1])) {
        enabled.push_back(name);
        return;
    }
    if (!calls && command.name != "SetEnable") return;
    if (std::find(disabled.begin(), disabled.end(), name) == disabled.end() ||
        std::find(enabled.begin(), enabled.end(), name) != enabled.end())
        return;
    report(command.name + " " + Quote(name) +
           " from init reaches a component authored disabled, which has not started; its start "
           "comes when it is enabled and may undo the call (enable it first)");
}

}  // namespace

std::vector<LintIssue> LintScript(const Data::SceneData& script, const LintTemplate* level) {
    std::vector<LintIssue> issues;
    auto add = [&](std::string where, std::string message) {
        issues.push_back({std::move(where), std::move(message), false});
    };
    NameSet groups, conditionGroups;
    for (const Data::ExecGroup& group : script.execs)
        groups.Add(group.name);
    for (const Data::ConditionGroup& cg : script.conditions)
        conditionGroups.Add(cg.name);
    auto anyGroupMatches = [&](std::string_view name) { return groups.CanMatch(name); };
    // The names an author may have meant, for "did you mean".
    std::vector<std::string_view> groupNames, conditionNames, objectNames;
    for (const Data::ExecGroup& group : script.execs)
        groupNames.push_back(group.name);
    for (const Data::ConditionGroup& group : script.conditions)
        conditionNames.push_back(group.name);
    if (level) {
        for (const LintTemplate::Object& object : level->objects)
            objectNames.push_back(object.name);
    }
    // Items and puzzles this script gives and completes: a name that is near one of them
    // and not itself given is most likely a slip (one given by another level is not near
    // one given here, or is meant and says so by being given nowhere near).
    std::vector<std::string_view> itemsGiven, puzzlesCompleted;
    for (const Data::ExecGroup& group : script.execs) {
        for (const Data::Executor& executor : group.execs) {
            for (const Data::Command& command : executor.cmds) {
                if (command.args.empty()) continue;
                if (command.name == "AddItem") itemsGiven.push_back(command.args[0]);
                if (command.name == "Complete") puzzlesCompleted.push_back(command.args[0]);
            }
        }
    }
    std::vector<std::string_view> sounds;
    if (level) {
        for (const std::string& sound : level->sounds)
            sounds.push_back(sound);
    }
    auto nearMiss = [&](std::string_view what, std::string_view name,
                        const std::vector<std::string_view>& known, const std::string& where,
                        std::string_view verb) {
        if (HasPlaceholder(name)) return;
        for (std::string_view k : known) {
            if (NamesCanMatch(name, k)) return;
        }
        const std::string suggestion = Suggest(name, known);
        if (suggestion.empty()) return;
        issues.push_back({where,
                          std::string(what) + " " + Quote(name) + " is never " + std::string(verb) +
                              " by this script" + suggestion,
                          true});
    };

    // Variables: with a whole template, one read of a variable that neither a command nor
    // an element or puzzler writes is noted (the scene reads it as missing).
    const bool variablesKnown = level && level->complete;
    std::vector<std::string_view> written{"i"};  // the scene writes i for every command
    for (const Data::ExecGroup& group : script.execs) {
        for (const Data::Executor& executor : group.execs) {
            for (const Data::Command& command : executor.cmds) {
                if (command.name == "SetData" && !command.args.empty()) {
                    written.push_back(command.args[0]);
                } else if (command.name == "DownloadGlobal" && command.args.size() > 1) {
                    written.push_back(command.args[1]);
                }
            }
        }
    }
    NameSet writtenSet;
    for (std::string_view name : written)
        writtenSet.Add(name);
    auto isWritten = [&](std::string_view key) {
        if (writtenSet.CanMatch(key)) return true;
        for (const LintTemplate::VariableField& field : level->variableFields) {
            if (field.prefix ? key.starts_with(field.name) || HasPlaceholder(field.name)
                             : NamesCanMatch(key, field.name))
                return true;
        }
        return false;
    };
    std::vector<std::string_view> writtenNames = written;
    if (level) {
        for (const LintTemplate::VariableField& field : level->variableFields) {
            if (!field.prefix) writtenNames.push_back(field.name);
        }
    }
    std::unordered_set<std::string> reported;
    auto read = [&](std::string_view key, const std::string& where) {
        if (!variablesKnown || isWritten(key) || !reported.emplace(key).second) return;
        issues.push_back({where,
                          "reads variable " + Quote(key) +
                              ", which neither the script nor an element or puzzler writes" +
                              Suggest(key, writtenNames),
                          true});
    };
    auto readPlaceholders = [&](std::span<const std::string> args, const std::string& where) {
        for (const std::string& arg : args) {
            std::size_t pos = 0;
            std::string_view token;
            while (NextPlaceholder(arg, pos, token))
                read(PlaceholderKey(token), where);
        }
    };

    std::unordered_map<std::string, std::size_t> firstCondition;
    for (std::size_t gi = 0; gi < script.conditions.size(); ++gi) {
        const Data::ConditionGroup& group = script.conditions[gi];
        const std::string where = Where("condition group", gi, group.name);
        if (const auto [it, fresh] = firstCondition.emplace(group.name, gi); !fresh) {
            add(where, "defined again (first as condition group " + std::to_string(it->second) +
                           "); only the first can be tested");
        }
        for (std::size_t ci = 0; ci < group.conditions.size(); ++ci) {
            const Data::Condition& condition = group.conditions[ci];
            const std::string at = where + ", condition " + std::to_string(ci);
            const Condition::Entry* entry = Condition::Find(condition.name);
            if (!entry) {
                add(at, UnknownName("condition", condition.name, Condition::Entries()));
            } else if (condition.args.size() < entry->args.Required()) {
                add(at,
                    TooFewArguments(entry->name, entry->args, condition.args.size(), "condition"));
            }
            if (condition.name == "GetData" && !condition.args.empty() &&
                !HasPlaceholder(condition.args[0]))
                read(condition.args[0], at);
            if ((condition.name == "HasItem" || condition.name == "UsingItem") &&
                !condition.args.empty())
                nearMiss("item", condition.args[0], itemsGiven, at, "given");
            if ((condition.name == "Completed" || condition.name == "NotCompleted") &&
                !condition.args.empty())
                nearMiss("puzzle", condition.args[0], puzzlesCompleted, at, "completed");
            readPlaceholders(condition.args, at);
        }
    }

    std::unordered_map<std::string, std::size_t> firstExec;
    std::vector<std::string> enabledInInit;
    for (std::size_t gi = 0; gi < script.execs.size(); ++gi) {
        const Data::ExecGroup& group = script.execs[gi];
        const std::string where = Where("exec group", gi, group.name);
        if (const auto [it, fresh] = firstExec.emplace(group.name, gi); !fresh) {
            add(where, "defined again (first as exec group " + std::to_string(it->second) +
                           "); only the first can run");
        }
        for (std::size_t ei = 0; ei < group.execs.size(); ++ei) {
            const Data::Executor& executor = group.execs[ei];
            const std::string atExecutor = where + ", executor " + std::to_string(ei);
            if (!executor.condition.empty()) {
                if (!conditionGroups.CanMatch(executor.condition)) {
                    add(atExecutor, "condition group " + Quote(executor.condition) +
                                        " is not defined; the executor never runs" +
                                        Suggest(executor.condition, conditionNames));
                }
            }
            for (std::size_t ki = 0; ki < executor.cmds.size(); ++ki) {
                const Data::Command& command = executor.cmds[ki];
                const std::string at = atExecutor + ", command " + std::to_string(ki);
                const Action::Entry* entry = Action::Find(command.name);
                if (!entry) {
                    add(at, UnknownName("action", command.name, Action::Entries()));
                    continue;
                }
                if (command.args.size() < entry->args.Required()) {
                    add(at,
                        TooFewArguments(entry->name, entry->args, command.args.size(), "command"));
                }
                if (command.name == "UploadGlobal" && command.args.size() > 1 &&
                    !HasPlaceholder(command.args[1]))
                    read(command.args[1], at);
                if ((command.name == "RemoveItem" || command.name == "ActiveItem") &&
                    !command.args.empty())
                    nearMiss("item", command.args[0], itemsGiven, at, "given");
                if (command.name == "PlaySound" && !command.args.empty() && !sounds.empty() &&
                    !HasPlaceholder(command.args[0]) &&
                    std::find(sounds.begin(), sounds.end(), command.args[0]) == sounds.end()) {
                    issues.push_back({at,
                                      "PlaySound clip " + Quote(command.args[0]) +
                                          " is not one of the sound player's; nothing plays" +
                                          Suggest(command.args[0], sounds),
                                      true});
                }
                {
                    // The scene skips every run whose wait is no number or longer than a day.
                    const int runs = command.range >= 1 ? command.range : 1;
                    const float last =
                        command.delay + command.delayStep * static_cast<float>(runs - 1);
                    const float bad = !SaneSeconds(command.delay) ? command.delay : last;
                    if (!SaneSeconds(command.delay) || !SaneSeconds(last)) {
                        std::ostringstream text;
                        text << "a delay of " << bad
                             << " s is not a wait a level can mean; the scene skips that run";
                        add(at, text.str());
                    }
                }
                if (command.name == "CallPuzzler" && command.args.size() > 1 &&
                    command.args[1] == "AddPiece") {
                    AddPiece(command.args, level, [&](std::string m) { add(at, std::move(m)); });
                }
                if (group.name == "init" && level && command.args.size() > 1) {
                    BeforeStart(command, level->disabledNames, enabledInInit, [&](std::string m) {
                        issues.push_back({at, std::move(m), true});
                    });
                }
                readPlaceholders(command.args, at);
                const std::size_t checked = std::min(command.args.size(), entry->args.count);
                for (std::size_t p = 0; p < checked; ++p) {
                    const ArgSpec& spec = entry->args.specs[p];
                    const std::string& arg = command.args[p];
                    switch (spec.type) {
                        case ArgType::Group:
                            if (!anyGroupMatches(arg)) {
                                add(at, std::string(entry->name) + " runs group " + Quote(arg) +
                                            ", which no group name can match" +
                                            Suggest(arg, groupNames));
                            }
                            break;
                        case ArgType::Node:
                            if (level && level->complete && !level->HasNode(arg)) {
                                add(at, std::string(entry->name) + " " + std::string(spec.name) +
                                            " " + Quote(arg) + " names no object of the template" +
                                            Suggest(arg, objectNames));
                            }
                            break;
                        case ArgType::Seconds:
                        case ArgType::Integer:
                            if (HasPlaceholder(arg)) break;
                            if (!(spec.type == ArgType::Seconds ? ParseFloat(arg).has_value()
                                                                : ParseInt(arg).has_value())) {
                                add(at, std::string(entry->name) + " " + std::string(spec.name) +
                                            " " + Quote(arg) + " is not a number");
                            } else if (spec.type == ArgType::Seconds &&
                                       !SaneSeconds(*ParseFloat(arg))) {
                                add(at, std::string(entry->name) + " " + std::string(spec.name) +
                                            " " + Quote(arg) +
                                            " is longer than a day; the command is skipped");
                            }
                            break;
                        default:
                            break;
                    }
                }
            }
        }
    }

    SelfRuns(script, issues);
    SelfMultiplying(script, issues);

    if (level) {
        for (const LintTemplate::GroupField& field : level->groupFields) {
            if (!anyGroupMatches(field.group)) {
                issues.push_back({field.jsonPath,
                                  "group " + Quote(field.group) + " is not defined in the script" +
                                      Suggest(field.group, groupNames),
                                  false, true});
            }
        }
        NameSet puzzlers;
        for (const std::string& name : level->puzzlerNames)
            puzzlers.Add(name);
        for (const LintTemplate::GroupField& field : level->puzzlerFields) {
            const bool found = puzzlers.CanMatch(field.group);
            std::vector<std::string_view> puzzlerNames;
            for (const std::string& name : level->puzzlerNames)
                puzzlerNames.push_back(name);
            if (!found && level->complete) {
                issues.push_back({field.jsonPath,
                                  "puzzler " + Quote(field.group) + " is not in the template" +
                                      Suggest(field.group, puzzlerNames),
                                  true, true});
            }
        }
        for (const LintIssue& note : level->notes)
            issues.push_back(note);
    }
    return issues;
}

std::string LintLine(std::string_view file, const Engine::JsonPositions* positions,
                     const LintIssue& issue) {
    const std::string message = (issue.warning ? "warning: " : "") + issue.message;
    if (issue.fromTemplate) return Engine::Located(file, positions, issue.where, message);
    std::string line(file);
    if (positions) {
        const Engine::TextPosition at = positions->Find(ScriptPointer(issue.where));
        line += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
    }
    return line + ": " + issue.where + ": " + message;
}

// "exec group 2 \"door\", executor 0, command 3" to "/execs/2/execs/0/cmds/3", the place of
// that entry in the JSON form of a script.
std::string ScriptPointer(std::string_view where) {
    static const struct {
        std::string_view words, key;
    } kParts[] = {{"condition group ", "conditions"},
                  {"exec group ", "execs"},
                  {"executor ", "execs"},
                  {"command ", "cmds"},
                  {"condition ", "conditions"}};
    std::string pointer;
    std::size_t at = 0;
    while (at < where.size()) {
        bool matched = false;
        for (const auto& part : kParts) {
            if (where.substr(at, part.words.size()) != part.words) continue;
            std::size_t end = at + part.words.size();
            while (end < where.size() && where[end] >= '0' && where[end] <= '9')
                ++end;
            if (end == at + part.words.size()) break;
            pointer +=
                "/" + std::string(part.key) + "/" +
                std::string(where.substr(at + part.words.size(), end - at - part.words.size()));
            at = end;
            matched = true;
            break;
        }
        if (!matched) {
            // On to the next ", " that starts another part; quoted names are skipped whole.
            if (where[at] == '"') {
                const std::size_t close = where.find('"', at + 1);
                at = close == std::string_view::npos ? where.size() : close + 1;
            } else {
                ++at;
            }
            while (at < where.size() && (where[at] == ',' || where[at] == ' '))
                ++at;
        }
    }
    return pointer;
}

}  // namespace Core
}  // namespace Puzzle
