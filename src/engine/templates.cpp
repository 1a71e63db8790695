// Templates. Sections: the parsed form (Node and its parts) · parsing, which checks the
// structure and then builds the template once into a detached scratch tree, so that every
// field value, nested override and reference is checked at load · instantiation.
#include "engine/templates.h"

#include <cassert>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/json_parse.h"
#include "engine/json_positions.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/suggest.h"
#include "engine/world.h"

namespace Engine {

using nlohmann::json;

namespace {

// Each member is set only if its key was written, so applying a spec to a nested instance leaves
// the other layout values of the inner template alone.
struct RectSpec {
    std::optional<Vec2> anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    std::optional<Vec2> offsetMin, offsetMax, size;
    std::optional<float> z, rotation;
    std::optional<Vec3> scale;
    // Set once a rect object passes its key check, even an empty one. While it is false ApplyRect
    // returns at once.
    bool any = false;
};

// A field's value is kept as JSON and decoded anew for every object built. The path is stored with
// it because building happens after the document has been walked, and errors must still name the
// place in the text.
struct FieldValue {
    const FieldInfo* field = nullptr;
    json value;
    std::string jsonPath;
};

// The type is set and can be created once ParseComponent succeeds. An absent enabled leaves the
// component's own default in force.
struct ComponentSpec {
    const TypeInfo* type = nullptr;
    std::string jsonPath;
    std::optional<bool> enabled;
    std::vector<FieldValue> fields;
};

// An override may change just the activity or the rectangle; type is then null and fields is
// empty. ParseOverride refuses fields that come without a component type.
struct Override {
    std::string object;  // relative to the nested template's root
    std::string jsonPath;
    std::optional<bool> active;
    RectSpec rect;
    const TypeInfo* type = nullptr;
    std::vector<FieldValue> fields;
};

// Climbs the chain of base types, so an override that names a base type also finds a component of
// a derived type.
bool IsKind(const Component& component, const TypeInfo* kind) {
    for (const TypeInfo* at = component.Type(); at; at = at->Base()) {
        if (at == kind) return true;
    }
    return false;
}

// Keys of an object that are not in the allowed list make an error naming the first.
bool OnlyKeys(const json& v, std::initializer_list<std::string_view> allowed, LoadContext& ctx,
              std::string_view what) {
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool known = false;
        for (std::string_view key : allowed)
            known = known || key == it.key();
        if (!known) {
            std::vector<std::string_view> names(allowed);
            // The bad key goes on the path while the error is made, so that the finding points at
            // the key and not at the object around it.
            ctx.Push(it.key());
            ctx.Fail("unknown key \"" + Echo(it.key()) + "\" in " + std::string(what) +
                     DidYouMean(it.key(), names));
            ctx.Pop();
            if (!ctx.Collecting()) return false;  // else the key is left out
        }
    }
    return true;
}

}  // namespace

// The parsed form of one object. It holds no live objects, so one tree serves many instantiations.
// The name is optional for the sake of nested instances: without one, the name given by the inner
// template stays.
struct Template::Node {
    std::optional<std::string> name;
    std::optional<bool> active;
    RectSpec rect;
    std::vector<ComponentSpec> components;
    std::vector<std::unique_ptr<Node>> children;
    std::string templatePath;  // a nested instance of another template, or empty
    std::string jsonPath;
    std::vector<Override> overrides;
};

// Parsing and building, with access to the world's and the objects' insides.
struct Templates::Builder {
    // Deeper object trees are refused rather than built recursively into a stack overflow.
    static constexpr int kMaxObjectDepth = 256;

    Templates& owner;
    // The count runs on through nested templates, because BuildNested uses the same builder. The
    // limit therefore covers the whole resulting tree and not each file by itself.
    int depth = 0;  // objects being built, outermost first

    // Where the objects and components of the template's own file came from, while a
    // TemplateBuild is asked for; fileDepth counts the nested templates being built.
    struct Origin {
        std::string jsonPath;
        bool nested = false;
    };
    struct Record {
        std::unordered_map<const SceneObject*, Origin> objects;
        std::unordered_map<const Component*, TemplateBuild::Component> components;
        std::vector<TemplateBuild::Unloaded> unloaded;
    };
    // Null for ordinary instantiation, in which case none of the bookkeeping is done.
    Record* record = nullptr;
    int fileDepth = 0;
    // False inside nested templates, whose paths belong to another file and would mislead in a
    // report about this one.
    bool Recording() const { return record && fileDepth == 0; }
    void RecordFields(const std::vector<FieldValue>& fields, const Component& component) {
        if (!Recording()) return;
        // The entry is created on first use. A component inside a nested template gets one when an
        // override sets its fields; its jsonPath then stays empty, as the component itself was not
        // written in this file.
        auto& entry = record->components[&component];
        entry.component = &component;
        for (const FieldValue& fv : fields)
            entry.fields.push_back({fv.field->name, fv.jsonPath, fv.value.dump()});
    }

