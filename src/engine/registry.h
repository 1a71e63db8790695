// The type registry: every component type (and every small record used inside authored
// fields) registers once by qualified name with a factory, its authored fields and its
// methods callable by name. Templates, button bindings, animation events and delayed calls
// all go through it.
//
// A registration reads like a table:
//
//   TypeRegistry::Instance().Register<Clicker>("Puzzle.Elements.Clicker")
//       .Base<Element>()
//       .Field("downAction", &Clicker::downAction)
//       .Field("upAction", &Clicker::upAction)
//       .Field("clickAction", &Clicker::clickAction);
//   TypeRegistry::Instance().Register<Mover>("Puzzle.Elements.Mover")
//       .Base<Element>()
//       .Field("duration", &Mover::duration)
//       .EnumField("easing", &Mover::easing, {{"Linear", Ease::Linear}, ...})
//       .Method("StartMove", &Mover::StartMove);
//
// Field kinds understood (see FieldCodec in registry_codecs.h): std::string, bool, int,
// float, Vec2, Vec3, Color, enums through EnumField, resource handles (const Sprite*,
// const Font*, const AudioClip*, const DataAsset*), Ref<SceneObject>, Ref<C> for a
// component kind C, std::vector of any of these, and records registered with
// RegisterRecord (e.g. a struct holding std::vector<int>) and vectors of them.
// Methods take nothing or one std::string, int, float or bool (by value or const&).
//
// Registering a name twice is a programming error (assert).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"

namespace Engine {

class LoadContext;

enum class ArgKind { None, String, Int, Float, Bool };

struct FieldInfo {
    std::string name;
    std::string kind;  // for messages and documentation: "string", "float", "enum Ease", …
    // Reads an authored JSON value into the field of target (a component or a record of
    // the owning type). On failure returns false after reporting through ctx.
    std::function<bool(void* target, const nlohmann::json& value, LoadContext& ctx)> load;
    // The field's value in target as JSON text in the authored form ("0.5", "\"Linear\"",
    // "[0, 1]"); references and handles without a path read as null. For documentation.
    std::function<std::string(const void* target)> describe;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;  // arg already checked
};

class TypeInfo {
public:
    const std::string& Name() const { return name; }
    const TypeInfo* Base() const { return base; }
    std::type_index Id() const { return id; }
    bool IsRecord() const { return isRecord; }
    // Own fields first, then the base's; null when none has that name.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    std::vector<const FieldInfo*> AllFields() const;
    // A new component of this type; null for abstract types and records.
    std::unique_ptr<Component> Create() const;
    // A default-constructed instance to describe fields with (a component as Component*,
    // a record as itself); null for abstract kinds.
    std::shared_ptr<void> Sample() const { return sample ? sample() : nullptr; }
    const std::vector<MethodInfo>& OwnMethods() const { return methods; }

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;
    TypeInfo(std::string n, std::type_index i) : name(std::move(n)), id(i) {}
    std::string name;
    std::type_index id;
    const TypeInfo* base = nullptr;
    bool isRecord = false;
    std::function<std::unique_ptr<Component>()> factory;
    std::function<std::shared_ptr<void>()> sample;
    bool (*isInstance)(const Component&) = nullptr;
    int depth = 0;  // number of registered bases above, for TypeOf
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
};

// Adds rows to one type's registration; returned by Register and RegisterRecord.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info(info) {}

    // Inherits the base kind's fields and methods (the base registers first).
    template <class B>
    TypeBuilder& Base();
    template <class F>
    TypeBuilder& Field(std::string name, F T::*member);
    template <class E>
    TypeBuilder& EnumField(std::string name, E T::*member,
                           std::vector<std::pair<std::string, E>> names);
    TypeBuilder& Method(std::string name, void (T::*method)());
    template <class A>
    TypeBuilder& Method(std::string name, void (T::*method)(A));

    const TypeInfo& Info() const { return info; }

private:
    TypeInfo& info;
};

// The names of a type's fields and of every component type, for "did you mean" hints.
std::vector<std::string_view> FieldNames(const TypeInfo& type);
std::vector<std::string_view> TypeNames();

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    template <class T>
    TypeBuilder<T> Register(std::string qualifiedName);
    template <class R>
    TypeBuilder<R> RegisterRecord(std::string qualifiedName);

    const TypeInfo* Find(std::string_view qualifiedName) const;
    const TypeInfo* Find(std::type_index id) const;
    template <class T>
    const TypeInfo* Of() const {
        return Find(std::type_index(typeid(T)));
    }
    // The type of a live component, walking up to the nearest registered base kind.
    const TypeInfo* TypeOf(const Component& component) const;
    std::vector<const TypeInfo*> All() const;

    // Creates a component of a registered type and tags it with its TypeInfo.
    std::unique_ptr<Component> Create(const TypeInfo& type) const;

private:
    TypeInfo& Add(std::string qualifiedName, std::type_index id);
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::vector<std::unique_ptr<TypeInfo>> duplicates;  // rows of a second registration go here
    mutable std::unordered_map<std::type_index, const TypeInfo*> kindCache;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byId;
};

}  // namespace Engine

#include "engine/registry_codecs.h"
