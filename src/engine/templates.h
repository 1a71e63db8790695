// Templates: authored trees of scene objects in JSON, loaded through Resources, cached by
// path, and instantiated under a parent. The format is documented in docs/templates.md.
//
// Load errors (unknown type or field, wrong kind, a reference to nothing, a nested template
// that does not load) name the file, the line and column, and the JSON path, e.g.
//   Prefab/Level/Level_1.json:12:30: /children/2/components/0/clickAction: expected a string
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class Component;
class Resources;
class SceneObject;
class World;

// The detached build a template is checked with, as a tool that reads templates the way
// the game builds them sees it (the lint): every object in depth-first order, its
// components, and where in the template's own file each field value was written. Values
// written inside a nested template have no place in this file; those its overrides set do.
struct TemplateBuild {
    struct Field {
        std::string name;
        std::string jsonPath;  // "/children/2/components/0/clickAction"
        std::string value;     // as written, in JSON text ("\"Door\"" for a reference)
    };
    struct Component {
        const Engine::Component* component = nullptr;
        std::string jsonPath;       // of the component in this file; empty when a nested one
        std::vector<Field> fields;  // written in this file, in the order they were set
    };
    struct Object {
        const SceneObject* object = nullptr;
        int parent = -1;
        std::vector<int> children;
        std::string jsonPath;  // of the node that made it; a nested one's is its includer's
        bool nested = false;   // made by a nested template
        std::vector<Component> components;
    };
    struct Unloaded {
        std::string jsonPath;  // of the "template" key
        std::string templatePath;
    };
    std::vector<Object> objects;     // [0] is the root
    std::vector<Unloaded> unloaded;  // nested templates that did not load
};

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
        // Called with the detached build before it goes, whether or not there were
        // findings; not called when the text is not JSON or no root object was built.
        std::function<void(const TemplateBuild&)> inspect;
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

    struct Builder;  // parsing and building, in templates.cpp

private:
    static constexpr std::size_t kMaxNesting = 64;  // templates inside templates
    World& world;
    std::unordered_map<std::string, std::unique_ptr<Template>> cache;
    std::vector<std::string> loading;  // the nesting being loaded, to refuse cycles
};

}  // namespace Engine