    // ---- parsing ----

    bool ParseVec2(const json& v, const char* key, std::optional<Vec2>& out, LoadContext& ctx) {
        auto it = v.find(key);
        // A missing key counts as success and leaves the value unset. The same convention holds
        // for the other optional keys, so false means that something was present and bad.
        if (it == v.end()) return true;
        ctx.Push(key);
        Vec2 value;
        const bool ok = Codec::ReadVec2(*it, value, ctx);
        ctx.Pop();
        // Stored after a good read only, so a failed one does not leave a half-read vector behind
        // as if it had been authored.
        if (ok) out = value;
        return ok;
    }

    bool ParseRect(const json& v, RectSpec& rect, LoadContext& ctx) {
        if (!v.is_object()) return ctx.Fail("expected an object of rectangle fields");
        if (!OnlyKeys(v,
                      {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta",
                       "offsetMin", "offsetMax", "size", "z", "rotation", "scale"},
                      ctx, "a rect")) {
            return false;
        }
        rect.any = true;
        if (!ParseVec2(v, "anchorMin", rect.anchorMin, ctx) ||
            !ParseVec2(v, "anchorMax", rect.anchorMax, ctx) ||
            !ParseVec2(v, "pivot", rect.pivot, ctx) ||
            !ParseVec2(v, "anchoredPosition", rect.anchoredPosition, ctx) ||
            !ParseVec2(v, "sizeDelta", rect.sizeDelta, ctx) ||
            !ParseVec2(v, "offsetMin", rect.offsetMin, ctx) ||
            !ParseVec2(v, "offsetMax", rect.offsetMax, ctx) ||
            !ParseVec2(v, "size", rect.size, ctx)) {
            return false;
        }
        for (const char* key : {"z", "rotation"}) {
            auto it = v.find(key);
            if (it == v.end()) continue;
            ctx.Push(key);
            float value = 0;
            const bool ok = Codec::ReadFloat(*it, value, ctx);
            ctx.Pop();
            if (!ok) return false;
            (std::string_view(key) == "z" ? rect.z : rect.rotation) = value;
        }
        if (auto it = v.find("scale"); it != v.end()) {
            ctx.Push("scale");
            Vec3 value{1, 1, 1};
            bool ok;
            // Three forms are accepted: 2 becomes (2, 2, 1), [2, 3] becomes (2, 3, 1), and
            // anything else is read as three numbers. The short forms leave z unscaled.
            if (it->is_number()) {  // a uniform scale
                float s = 1;
                ok = Codec::ReadFloat(*it, s, ctx);
                value = {s, s, 1};
            } else if (it->is_array() && it->size() == 2) {
                Vec2 s;
                ok = Codec::ReadVec2(*it, s, ctx);
                value = {s.x, s.y, 1};
            } else {
                ok = Codec::ReadVec3(*it, value, ctx);
            }
            ctx.Pop();
            if (!ok) return false;
            rect.scale = value;
        }
        return true;
    }

