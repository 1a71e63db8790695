// Field codecs, the load context and the TypeBuilder members; included by registry.h.
//
// Sections: LoadContext (where a value is, errors, resources, deferred references) ·
// JSON readers (non-template, in registry.cpp, so that users need not parse JSON) ·
// FieldCodec for every field kind · TypeBuilder and TypeRegistry members.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/scene_object.h"

namespace Engine {

class JsonPositions;

// What a field loader needs: the file and JSON path of the value being read (for error
// messages "file: /json/path: message"), the resources to load assets through, and the
// references to resolve once the whole template is built.
class LoadContext {
public:
    // resources may be null: resource fields then load as null.
    LoadContext(std::string file, Resources* resources);

    const std::string& File() const { return file; }
    // The JSON pointer of the value being read ("/children/2/components/0/clickAction").
    const std::string& Path() const { return path; }
    void SetPath(std::string jsonPath) { path = std::move(jsonPath); }
    void Push(std::string_view key);
    void Push(std::size_t index);
    void Pop();

    // Records the first error as "file: /json/path: message" and returns false. While
    // collecting, every error is kept (Findings) and the loaders go on past the bad value,
    // so that one check finds all of them.
    bool Fail(std::string_view message);
    bool Failed() const { return !error.empty(); }
    const std::string& Error() const { return error; }
    void SetCollecting(bool on) { collecting = on; }
    bool Collecting() const { return collecting; }
    const std::vector<std::string>& Findings() const { return findings; }
    // With the text's positions, messages read "file:line:column: /json/path: message".
    void SetPositions(const JsonPositions* textPositions) { positions = textPositions; }
    // "file: /json/path", for log lines.
    std::string Where() const;

    // Log lines for missing assets are written only while checking a template, so that
    // instantiating it a hundred times says it once.
    void SetReportMissing(bool on) { reportMissing = on; }
    // A missing asset is an error too (the lint), not only a log line.
    void SetMissingIsError(bool on) { missingIsError = on; }
    Resources* GetResources() const { return resources; }
    const Sprite* LoadSprite(const std::string& resourcePath);
    const Font* LoadFont(const std::string& resourcePath);
    const AudioClip* LoadAudioClip(const std::string& resourcePath);
    const DataAsset* LoadData(const std::string& resourcePath);

    // A reference to an object by path relative to the template root, resolved when the
    // template is complete. bind returns false when the object does not hold what the
    // field wants (what names that in the message).
    void DeferReference(std::string objectPath, std::function<bool(SceneObject&)> bind,
                        std::string what);
    // Resolves every deferred reference against root; false (and Error) on the first
    // dangling one. The list is emptied either way.
    bool ResolveReferences(SceneObject& root);

private:
    struct Deferred {
        std::string objectPath;
        std::string jsonPath;
        std::function<bool(SceneObject&)> bind;
        std::string what;
    };
    void Missing(std::string_view kind, const std::string& resourcePath);

