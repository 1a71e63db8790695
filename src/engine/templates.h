// Templates: authored trees of scene objects in JSON, loaded through Resources, cached by
// path, and instantiated under a parent. The format is documented in docs/templates.md.
//
// Load errors (unknown type or field, wrong kind, a reference to nothing, a nested template
// that does not load) name the file, the line and column, and the JSON path, e.g.
//   Prefab/Level/Level_1.json:12:30: /children/2/components/0/clickAction: expected a string
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class Resources;
class SceneObject;
class World;

// A parsed and checked template, ready to instantiate many times.
class Template {
public:
    ~Template();
    const std::string& Path() const;

private:
    friend class Templates;
    struct Node;
    Template();
    std::string path;
    std::string file;  // names it in messages: the resource path with ".json", or the label
    std::unique_ptr<Node> root;
};

struct TemplateResult {
    SceneObject* object = nullptr;  // the instantiated root, or null
    std::string error;              // "file: /json/path: what was wrong" when object is null
};

class Templates {
public:
    explicit Templates(World& world);
    ~Templates();

    // Loads (and caches) the template at a resource path; null with error set on failure.
    const Template* Load(std::string_view path, std::string* error);
    struct ParseOptions {
        // Every finding, each "file:line:column: /json/path: message", when not null.
        std::vector<std::string>* findings = nullptr;
        // A sprite, font, sound or data asset that is not there is a finding (the lint);
        // the game only logs it and leaves the field empty.
        bool missingAssetsAreErrors = false;
    };
    // Parses JSON text as a template; label stands for the file in messages. Not cached.
    // error is the first finding (with how many more there are).
    std::unique_ptr<Template> Parse(std::string_view json, std::string_view label,
                                    std::string* error, const ParseOptions& options);
    std::unique_ptr<Template> Parse(std::string_view json, std::string_view label,
                                    std::string* error) {
        return Parse(json, label, error, ParseOptions{});
    }
    // Builds the objects under parent, sets fields, resolves references, then runs Awake
    // for components of active objects.
    TemplateResult Instantiate(const Template& t, SceneObject& parent);

    void ClearCache();

private:
    struct Builder;
    static constexpr std::size_t kMaxNesting = 64;  // templates inside templates
    World& world;
    std::unordered_map<std::string, std::unique_ptr<Template>> cache;
    std::vector<std::string> loading;  // the nesting being loaded, to refuse cycles
};

}  // namespace Engine