    // Matches keys to the type's fields but does not decode the values; that waits for LoadFields,
    // when a component exists to receive them. Keys in skip belong to the surrounding object and
    // are passed over.
    bool ParseFields(const json& v, const TypeInfo& type,
                     std::initializer_list<std::string_view> skip, std::vector<FieldValue>& out,
                     LoadContext& ctx) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool skipped = false;
            for (std::string_view key : skip)
                skipped = skipped || key == it.key();
            if (skipped) continue;
            ctx.Push(it.key());
            const FieldInfo* field = type.FindField(it.key());
            if (!field) {
                ctx.Fail("unknown field \"" + Echo(it.key()) + "\" of " + type.Name() +
                         DidYouMean(it.key(), FieldNames(type)));
                ctx.Pop();
                if (ctx.Collecting()) continue;
                return false;
            }
            // The value is copied, since the parsed document is gone when Parse returns while the
            // template may stay in the cache.
            out.push_back({field, it.value(), ctx.Path()});
            ctx.Pop();
        }
        return true;
    }

    // Gives null after reporting the error. Abstract types pass, because an override may name a
    // base type that IsKind matches against derived components; ParseComponent refuses them for
    // its own use.
    const TypeInfo* ParseComponentType(const json& v, LoadContext& ctx) {
        std::string typeName;
        if (!Codec::ReadString(v, typeName, ctx)) return nullptr;
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        if (!type) {
            ctx.Fail("unknown type \"" + Echo(typeName) + "\"" + DidYouMean(typeName, TypeNames()));
            return nullptr;
        }
        if (type->IsRecord()) {
            ctx.Fail("\"" + Echo(typeName) + "\" is a record, not a component type");
            return nullptr;
        }
        return type;
    }

    bool ParseComponent(const json& v, ComponentSpec& spec, LoadContext& ctx) {
        spec.jsonPath = ctx.Path();
        if (!v.is_object()) return ctx.Fail("expected a component object with a \"type\"");
        auto typeIt = v.find("type");
        if (typeIt == v.end()) return ctx.Fail("a component needs a \"type\"");
        ctx.Push("type");
        spec.type = ParseComponentType(*typeIt, ctx);
        // Makes a throwaway instance just to learn whether the type can be created, so the mistake
        // is reported at the "type" key during parsing.
        if (spec.type && !spec.type->Create()) {
            ctx.Fail("\"" + spec.type->Name() + "\" is abstract and cannot be created");
            spec.type = nullptr;
        }
        ctx.Pop();
        if (!spec.type) return false;
        if (auto it = v.find("enabled"); it != v.end()) {
            ctx.Push("enabled");
            bool enabled = true;
            const bool ok = Codec::ReadBool(*it, enabled, ctx);
            ctx.Pop();
            if (!ok) return false;
            spec.enabled = enabled;
        }
        // Direct keys are read first and the "fields" object is appended after them. LoadFields
        // keeps that order, so a field written in both places is loaded from "fields" last.
        if (!ParseFields(v, *spec.type, {"type", "enabled", "fields"}, spec.fields, ctx))
            return false;
        // Fields whose names the component object itself uses ("type", "enabled") are
        // written inside "fields", as in overrides.
        return ParseKey(v, "fields", ctx, [&](const json& fields) {
            if (!fields.is_object()) return ctx.Fail("expected an object of fields");
            return ParseFields(fields, *spec.type, {}, spec.fields, ctx);
        });
    }

    // Parses v[key], if present, with the key on the JSON path.
    template <class Parse>
    static bool ParseKey(const json& v, const char* key, LoadContext& ctx, Parse parse) {
        auto it = v.find(key);
        if (it == v.end()) return true;
        ctx.Push(key);
        // The result is held so that the key comes off the path on failure too; a leftover key
        // would give later findings a wrong path.
        const bool ok = parse(*it);
        ctx.Pop();
        return ok;
    }

    // The "active" and "rect" keys that objects and overrides share.
    bool ParseActiveAndRect(const json& v, std::optional<bool>& active, RectSpec& rect,
                            LoadContext& ctx) {
        const bool activeOk = ParseKey(v, "active", ctx, [&](const json& item) {
            bool on = true;
            if (!Codec::ReadBool(item, on, ctx)) return false;
            active = on;
            return true;
        });
        // While findings are collected the rectangle is still read after a bad "active", so that
        // one pass reports both. The caller still gets false.
        if (!activeOk && !ctx.Collecting()) return false;
        const bool rectOk =
            ParseKey(v, "rect", ctx, [&](const json& item) { return ParseRect(item, rect, ctx); });
        return activeOk && rectOk;
    }

    bool ParseOverride(const json& v, Override& ov, LoadContext& ctx) {
        ov.jsonPath = ctx.Path();
        if (!v.is_object()) return ctx.Fail("expected an override object");
        if (!OnlyKeys(v, {"object", "active", "rect", "component", "fields"}, ctx, "an override")) {
            return false;
        }
        const bool ok =
            ParseKey(v, "object", ctx,
                     [&](const json& item) { return Codec::ReadString(item, ov.object, ctx); }) &&
            ParseActiveAndRect(v, ov.active, ov.rect, ctx);
        if (!ok) return false;
        auto component = v.find("component");
        auto fields = v.find("fields");
        // Without a type there is nothing to look the field names up in.
        if (fields != v.end() && component == v.end()) {
            ctx.Push("fields");
            ctx.Fail("fields need a \"component\" naming the type they belong to");
            ctx.Pop();
            return false;
        }
        // The type has to be read before the fields, as ParseFields below dereferences it.
        if (component != v.end()) {
            ctx.Push("component");
            ov.type = ParseComponentType(*component, ctx);
            ctx.Pop();
            if (!ov.type) return false;
        }
        if (fields != v.end()) {
            ctx.Push("fields");
            bool ok = fields->is_object() || ctx.Fail("expected an object of field values");
            ok = ok && ParseFields(*fields, *ov.type, {}, ov.fields, ctx);
            ctx.Pop();
            if (!ok) return false;
        }
        return true;
    }

    // Parses each element in place at the end of out. A missing key leaves out empty and succeeds.
    // While findings are collected the result is true even after errors, so the caller goes on to
    // its next key.
    template <class Item, class Parse>
    bool ParseArray(const json& v, const char* key, std::vector<Item>& out, LoadContext& ctx,
                    Parse parse) {
        auto it = v.find(key);
        if (it == v.end()) return true;
        ctx.Push(key);
        std::size_t size = 0;
        bool ok = Codec::ArraySize(*it, size, ctx);
        for (std::size_t i = 0; ok && i < size; ++i) {
            ctx.Push(i);
            out.emplace_back();
            ok = parse((*it)[i], out.back(), ctx);
            ctx.Pop();
            if (!ok && ctx.Collecting()) {  // leave the bad item out and look at the rest
                // A half-parsed item must not reach the build. With a good, a bad and a good
                // element, out ends up with two entries; the paths stored in them still carry the
                // original indexes 0 and 2.
                out.pop_back();
                ok = true;
            }
        }
        ctx.Pop();
        return ok || ctx.Collecting();
    }

    // Parses one object and, through the children array, its whole subtree. Nested templates are
    // loaded on the way, so a bad or circular one is reported here at the key that names it,
    // before anything is built.
    bool ParseNode(const json& v, Template::Node& node, LoadContext& ctx) {
        node.jsonPath = ctx.Path();
        if (!v.is_object()) return ctx.Fail("expected an object");
        if (!OnlyKeys(v,
                      {"name", "active", "rect", "components", "children", "template", "overrides"},
                      ctx, "an object")) {
            return false;
        }
        // The name and the placement are read before either result is tested, so that a bad name
        // does not hide a bad rectangle.
        const bool named = ParseKey(v, "name", ctx, [&](const json& item) {
            std::string name;
            if (!Codec::ReadString(item, name, ctx)) return false;
            node.name = std::move(name);
            return true;
        });
        const bool placed = ParseActiveAndRect(v, node.active, node.rect, ctx);
        if (!(named && placed) && !ctx.Collecting()) return false;
        if (auto it = v.find("template"); it != v.end()) {
            ctx.Push("template");
            bool ok = Codec::ReadString(*it, node.templatePath, ctx);
            if (ok && node.templatePath.empty()) ok = ctx.Fail("expected a template path");
            if (ok) {
                std::string inner;
                // Leads back into Parse for a template not yet cached, with its own context. The
                // message in inner is folded into this file's finding.
                if (!owner.Load(node.templatePath, &inner)) {
                    ok = ctx.Fail("template \"" + Echo(node.templatePath) + "\" does not load (" +
                                  inner + ")");
                    if (record) record->unloaded.push_back({ctx.Path(), node.templatePath});
                }
            }
            ctx.Pop();
            if (!ok) {
                if (!ctx.Collecting()) return false;
                // With the path empty BuildObject makes a plain object, so the components and
                // children written here can still be checked.
                node.templatePath.clear();  // look at the rest as a plain object
            }
        } else if (v.contains("overrides")) {
            ctx.Push("overrides");
            ctx.Fail("overrides apply to a nested \"template\" only");
            ctx.Pop();
            if (!ctx.Collecting()) return false;
        }
        if (!ParseArray(v, "components", node.components, ctx,
                        [this](const json& c, ComponentSpec& spec, LoadContext& cx) {
                            return ParseComponent(c, spec, cx);
                        })) {
            return false;
        }
        // If the template path was cleared above, the overrides are still parsed for their
        // findings; BuildNested, which applies them, is then not reached.
        if (!ParseArray(v, "overrides", node.overrides, ctx,
                        [this](const json& o, Override& ov, LoadContext& cx) {
                            return ParseOverride(o, ov, cx);
                        })) {
            return false;
        }
        return ParseArray(
            v, "children", node.children, ctx,
            [this](const json& c, std::unique_ptr<Template::Node>& child, LoadContext& cx) {
                // The slot holds an empty pointer until now. Nodes are held by pointer because
                // Node is still incomplete where it declares its own children.
                child = std::make_unique<Template::Node>();
                return ParseNode(c, *child, cx);
            });
    }

    // ---- building ----

    static void ApplyRect(const RectSpec& spec, RectTransform& rect) {
        // Writes the plain values straight into the fields and invalidates once, instead of once
        // for each setter. The object's parent link must be set beforehand, because SetSize reads
        // the parent's size.
        if (!spec.any) return;
        if (spec.anchorMin) rect.anchorMin = *spec.anchorMin;
        if (spec.anchorMax) rect.anchorMax = *spec.anchorMax;
        if (spec.pivot) rect.pivot = *spec.pivot;
        if (spec.sizeDelta) rect.sizeDelta = *spec.sizeDelta;
        if (spec.anchoredPosition) rect.anchoredPosition = *spec.anchoredPosition;
        if (spec.z) rect.z = *spec.z;
        if (spec.rotation) rect.rotation = *spec.rotation;
        if (spec.scale) rect.scale = *spec.scale;
        // The fields were changed without the setters. If the rectangle were already dirty,
        // Invalidate would return before reaching the children.
        rect.dirty = false;  // force the cascade below
        rect.Invalidate();
        // These depend on what is set above, so they come after it.
        if (spec.offsetMin) rect.SetOffsetMin(*spec.offsetMin);
        // Each offset setter leaves the opposite corner alone, so the two can be given together.
        // From position 0, size 100 and pivot 0.5, offsetMin 10 gives position 30 and sizeDelta
        // 40; offsetMax -10 then gives position 0 and sizeDelta -20. Anchored across a parent 800
        // wide, that is a width of 780.
        if (spec.offsetMax) rect.SetOffsetMax(*spec.offsetMax);
        if (spec.size) rect.SetSize(*spec.size);
    }

    // Decodes the stored values into a live component. Each value's own path is restored first, so
    // errors point at the line that was written. The first failure ends the loop unless findings
    // are being collected.
    static bool LoadFields(const std::vector<FieldValue>& fields, Component& component,
                           LoadContext& ctx) {
        for (const FieldValue& fv : fields) {
            ctx.SetPath(fv.jsonPath);
            if (!fv.field->load(static_cast<void*>(&component), fv.value, ctx) &&
                !ctx.Collecting()) {
                return false;
            }
        }
        return true;
    }

    // Builds a node (and its subtree) whose parent is parent; the caller attaches it.
    std::unique_ptr<SceneObject> Build(const Template::Node& node, SceneObject& parent,
                                       LoadContext& ctx) {
        // Checked before the count goes up, so 256 levels are built and the next one is refused.
        if (depth >= kMaxObjectDepth) {
            ctx.SetPath(node.jsonPath);
            ctx.Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        ++depth;
        std::unique_ptr<SceneObject> object = BuildObject(node, parent, ctx);
        // BuildObject's null results pass through here as well, so a failed branch does not use up
        // depth for its siblings when the build goes on.
        --depth;
        return object;
    }

    // Makes the object, then its layout, its components and last its children. The layout comes
    // before the children because their sizes may be computed from this rectangle. The result is
    // linked upwards to parent but is not yet in the parent's child list.
    std::unique_ptr<SceneObject> BuildObject(const Template::Node& node, SceneObject& parent,
                                             LoadContext& ctx) {
        std::unique_ptr<SceneObject> object;
        if (!node.templatePath.empty()) {
            object = BuildNested(node, parent, ctx);
            if (!object) return nullptr;
        } else {
            object = std::make_unique<SceneObject>(owner.world, node.name.value_or("Object"));
            // Needed before ApplyRect, where an authored size is worked out from the parent's
            // rectangle.
            object->parent = &parent;
        }
        // The instance's own name, activity and rectangle are applied after the nested template
        // and its overrides, so they win on the instance's root.
        if (node.name) object->name = *node.name;
        if (node.active) object->activeSelf = *node.active;
        ApplyRect(node.rect, object->rect);
        // By now fileDepth is back to its outer value, so the root of a nested instance is
        // recorded under the node that placed it here.
        if (Recording())
            record->objects[object.get()] = {node.jsonPath, !node.templatePath.empty()};
        // On a nested instance these come after the components the inner template gave its root,
        // and the children below likewise follow the inner template's children.
        for (const ComponentSpec& spec : node.components) {
            std::unique_ptr<Component> created = spec.type->Create();
            if (!created) {
                ctx.SetPath(node.jsonPath);
                ctx.Fail("\"" + spec.type->Name() + "\" cannot be created");
                if (ctx.Collecting()) continue;
                return nullptr;
            }
            // BuildRoot has raised buildDepth, so the component is added without being awakened,
            // and its fields can be filled in first.
            Component& component = object->AddComponent(std::move(created));
            if (spec.enabled) component.SetEnabled(*spec.enabled);
            if (Recording()) record->components[&component].jsonPath = spec.jsonPath;
            RecordFields(spec.fields, component);
            if (!LoadFields(spec.fields, component, ctx)) return nullptr;
        }
        for (const auto& childNode : node.children) {
            // The child is completed with its own subtree before it joins this object.
            std::unique_ptr<SceneObject> child = Build(*childNode, *object, ctx);
            if (!child) {
                if (ctx.Collecting()) continue;
                return nullptr;
            }
            object->AttachChild(std::move(child), -1);
        }
        return object;
    }

    // Builds the inner template, settles its references, and then applies the overrides from the
    // outer file in the order written, so a later override of the same value wins. On failure the
    // inner message is wrapped in an error at the outer "template" key.
    std::unique_ptr<SceneObject> BuildNested(const Template::Node& node, SceneObject& parent,
                                             LoadContext& ctx) {
        std::string innerError;
        // Usually a cache hit, since parsing loaded the same path. After ClearCache the file is
        // read again and may fail this time, hence the check below.
        const Template* inner = owner.Load(node.templatePath, &innerError);
        ctx.SetPath(node.jsonPath);
        ctx.Push("template");
        if (!inner) {
            ctx.Fail("template \"" + Echo(node.templatePath) + "\" does not load (" + innerError +
                     ")");
            return nullptr;
        }
        // The nested template's own references are relative to its own root.
        LoadContext innerCtx(inner->file, ctx.GetResources());
        // Held up just for the inner build. The overrides below are applied with the outer value
        // again, so they are recorded as part of this file.
        ++fileDepth;
        std::unique_ptr<SceneObject> object = Build(*inner->root, parent, innerCtx);
        --fileDepth;
        // The inner references are resolved before the overrides run, so they are looked up in the
        // template as its own file describes it.
        if (!object || !innerCtx.ResolveReferences(*object)) {
            ctx.Fail("template \"" + Echo(node.templatePath) + "\" does not build (" +
                     innerCtx.Error() + ")");
            return nullptr;
        }
        // Takes off the "template" key pushed above; each override then sets a path of its own.
        ctx.Pop();
        for (const Override& ov : node.overrides) {
            ctx.SetPath(ov.jsonPath);
            // The lookup starts at the nested root, so an override does not reach objects of the
            // outer template.
            SceneObject* target = FindByTemplatePath(*object, ov.object);
            if (!target) {
                ctx.Push("object");
                ctx.Fail("no object at \"" + Echo(ov.object) + "\" in template \"" +
                         Echo(node.templatePath) + "\"");
                // Collecting skips just this override, so that the remaining ones are still
                // checked against the template.
                if (ctx.Collecting()) continue;
                return nullptr;
            }
            if (ov.active) target->activeSelf = *ov.active;
            ApplyRect(ov.rect, target->rect);
            // Without a component type the override ends with the activity and the rectangle.
            if (!ov.type) continue;
            Component* component = nullptr;
            // The first match in the order the components were added is taken, so a second
            // component of the same kind on one object is not reachable by type.
            for (const auto& c : target->components) {
                if (IsKind(*c, ov.type)) {
                    component = c.get();
                    break;
                }
            }
            if (!component) {
                ctx.Push("component");
                ctx.Fail("object \"" + Echo(ov.object.empty() ? target->name : ov.object) +
                         "\" has no " + ov.type->Name());
                if (ctx.Collecting()) continue;
                return nullptr;
            }
            // Override values are written in the outer file: their references are
            // relative to its root, resolved with the outer template's.
            RecordFields(ov.fields, *component);
            if (!LoadFields(ov.fields, *component, ctx)) return nullptr;
        }
        return object;
    }

    // Builds a whole template under parent without attaching it; null with ctx's error.
    std::unique_ptr<SceneObject> BuildRoot(const Template& t, SceneObject& parent,
                                           LoadContext& ctx) {
        // Marks the world as building, which keeps AddComponent from waking components. Nested
        // templates go through Build and not through here, so the count rises once per template
        // built by Parse or Instantiate.
        ++owner.world.buildDepth;
        std::unique_ptr<SceneObject> object = Build(*t.root, parent, ctx);
        // A check goes on past a dangling reference: its build is still walked.
        if (object && !ctx.ResolveReferences(*object) && !ctx.Collecting()) object.reset();
        // Lowered after the references are resolved and after a failed tree has been dropped, so
        // both happen while the world still counts as building.
        --owner.world.buildDepth;
        return object;
    }
};

