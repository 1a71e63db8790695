#include "authoring/script_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "core/element.h"
#include "core/placeholders.h"
#include "core/scene.h"
#include "core/vocabulary.h"
#include "engine/echo.h"
#include "engine/json_parse.h"
#include "engine/registry.h"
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
    // Every object below the scene's own (the scene's object included as a parent).
    std::vector<int> subtree{sceneObject};
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        for (int child : objects[static_cast<std::size_t>(subtree[i])].children)
            subtree.push_back(child);
    }
    if (HasPlaceholder(node)) {
        if (node.find('/') != std::string_view::npos) return true;
        const Pattern pattern = Split(node);
        for (std::size_t i = 1; i < subtree.size(); ++i) {
            if (Glob(pattern, objects[static_cast<std::size_t>(subtree[i])].name)) return true;
        }
        return false;
    }
    for (int start : subtree) {
        int at = start;
        std::string_view rest = node;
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

// A component's fields, authored on the component object or inside its "fields" object.
class JsonComponent : public LintComponent {
public:
    JsonComponent(const Json& component, std::string path)
        : component(component), path(std::move(path)) {}

    std::optional<std::string> String(std::string_view field) const override {
        const Json* value = Find(field);
        if (!value || !value->is_string()) return std::nullopt;
        return value->get<std::string>();
    }
    std::optional<double> Number(std::string_view field) const override {
        const Json* value = Find(field);
        if (!value || !value->is_number()) return std::nullopt;
        return value->get<double>();
    }
    std::optional<std::size_t> ArrayLength(std::string_view field) const override {
        const Json* value = Find(field);
        if (!value || !value->is_array()) return std::nullopt;
        return value->size();
    }
    std::string Path(std::string_view field) const override {
        if (!Find(field)) return path + "/type";  // left out: the kind's default holds
        return path + (InFields(field) ? "/fields/" : "/") + std::string(field);
    }

private:
    bool InFields(std::string_view field) const {
        const auto inner = component.find("fields");
        return inner != component.end() && inner->is_object() &&
               inner->find(std::string(field)) != inner->end();
    }
    const Json* Find(std::string_view field) const {
        const std::string key(field);
        if (InFields(field)) return &component["fields"][key];
        const auto it = component.find(key);
        return it == component.end() ? nullptr : &*it;
    }

    const Json& component;
    std::string path;
};

class TemplateReader {
public:
    TemplateReader(LintTemplate& out, const NestedTemplateLoader& loader)
        : out(out), loader(loader) {}

    void Walk(const Json& node, int parent, const std::string& path, int depth, bool nested,
              std::string nameOverride = {}, bool hasOverride = false) {
        if (!node.is_object()) return;
        const Json* body = &node;
        Json nestedRoot;
        if (const auto it = node.find("template"); it != node.end() && it->is_string()) {
            if (!nested) Overrides(node, path);
            const std::string nestedPath = it->get<std::string>();
            std::optional<std::string> text;
            // A template that includes itself would never end.
            if (depth < 32 && loader) text = loader(nestedPath);
            if (text) nestedRoot = Engine::JsonText::Parse(*text, nullptr).value_or(Json());
            if (!text || !nestedRoot.is_object()) {
                out.complete = false;
                out.notes.push_back({path + "/template",
                                     "nested template " + Quote(nestedPath) +
                                         " could not be read; node arguments are not checked",
                                     true, true});
            } else {
                // The outermost including object names the instance.
                if (const auto n = node.find("name");
                    !hasOverride && n != node.end() && n->is_string()) {
                    nameOverride = n->get<std::string>();
                    hasOverride = true;
                }
                const int rootIndex = static_cast<int>(out.objects.size());
                Walk(nestedRoot, parent, path, depth + 1, true, nameOverride, hasOverride);
                // The including object's own children join the nested root's.
                if (rootIndex < static_cast<int>(out.objects.size())) {
                    AddChildren(node, rootIndex, path, depth, nested);
                }
                return;
            }
        }
        const int index = static_cast<int>(out.objects.size());
        LintTemplate::Object object;
        if (hasOverride) {
            object.name = nameOverride;
        } else if (const auto n = body->find("name"); n != body->end() && n->is_string()) {
            object.name = n->get<std::string>();
        }
        object.parent = parent;
        out.objects.push_back(std::move(object));
        const auto rect = body->find("rect");
        rects.push_back(rect != body->end() ? &*rect : nullptr);
        if (parent >= 0) out.objects[static_cast<std::size_t>(parent)].children.push_back(index);
        if (const auto comps = body->find("components");
            comps != body->end() && comps->is_array()) {
            for (std::size_t c = 0; c < comps->size(); ++c) {
                Component((*comps)[c], index, path + "/components/" + std::to_string(c), nested);
            }
        }
        AddChildren(*body, index, path, depth, nested);
    }

private:
    void AddChildren(const Json& node, int index, const std::string& path, int depth, bool nested) {
        const auto kids = node.find("children");
        if (kids == node.end() || !kids->is_array()) return;
        for (std::size_t i = 0; i < kids->size(); ++i) {
            Walk((*kids)[i], index, path + "/children/" + std::to_string(i), depth, nested);
        }
    }

    // Group names set where a nested template is used belong to this file.
    void Overrides(const Json& node, const std::string& path) {
        const auto list = node.find("overrides");
        if (list == node.end() || !list->is_array()) return;
        for (std::size_t k = 0; k < list->size(); ++k) {
            const Json& entry = (*list)[k];
            if (!entry.is_object()) continue;
            const auto type = entry.find("component");
            const auto fields = entry.find("fields");
            if (type == entry.end() || !type->is_string() || fields == entry.end() ||
                !fields->is_object())
                continue;
            const std::string at = path + "/overrides/" + std::to_string(k) + "/fields";
            NameFields(type->get<std::string>(), *fields, at);
            if (!RunsGroups(type->get<std::string>())) continue;
            GroupFields(*fields, at);
        }
    }

    void GroupFields(const Json& fields, const std::string& path) {
        for (const auto& [key, value] : fields.items()) {
            if (key.ends_with("Action") && value.is_string() && !value.get<std::string>().empty()) {
                out.groupFields.push_back({path + "/" + key, value.get<std::string>()});
            }
        }
    }

    // A drop target's rectangle runs from its first corner to its third: mirrored, or turned
    // so that those corners swap sides, it holds no point, and no drop can ever hit it.
    void Orientation(const std::string& typeName, int object, const std::string& path) {
        if (!IsKindOf(typeName, "Puzzle.Elements.Dropper") &&
            !IsKindOf(typeName, "Puzzle.Elements.Cell"))
            return;
        const Json* rect = rects[static_cast<std::size_t>(object)];
        if (!rect || !rect->is_object()) return;
        bool mirrored = false;
        if (const auto scale = rect->find("scale"); scale != rect->end()) {
            if (scale->is_number()) mirrored = scale->get<double>() < 0;
            if (scale->is_array()) {
                for (std::size_t i = 0; i < scale->size() && i < 2; ++i)
                    mirrored =
                        mirrored || ((*scale)[i].is_number() && (*scale)[i].get<double>() < 0);
            }
        }
        bool turned = false;
        if (const auto rotation = rect->find("rotation");
            rotation != rect->end() && rotation->is_number()) {
            // Turned by a quarter or more, the corner-to-corner rectangle is empty.
            const double degrees = std::fmod(std::fabs(rotation->get<double>()), 360.0);
            turned = degrees >= 45.0 && degrees <= 315.0;
        }
        if (!mirrored && !turned) return;
        out.notes.push_back({path + "/type",
                             typeName.substr(typeName.rfind('.') + 1) + " on an object " +
                                 (mirrored ? "mirrored (a negative scale)" : "turned round") +
                                 ": drops can never hit it; turn or flip its picture instead",
                             false, true});
    }

    // A duration that is not above zero (as authored, or the default when left out) makes a
    // sequencer step at a fallback pace instead of the one meant.
    void Durations(const Json& component, const std::string& typeName, const std::string& path) {
        const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().Find(typeName);
        if (!type || !IsKindOf(typeName, "Puzzle.Puzzles.Sequencer")) return;
        const Engine::FieldInfo* field = type->FindField("actionDuration");
        if (!field) return;
        double value = 0;
        std::string at = path + "/actionDuration";
        // Authored beside "type" or inside "fields".
        const Json* authored = nullptr;
        if (const auto it = component.find("actionDuration"); it != component.end()) {
            authored = &*it;
        } else if (const auto fields = component.find("fields");
                   fields != component.end() && fields->is_object()) {
            if (const auto inner = fields->find("actionDuration"); inner != fields->end()) {
                authored = &*inner;
                at = path + "/fields/actionDuration";
            }
        }
        if (authored) {
            if (!authored->is_number()) return;  // the template check reports the kind
            value = authored->get<double>();
        } else if (const auto sample = type->Sample(); sample && field->describe) {
            value = std::atof(field->describe(sample.get()).c_str());
            at = path + "/type";
        }
        if (value > 0) return;
        out.notes.push_back({at,
                             "actionDuration of " + type->Name() +
                                 " is not above zero; set the seconds each step lasts",
                             false, true});
    }

    // Whether typeName is, or derives from, the named type.
    static bool IsKindOf(const std::string& typeName, std::string_view kind) {
        const auto& registry = Engine::TypeRegistry::Instance();
        for (const Engine::TypeInfo* at = registry.Find(typeName); at; at = at->Base()) {
            if (at->Name() == kind) return true;
        }
        return false;
    }

    void Component(const Json& component, int object, const std::string& path, bool nested) {
        if (!component.is_object()) return;
        const auto type = component.find("type");
        if (type == component.end() || !type->is_string()) return;
        const std::string typeName = type->get<std::string>();
        if (typeName == "Puzzle.Core.Scene" && !sceneFound) {
            out.sceneObject = object;
            sceneFound = true;
        }
        // Names a nested template gives may be overridden too; both count.
        NameFields(typeName, component, path);
        if (const auto inner = component.find("fields");
            inner != component.end() && inner->is_object())
            NameFields(typeName, *inner, path + "/fields");
        if (!nested) {
            Orientation(typeName, object, path);
            Durations(component, typeName, path);
        }
        // Fields inside a nested template may be overridden where it is used: not checked
        // there, but in the overrides of the including file.
        if (nested || !RunsGroups(typeName)) return;
        GroupFields(component, path);
        if (const auto inner = component.find("fields");
            inner != component.end() && inner->is_object())
            GroupFields(*inner, path + "/fields");
        Readers(typeName, component, path);
    }

    // What the readers of the kind and its bases find.
    void Readers(const std::string& typeName, const Json& component, const std::string& path) {
        std::vector<std::string> kinds{typeName};
        for (const Engine::TypeInfo* at = Engine::TypeRegistry::Instance().Find(typeName); at;
             at = at->Base())
            kinds.push_back(at->Name());
        const JsonComponent view(component, path);
        LintFacts facts;
        for (const auto& [kind, reader] : LintReaders()) {
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) reader(view, facts);
        }
        for (auto& [where, group] : facts.groups)
            out.groupFields.push_back({std::move(where), std::move(group)});
        for (auto& [where, message] : facts.faults)
            out.notes.push_back({std::move(where), std::move(message), false, true});
    }

    // The variables one object of a component's fields writes, and the puzzlers it is or
    // names.
    void NameFields(const std::string& typeName, const Json& fields, const std::string& path) {
        const auto& registry = Engine::TypeRegistry::Instance();
        const Engine::TypeInfo* element = registry.Of<Element>();
        const Engine::TypeInfo* puzzler = registry.Of<Puzzler>();
        const LintFields* rules = nullptr;
        bool isElement = false, isPuzzler = false;
        for (const Engine::TypeInfo* at = registry.Find(typeName); at; at = at->Base()) {
            if (!rules) {
                rules = DeclaredLintFields(at->Name());
            }
            isElement = isElement || at == element;
            isPuzzler = isPuzzler || at == puzzler;
        }
        auto text = [&](const std::string& field) -> std::string {
            const auto it = fields.find(field);
            return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        if (isPuzzler) {
            if (std::string name = text("puzzlerName"); !name.empty())
                out.puzzlerNames.push_back(std::move(name));
        }
        if (rules) {
            for (const std::string& field : rules->variables) {
                if (std::string name = text(field); !name.empty())
                    out.variableFields.push_back({path + "/" + field, std::move(name), false});
            }
            for (const std::string& field : rules->puzzlers) {
                if (std::string name = text(field); !name.empty())
                    out.puzzlerFields.push_back({path + "/" + field, std::move(name)});
            }
        } else if (isElement || isPuzzler) {
            const std::string field = isPuzzler ? "puzzlerName" : "elementName";
            if (std::string name = text(field); !name.empty())
                out.variableFields.push_back({path + "/" + field, std::move(name), true});
        }
    }

    // Elements and puzzlers run their group-name fields; other kinds' fields are no groups.
    static bool RunsGroups(const std::string& typeName) {
        const auto& registry = Engine::TypeRegistry::Instance();
        const Engine::TypeInfo* element = registry.Of<Element>();
        const Engine::TypeInfo* puzzler = registry.Of<Puzzler>();
        const Engine::TypeInfo* type = registry.Find(typeName);
        if (!type || (!element && !puzzler)) return true;
        for (const Engine::TypeInfo* at = type; at; at = at->Base()) {
            if (at == element || at == puzzler) return true;
        }
        return false;
    }

    LintTemplate& out;
    const NestedTemplateLoader& loader;
    bool sceneFound = false;
    std::vector<const Json*> rects;  // each object's "rect", by object index
};

}  // namespace