    std::string file;
    Resources* resources;
    std::string path;
    std::vector<std::size_t> marks;
    std::string error;
    std::vector<std::string> findings;
    bool collecting = false;
    const JsonPositions* positions = nullptr;
    bool reportMissing = false;
    bool missingIsError = false;
    std::vector<Deferred> deferred;
};

// The one object below root at a template-relative path: "" and "." name root itself.
SceneObject* FindByTemplatePath(SceneObject& root, std::string_view objectPath);

// Readers of single JSON values. Each returns false after ctx.Fail on a wrong kind.
namespace Codec {
bool ReadString(const nlohmann::json& v, std::string& out, LoadContext& ctx);
bool ReadBool(const nlohmann::json& v, bool& out, LoadContext& ctx);
bool ReadInt(const nlohmann::json& v, int& out, LoadContext& ctx);
bool ReadFloat(const nlohmann::json& v, float& out, LoadContext& ctx);
bool ReadVec2(const nlohmann::json& v, Vec2& out, LoadContext& ctx);
bool ReadVec3(const nlohmann::json& v, Vec3& out, LoadContext& ctx);
bool ReadColor(const nlohmann::json& v, Color& out, LoadContext& ctx);
bool ReadArg(const nlohmann::json& v, MethodArg& out, LoadContext& ctx);
bool IsNull(const nlohmann::json& v);
// A string or null (false after Fail otherwise); null gives an empty string.
bool ReadOptionalPath(const nlohmann::json& v, std::string& out, LoadContext& ctx);
// The size of an array (false after Fail when v is not one) and its items.
bool ArraySize(const nlohmann::json& v, std::size_t& size, LoadContext& ctx);
const nlohmann::json& ArrayItem(const nlohmann::json& v, std::size_t index);
// Loads an object's keys into a registered record through its fields.
bool ReadRecord(const nlohmann::json& v, void* record, std::type_index id, LoadContext& ctx);
// The enum value by name; names lists them for the message.
bool ReadEnumName(const nlohmann::json& v, const std::vector<std::string>& names,
                  std::size_t& index, LoadContext& ctx);
// The registered name of a component kind, or a readable stand-in.
std::string KindName(std::type_index id);

// Writers of the authored JSON form, for documentation.
std::string Describe(const std::string& v);
std::string Describe(bool v);
std::string Describe(int v);
std::string Describe(float v);
std::string Describe(const Vec2& v);
std::string Describe(const Vec3& v);
std::string Describe(const Color& v);
std::string Describe(const MethodArg& v);
std::string DescribeRecord(const void* record, std::type_index id);
}  // namespace Codec

// FieldCodec<F>: Kind() names the kind for messages; Load reads a JSON value into a field.
// The primary template serves records registered with RegisterRecord.
template <class F, class Enable = void>
struct FieldCodec {
    static_assert(std::is_class_v<F> && std::is_default_constructible_v<F>,
                  "unsupported field kind: register it as a record or use EnumField");
    static std::string Kind() { return "record " + Codec::KindName(std::type_index(typeid(F))); }
    static bool Load(F& out, const nlohmann::json& v, LoadContext& ctx) {
        return Codec::ReadRecord(v, &out, std::type_index(typeid(F)), ctx);
    }
    static std::string Describe(const F& v) {
        return Codec::DescribeRecord(&v, std::type_index(typeid(F)));
    }
};

template <class T, bool (*reader)(const nlohmann::json&, T&, LoadContext&)>
struct SimpleCodec {
    static bool Load(T& out, const nlohmann::json& v, LoadContext& ctx) {
        return reader(v, out, ctx);
    }
    static std::string Describe(const T& v) { return Codec::Describe(v); }
};
template <>
struct FieldCodec<std::string> : SimpleCodec<std::string, &Codec::ReadString> {
    static std::string Kind() { return "string"; }
};
template <>
struct FieldCodec<bool> : SimpleCodec<bool, &Codec::ReadBool> {
    static std::string Kind() { return "bool"; }
};
template <>
struct FieldCodec<int> : SimpleCodec<int, &Codec::ReadInt> {
    static std::string Kind() { return "int"; }
};
template <>
struct FieldCodec<float> : SimpleCodec<float, &Codec::ReadFloat> {
    static std::string Kind() { return "float"; }
};
template <>
struct FieldCodec<Vec2> : SimpleCodec<Vec2, &Codec::ReadVec2> {
    static std::string Kind() { return "Vec2"; }
};
template <>
struct FieldCodec<Vec3> : SimpleCodec<Vec3, &Codec::ReadVec3> {
    static std::string Kind() { return "Vec3"; }
};
template <>
struct FieldCodec<Color> : SimpleCodec<Color, &Codec::ReadColor> {
    static std::string Kind() { return "Color"; }
};
// A method argument: null (none), a string, an integer, a number or a bool.
template <>
struct FieldCodec<MethodArg> : SimpleCodec<MethodArg, &Codec::ReadArg> {
    static std::string Kind() { return "argument"; }
};

// Resource handles: a resource path or null. A missing asset leaves the field null with a
// log line; it is not a load error (a missing picture draws nothing).
template <class Asset, const Asset* (LoadContext::*load)(const std::string&)>
struct ResourceCodec {
    static bool Load(const Asset*& out, const nlohmann::json& v, LoadContext& ctx) {
        std::string resourcePath;
        if (!Codec::ReadOptionalPath(v, resourcePath, ctx)) return false;
        out = resourcePath.empty() ? nullptr : (ctx.*load)(resourcePath);
        return true;
    }
    static std::string Describe(const Asset* v) { return v ? Codec::Describe(v->path) : "null"; }
};
template <>
struct FieldCodec<const Sprite*> : ResourceCodec<Sprite, &LoadContext::LoadSprite> {
    static std::string Kind() { return "sprite"; }
};
template <>
struct FieldCodec<const Font*> : ResourceCodec<Font, &LoadContext::LoadFont> {
    static std::string Kind() { return "font"; }
};
template <>
struct FieldCodec<const AudioClip*> : ResourceCodec<AudioClip, &LoadContext::LoadAudioClip> {
    static std::string Kind() { return "audio clip"; }
};
template <>
struct FieldCodec<const DataAsset*> : ResourceCodec<DataAsset, &LoadContext::LoadData> {
    static std::string Kind() { return "data asset"; }
};

// References: a path relative to the template root, or null.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static std::string Kind() { return "object reference"; }
    static std::string Describe(const Ref<SceneObject>&) { return "null"; }
    static bool Load(Ref<SceneObject>& out, const nlohmann::json& v, LoadContext& ctx) {
        out = nullptr;
        if (Codec::IsNull(v)) return true;
        std::string objectPath;
        if (!Codec::ReadString(v, objectPath, ctx)) return false;
        Ref<SceneObject>* slot = &out;
        ctx.DeferReference(
            std::move(objectPath),
            [slot](SceneObject& target) {
                *slot = &target;
                return true;
            },
            "object");
        return true;
    }
};

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string Kind() { return "reference to " + Codec::KindName(typeid(C)); }
    static std::string Describe(const Ref<C>&) { return "null"; }
    static bool Load(Ref<C>& out, const nlohmann::json& v, LoadContext& ctx) {
        out = nullptr;
        if (Codec::IsNull(v)) return true;
        std::string objectPath;
        if (!Codec::ReadString(v, objectPath, ctx)) return false;
        Ref<C>* slot = &out;
        ctx.DeferReference(
            std::move(objectPath),
            [slot](SceneObject& target) {
                C* found = target.GetComponent<C>();
                *slot = found;
                return found != nullptr;
            },
            Codec::KindName(typeid(C)));
        return true;
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string Kind() { return "array of " + FieldCodec<E>::Kind(); }
    static std::string Describe(const std::vector<E>& v) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i)
            out += (i ? ", " : "") + FieldCodec<E>::Describe(v[i]);
        return out + "]";
    }
    static bool Load(std::vector<E>& out, const nlohmann::json& v, LoadContext& ctx) {
        std::size_t size = 0;
        if (!Codec::ArraySize(v, size, ctx)) return false;
        // Sized once before loading: deferred references point into the elements.
        out.clear();
        out.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            ctx.Push(i);
            const bool ok = FieldCodec<E>::Load(out[i], Codec::ArrayItem(v, i), ctx);
            ctx.Pop();
            if (!ok && !ctx.Collecting()) return false;
        }
        return true;
    }
};