Template::Template() = default;
Template::~Template() = default;
const std::string& Template::Path() const {
    return path;
}

Templates::Templates(World& world) : world(world) {}
Templates::~Templates() = default;

// Frees the templates, so pointers obtained from Load must not be used after this call. Nodes
// refer to nested templates by path, which lets them be loaded again.
void Templates::ClearCache() {
    cache.clear();
}

// Returns a template owned by the cache, or null with the reason in error. Failures are not
// cached, so a later call tries again. The pointer stays good as other templates are added, since
// the cache holds each one in its own allocation.
const Template* Templates::Load(std::string_view path, std::string* error) {
    std::string scratch;
    std::string& err = error ? *error : scratch;
    const std::string key(path);
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    const std::string file = key + ".json";
    // The loading list holds the chain of templates now being parsed. If a includes b and b
    // includes a, the second request for a finds it here, where otherwise the recursion would not
    // end.
    for (const std::string& open : loading) {
        if (open == key) {
            err = file + ": the template includes itself";
            return nullptr;
        }
    }
    if (loading.size() >= kMaxNesting) {
        err = file + ": templates nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return nullptr;
    }
    std::string text;
    // Data already held by the resources under this name takes precedence over a file on disk.
    if (const DataAsset* added = world.resources.CachedData(file)) {
        text = std::string(added->Text());
    } else if (std::optional<std::filesystem::path> found =
                   world.resources.Resolve(key, {".json"})) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(*found, ec);
        // Checked before reading, so that an oversized file is not pulled into memory. If the size
        // cannot be obtained the check is passed over and the read goes ahead.
        if (!ec && size > Limits::kTemplateBytes) {
            err = file + ": " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(Limits::kTemplateBytes) + " a template may hold";
            return nullptr;
        }
        std::ifstream in(*found, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            err = file + ": the file cannot be read";
            return nullptr;
        }
    } else {
        err = file + ": no such template";
        return nullptr;
    }
    // Must surround Parse, because ParseNode calls Load for nested templates and relies on this
    // entry to notice a cycle. It is removed before the result is tested, so a failed template
    // does not block later loads.
    loading.push_back(key);
    std::unique_ptr<Template> parsed = Parse(text, file, &err);
    loading.pop_back();
    if (!parsed) return nullptr;
    // Parse set the path to its label, which ends in ".json"; the cache key without the extension
    // replaces it. The file member keeps the label for messages.
    parsed->path = key;
    return cache.emplace(key, std::move(parsed)).first->second.get();
}