std::optional<LintTemplate> ReadLintTemplate(std::string_view json, std::string_view label,
                                             const NestedTemplateLoader& loadNested,
                                             std::string* error) {
    std::string why;
    const Json root = Engine::JsonText::Parse(json, &why).value_or(Json());
    if (!root.is_object()) {
        if (error) {
            *error = std::string(label) + ": not a template (" +
                     (why.empty() ? "expected a JSON object" : "not valid JSON: " + why) + ")";
        }
        return std::nullopt;
    }
    LintTemplate level;
    TemplateReader reader(level, loadNested);
    reader.Walk(root, -1, "", 0, false);
    if (level.objects.empty()) {
        if (error) *error = std::string(label) + ": the template holds no object";
        return std::nullopt;
    }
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
    for (std::size_t start = 0; start < edges.size(); ++start) {
        std::vector<int> from(edges.size(), -1);
        std::vector<const Edge*> via(edges.size(), nullptr);
        std::vector<std::size_t> queue{start};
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

}  // namespace

std::vector<LintIssue> LintScript(const Data::SceneData& script, const LintTemplate* level) {
    std::vector<LintIssue> issues;
    auto add = [&](std::string where, std::string message) {
        issues.push_back({std::move(where), std::move(message), false});
    };
    auto anyGroupMatches = [&](std::string_view name) {
        for (const Data::ExecGroup& group : script.execs) {
            if (NamesCanMatch(name, group.name)) return true;
        }
        return false;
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
    auto isWritten = [&](std::string_view key) {
        for (std::string_view name : written) {
            if (NamesCanMatch(key, name)) return true;
        }
        for (const LintTemplate::VariableField& field : level->variableFields) {
            if (field.prefix ? key.starts_with(field.name) || HasPlaceholder(field.name)
                             : NamesCanMatch(key, field.name))
                return true;
        }
        return false;
    };
    std::unordered_set<std::string> reported;
    auto read = [&](std::string_view key, const std::string& where) {
        if (!variablesKnown || isWritten(key) || !reported.emplace(key).second) return;
        issues.push_back({where,
                          "reads variable " + Quote(key) +
                              ", which neither the script nor an element or puzzler writes",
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
            readPlaceholders(condition.args, at);
        }
    }

    std::unordered_map<std::string, std::size_t> firstExec;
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
                bool defined = false;
                for (const Data::ConditionGroup& cg : script.conditions) {
                    if (NamesCanMatch(executor.condition, cg.name)) {
                        defined = true;
                        break;
                    }
                }
                if (!defined) {
                    add(atExecutor, "condition group " + Quote(executor.condition) +
                                        " is not defined; the executor never runs");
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
                readPlaceholders(command.args, at);
                const std::size_t checked = std::min(command.args.size(), entry->args.count);
                for (std::size_t p = 0; p < checked; ++p) {
                    const ArgSpec& spec = entry->args.specs[p];
                    const std::string& arg = command.args[p];
                    switch (spec.type) {
                        case ArgType::Group:
                            if (!anyGroupMatches(arg)) {
                                add(at, std::string(entry->name) + " runs group " + Quote(arg) +
                                            ", which no group name can match");
                            }
                            break;
                        case ArgType::Node:
                            if (level && level->complete && !level->HasNode(arg)) {
                                add(at, std::string(entry->name) + " " + std::string(spec.name) +
                                            " " + Quote(arg) + " names no object of the template");
                            }
                            break;
                        case ArgType::Seconds:
                        case ArgType::Integer:
                            if (!HasPlaceholder(arg) &&
                                !(spec.type == ArgType::Seconds ? ParseFloat(arg).has_value()
                                                                : ParseInt(arg).has_value())) {
                                add(at, std::string(entry->name) + " " + std::string(spec.name) +
                                            " " + Quote(arg) + " is not a number");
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

    if (level) {
        for (const LintTemplate::GroupField& field : level->groupFields) {
            if (!anyGroupMatches(field.group)) {
                issues.push_back({field.jsonPath,
                                  "group " + Quote(field.group) + " is not defined in the script",
                                  false, true});
            }
        }
        for (const LintTemplate::GroupField& field : level->puzzlerFields) {
            bool found = false;
            for (const std::string& name : level->puzzlerNames)
                found = found || NamesCanMatch(field.group, name);
            if (!found && level->complete) {
                issues.push_back({field.jsonPath,
                                  "puzzler " + Quote(field.group) + " is not in the template", true,
                                  true});
            }
        }
        for (const LintIssue& note : level->notes)
            issues.push_back(note);
    }
    return issues;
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