// ---- TypeBuilder and TypeRegistry members ----

namespace Detail {
// The member's owner from the loader's target: components are passed as Component*,
// records as themselves.
template <class T>
T* Target(void* target) {
    if constexpr (std::is_base_of_v<Component, T>) {
        return static_cast<T*>(static_cast<Component*>(target));
    } else {
        return static_cast<T*>(target);
    }
}

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else
        static_assert(sizeof(A) == 0, "methods take a string, int, float or bool");
}
}  // namespace Detail

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>, "Base<B>: T must derive from B");
    const TypeInfo* base = TypeRegistry::Instance().template Of<B>();
    assert(base && "the base kind registers first");
    info.base = base;
    if (base) info.depth = base->depth + 1;
    return *this;
}

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, F T::*member) {
    FieldInfo field;
    field.name = std::move(name);
    field.kind = FieldCodec<F>::Kind();
    field.load = [member](void* target, const nlohmann::json& value, LoadContext& ctx) {
        return FieldCodec<F>::Load(Detail::Target<T>(target)->*member, value, ctx);
    };
    field.describe = [member](const void* target) {
        return FieldCodec<F>::Describe(Detail::Target<T>(const_cast<void*>(target))->*member);
    };
    info.fields.push_back(std::move(field));
    return *this;
}