namespace {

// Flattens the built tree depth-first into a list in which parents come before their children and
// links are indexes. The root has parent -1.
void Walk(const SceneObject& object, int parent, const Templates::Builder::Record& record,
          TemplateBuild& out) {
    const int index = static_cast<int>(out.objects.size());
    TemplateBuild::Object entry;
    entry.object = &object;
    entry.parent = parent;
    if (const auto it = record.objects.find(&object); it != record.objects.end()) {
        entry.jsonPath = it->second.jsonPath;
        entry.nested = it->second.nested;
    } else {
        // Unrecorded objects come from inside a nested template. They take the path of their
        // parent, already in the list, and so end up with the path of the node that placed the
        // template.
        entry.nested = true;
        entry.jsonPath = parent >= 0 ? out.objects[static_cast<std::size_t>(parent)].jsonPath : "";
    }
    for (const auto& owned : object.Components()) {
        const Component& component = *owned;
        const auto it = record.components.find(&component);
        TemplateBuild::Component c;
        if (it != record.components.end()) c = it->second;
        // Set again for components without a record, whose fresh entry has no pointer yet.
        c.component = &component;
        entry.components.push_back(std::move(c));
    }
    // The entry must be in the list before the recursion, since the children look up its path and
    // add their indexes to it. It is reached by index from then on, because growing the vector can
    // move the entries.
    out.objects.push_back(std::move(entry));
    if (parent >= 0) out.objects[static_cast<std::size_t>(parent)].children.push_back(index);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Walk(object.Child(i), index, record, out);
}

// The result points at live objects and components, so it is usable only while the built tree
// exists.
TemplateBuild Describe(const SceneObject& root, const Templates::Builder::Record& record) {
    TemplateBuild out;
    Walk(root, -1, record, out);
    out.unloaded = record.unloaded;
    return out;
}

}  // namespace

// Works in two passes: the first checks the structure and fills the nodes, the second builds them
// to check values and references. The text becomes a template only if neither pass finds anything;
// otherwise the result is null and the findings tell why.
std::unique_ptr<Template> Templates::Parse(std::string_view text, std::string_view label,
                                           std::string* error, const ParseOptions& options) {
    std::string scratch;
    std::string& err = error ? *error : scratch;
    std::vector<std::string> ownFindings;
    std::vector<std::string>& findings = options.findings ? *options.findings : ownFindings;
    // Counted before parsing, so that a huge one costs no memory.
    if (const std::size_t objects = JsonText::CountObjects(text);
        objects > Limits::kTemplateObjects) {
        err = std::string(label) + ": " + std::to_string(objects) + " objects, more than the " +
              std::to_string(Limits::kTemplateObjects) + " a template may hold";
        findings.push_back(err);
        return nullptr;
    }
    std::string why;
    const std::optional<json> document = JsonText::Parse(text, &why);
    if (!document) {
        err = LocatedParseError(label, why);
        findings.push_back(err);
        return nullptr;
    }
    const JsonPositions positions(text);
    std::unique_ptr<Template> t(new Template());
    t->path = std::string(label);
    t->file = std::string(label);
    t->root = std::make_unique<Template::Node>();
    Builder builder{*this};
    Builder::Record record;
    if (options.inspect) builder.record = &record;
    // Every finding is collected, and the check goes on past each bad part, so that one
    // load names all of them.
    LoadContext ctx(t->file, &world.resources);
    ctx.SetCollecting(true);
    ctx.SetPositions(&positions);
    // The result is not needed: problems are in the context's findings, and the build below runs
    // on whatever could be parsed so that bad values are reported in the same load.
    builder.ParseNode(*document, *t->root, ctx);
    // Build it once, detached and asleep, so that bad values and references are found now.
    SceneObject scratchParent(world, "template check");
    // Everything built below it counts as inactive in the hierarchy, so no component wakes during
    // the check.
    scratchParent.activeSelf = false;
    // A context of its own keeps the references gathered while building apart from the parsing
    // pass; the two lists of findings are joined afterwards.
    LoadContext check(t->file, &world.resources);
    check.SetCollecting(true);
    check.SetPositions(&positions);
    check.SetReportMissing(true);
    check.SetMissingIsError(options.missingAssetsAreErrors);
    std::unique_ptr<SceneObject> built = builder.BuildRoot(*t, scratchParent, check);
    // The description points into the built tree, so the callback has to run before the reset
    // below and must not keep those pointers.
    if (options.inspect && built) options.inspect(Describe(*built, record));
    built.reset();
    // Structural findings go first, so the one quoted in err is a structural one if there is any,
    // unless the caller's list already held entries.
    findings.insert(findings.end(), ctx.Findings().begin(), ctx.Findings().end());
    findings.insert(findings.end(), check.Findings().begin(), check.Findings().end());
    if (findings.empty()) return t;
    err = findings.front();
    // With three findings the message quotes the first and adds "and 2 more".
    if (findings.size() > 1) {
        err += " (and " + std::to_string(findings.size() - 1) + " more; ordtool lint lists all)";
    }
    return nullptr;
}