template <class T>
template <class E>
TypeBuilder<T>& TypeBuilder<T>::EnumField(std::string name, E T::*member,
                                          std::vector<std::pair<std::string, E>> names) {
    std::vector<std::string> labels;
    std::vector<E> values;
    for (auto& [label, value] : names) {
        labels.push_back(label);
        values.push_back(value);
    }
    FieldInfo field;
    field.name = std::move(name);
    field.kind = "enum";
    for (std::size_t i = 0; i < labels.size(); ++i)
        field.kind += (i ? ", " : " ") + labels[i];
    field.load = [member, labels, values](void* target, const nlohmann::json& value,
                                          LoadContext& ctx) {
        std::size_t index = 0;
        if (!Codec::ReadEnumName(value, labels, index, ctx)) return false;
        Detail::Target<T>(target)->*member = values[index];
        return true;
    };
    field.describe = [member, labels, values](const void* target) {
        const E current = Detail::Target<T>(const_cast<void*>(target))->*member;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == current) return Codec::Describe(labels[i]);
        }
        return std::string("null");
    };
    info.fields.push_back(std::move(field));
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, void (T::*method)()) {
    static_assert(std::is_base_of_v<Component, T>, "methods belong to component kinds");
    MethodInfo row;
    row.name = std::move(name);
    row.arg = ArgKind::None;
    row.call = [method](Component& c, const MethodArg&) { (static_cast<T&>(c).*method)(); };
    info.methods.push_back(std::move(row));
    return *this;
}

template <class T>
template <class A>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, void (T::*method)(A)) {
    static_assert(std::is_base_of_v<Component, T>, "methods belong to component kinds");
    using D = std::remove_cvref_t<A>;
    MethodInfo row;
    row.name = std::move(name);
    row.arg = Detail::ArgKindOf<A>();
    row.call = [method](Component& c, const MethodArg& arg) {
        (static_cast<T&>(c).*method)(std::get<D>(arg));
    };
    info.methods.push_back(std::move(row));
    return *this;
}

template <class T>
TypeBuilder<T> TypeRegistry::Register(std::string qualifiedName) {
    static_assert(std::is_base_of_v<Component, T>, "Register is for component kinds");
    TypeInfo& info = Add(std::move(qualifiedName), std::type_index(typeid(T)));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info.sample = [] {
            std::shared_ptr<Component> c = std::make_shared<T>();
            return std::static_pointer_cast<void>(c);
        };
    }
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return TypeBuilder<T>(info);
}

template <class R>
TypeBuilder<R> TypeRegistry::RegisterRecord(std::string qualifiedName) {
    static_assert(!std::is_base_of_v<Component, R>, "RegisterRecord is for plain records");
    TypeInfo& info = Add(std::move(qualifiedName), std::type_index(typeid(R)));
    info.isRecord = true;
    if constexpr (std::is_default_constructible_v<R>) {
        info.sample = [] { return std::static_pointer_cast<void>(std::make_shared<R>()); };
    }
    return TypeBuilder<R>(info);
}

}  // namespace Engine