// Builds a live copy under parent and returns its root, or null with an error. Collecting is not
// switched on here, so the first failure ends the build and the partial tree is freed without
// having joined the parent.
TemplateResult Templates::Instantiate(const Template& t, SceneObject& parent) {
    Builder builder{*this};
    LoadContext ctx(t.file, &world.resources);
    std::unique_ptr<SceneObject> object = builder.BuildRoot(t, parent, ctx);
    if (!object) return {nullptr, ctx.Error()};
    // Taken before ownership moves to the queue or to the parent; it is what the caller gets back.
    SceneObject* root = object.get();
    // While the world is walking, the new tree waits in the queue as the last child to join. It
    // has its parent link already, so its activity can be judged at once.
    if (world.MustQueue(parent)) {
        World::QueuedChange change{
            World::QueuedChange::Kind::Attach, std::move(object), root, &parent, -1, false};
        world.Queue(std::move(change));
        // Awake does not wait for the walk: the template is complete.
        if (root->ActiveInHierarchy()) world.Awaken(*root);
    } else {
        // Buildup is over and buildDepth has been lowered, so callbacks run by this call may add
        // components or instantiate further templates in the ordinary way.
        parent.AttachChild(std::move(object), -1);  // wakes it
    }
    return {root, {}};
}

}  // namespace Engine
