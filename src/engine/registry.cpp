// The type registry, the load context and the JSON readers behind the field codecs.
#include "engine/registry.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/json_positions.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/suggest.h"

namespace Engine {

using nlohmann::json;

// ---- TypeInfo ----

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // The walk starts at the most derived type, so a field redeclared there shadows the base's.
    // The result points into that type's fields vector, so a row added to the type afterwards can
    // leave it dangling.
    for (const TypeInfo* at = this; at; at = at->base) {
        for (const FieldInfo& field : at->fields) {
            if (field.name == fieldName) return &field;
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* at = this; at; at = at->base) {
        for (const MethodInfo& method : at->methods) {
            if (method.name == methodName) return &method;
        }
    }
    return nullptr;
}

// Lists own fields first, then each base's in turn, and drops shadowed names, so every name listed
// resolves through FindField to the same entry.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* at = this; at; at = at->base) {
        for (const FieldInfo& field : at->fields) {
            bool hidden = false;  // a derived kind's field of the same name wins
            for (const FieldInfo* seen : out)
                hidden = hidden || seen->name == field.name;
            if (!hidden) out.push_back(&field);
        }
    }
    return out;
}

std::vector<std::string_view> FieldNames(const TypeInfo& type) {
    std::vector<std::string_view> names;
    for (const FieldInfo* field : type.AllFields())
        names.push_back(field->name);
    return names;
}

std::vector<std::string_view> TypeNames() {
    std::vector<std::string_view> names;
    // Records are skipped because they cannot be created as components. The views point at names
    // held by the registry's TypeInfo objects, so they stay valid after this function returns.
    for (const TypeInfo* type : TypeRegistry::Instance().All()) {
        if (!type->IsRecord()) names.push_back(type->Name());
    }
    return names;
}

std::unique_ptr<Component> TypeInfo::Create() const {
    return TypeRegistry::Instance().Create(*this);
}

// ---- TypeRegistry ----

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

// Refuses a clash on either the name or the C++ type. The second registration still gets a real
// TypeInfo, because the caller chains Field and Method rows onto the returned reference. That
// object goes into duplicates and into neither index, so Find and All do not see it.
TypeInfo& TypeRegistry::Add(std::string qualifiedName, std::type_index id) {
    if (byName.count(qualifiedName) || byId.count(id)) {
        assert(!"a type registers once");
        Log::Error("engine", "Type \"" + qualifiedName +
                                 "\" is registered twice; the second registration is ignored.");
        duplicates.push_back(std::unique_ptr<TypeInfo>(new TypeInfo(std::move(qualifiedName), id)));
        return *duplicates.back();
    }
    types.push_back(std::unique_ptr<TypeInfo>(new TypeInfo(std::move(qualifiedName), id)));
    TypeInfo& info = *types.back();
    // Uses info.name because qualifiedName has been moved from by now. The raw pointers in both
    // indexes stay good while types grows, since each TypeInfo has its own heap allocation.
    byName.emplace(info.name, &info);
    byId.emplace(id, &info);
    // A cached answer may be a base kind, or null, that was chosen before this type existed.
    kindCache.clear();
    return info;
}

const TypeInfo* TypeRegistry::Find(std::string_view qualifiedName) const {
    auto it = byName.find(std::string(qualifiedName));
    return it == byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

// Tries three steps in order of cost: the exact dynamic type, an earlier answer from kindCache,
// then a scan over the registered types with their isInstance tests.
const TypeInfo* TypeRegistry::TypeOf(const Component& component) const {
    const std::type_index id(typeid(component));
    if (const TypeInfo* exact = Find(id)) return exact;
    if (auto it = kindCache.find(id); it != kindCache.end()) return it->second;
    // The deepest registered kind the component is an instance of; later registrations
    // win ties, since bases register first.
    const TypeInfo* best = nullptr;
    // For example, with A at depth 0 and B, derived from A, at depth 1, an object of an
    // unregistered subclass of B passes both tests and ends up as B. Types without an isInstance
    // test are passed over.
    for (const auto& info : types) {
        if (!info->isInstance || !info->isInstance(component)) continue;
        if (!best || info->depth >= best->depth) best = info.get();
    }
    // A null result is cached too, so a component with no registered kind costs one scan rather
    // than one per call.
    kindCache.emplace(id, best);
    return best;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& info : types)
        out.push_back(info.get());
    return out;
}

// Returns null for a type without a factory, so callers must check. The tag set here is a plain
// pointer to the registry's TypeInfo, not a copy of it.
std::unique_ptr<Component> TypeRegistry::Create(const TypeInfo& type) const {
    if (!type.factory) return nullptr;
    std::unique_ptr<Component> component = type.factory();
    component->type = &type;
    return component;
}

// ---- LoadContext ----

namespace {

// Escapes a key as JSON Pointer requires, so that a slash inside a key is not read as a level. The
// key "a/b~c" is appended as "/a~1b~0c".
void AppendPointerToken(std::string& path, std::string_view key) {
    path += '/';
    for (char c : key) {
        if (c == '~') {
            path += "~0";
        } else if (c == '/') {
            path += "~1";
        } else {
            path += c;
        }
    }
}

}  // namespace

LoadContext::LoadContext(std::string file, Resources* resources)
    : file(std::move(file)), resources(resources) {}

void LoadContext::Push(std::string_view key) {
    // Remembers the length before the token, since escaping makes the token's length differ from
    // the key's. With path "/a", pushing "b/c" stores 2 and gives "/a/b~1c"; Pop cuts back to 2
    // characters.
    marks.push_back(path.size());
    AppendPointerToken(path, key);
}

void LoadContext::Push(std::size_t index) {
    marks.push_back(path.size());
    path += '/';
    path += std::to_string(index);
}

void LoadContext::Pop() {
    // Each Pop must match one earlier Push, including on error paths, or later messages would name
    // the wrong place.
    assert(!marks.empty());
    path.resize(marks.back());
    marks.pop_back();
}

std::string LoadContext::Where() const {
    const std::string located = Located(file, positions, path, "");
    return located.substr(0, located.size() - 2);  // without the ": " before the message
}

// Returns false in every case, so a reader can report and give up in one statement. The error
// member keeps the first message alone, while findings gathers each one when collecting is on.
bool LoadContext::Fail(std::string_view message) {
    const std::string located = Located(file, positions, path, message);
    if (collecting) findings.push_back(located);
    if (error.empty()) error = located;
    return false;
}

// Being an error takes priority over being a warning, and with neither flag set the function
// leaves before doing the work of finding suggestions. It returns nothing: the loaders below hand
// back null either way, and a failure shows up in the context's error state.
void LoadContext::Missing(std::string_view kind, const std::string& resourcePath) {
    if (!missingIsError && !reportMissing) return;
    std::string what = std::string(kind) + " \"" + Echo(resourcePath) + "\" was not found";
    if (resources) {
        // The list needs a name of its own because the views passed to DidYouMean point into its
        // strings.
        const std::vector<std::string> beside = resources->PathsBeside(resourcePath);
        what +=
            DidYouMean(resourcePath, std::vector<std::string_view>(beside.begin(), beside.end()));
    }
    if (missingIsError) {
        Fail(what);
    } else if (reportMissing) {
        Log::Warning("templates", Where() + ": " + what + "; the field is left empty.");
    }
}

// Like the three loaders after it, treats a context without Resources the same as a resource that
// was not found: Missing is told and null is returned.
const Sprite* LoadContext::LoadSprite(const std::string& resourcePath) {
    const Sprite* found = resources ? resources->LoadSprite(resourcePath) : nullptr;
    if (!found) Missing("sprite", resourcePath);
    return found;
}

const Font* LoadContext::LoadFont(const std::string& resourcePath) {
    const Font* found = resources ? resources->LoadFont(resourcePath) : nullptr;
    if (!found) Missing("font", resourcePath);
    return found;
}

const AudioClip* LoadContext::LoadAudioClip(const std::string& resourcePath) {
    const AudioClip* found = resources ? resources->LoadAudioClip(resourcePath) : nullptr;
    if (!found) Missing("audio clip", resourcePath);
    return found;
}

const DataAsset* LoadContext::LoadData(const std::string& resourcePath) {
    const DataAsset* found = resources ? resources->LoadData(resourcePath) : nullptr;
    if (!found) Missing("data asset", resourcePath);
    return found;
}

// Keeps the current JSON path with the request, because by the time ResolveReferences runs the
// context has moved on and an error must still point at the authored field. Whatever bind captures
// has to stay alive until then.
void LoadContext::DeferReference(std::string objectPath, std::function<bool(SceneObject&)> bind,
                                 std::string what) {
    deferred.push_back({std::move(objectPath), path, std::move(bind), std::move(what)});
}

namespace {

// The first child of each name under each object looked at, so that a template's many
// references cost one look at each object's children rather than a scan per reference.
class ChildIndex {
public:
    // Follows the path one name at a time, indexing an object's children on the first visit. For
    // "Panel/Button" the first step is "Panel" and begin moves to 6; the second search finds no
    // slash, so "Button" is the last step and its object is returned.
    SceneObject* Find(SceneObject& root, std::string_view objectPath) {
        if (objectPath.empty() || objectPath == ".") return &root;
        SceneObject* at = &root;
        std::size_t begin = 0;
        while (true) {
            const std::size_t slash = objectPath.find('/', begin);
            // Without a further slash the count is a huge number, which substr clamps to the end
            // of the path.
            const std::string_view step = objectPath.substr(begin, slash - begin);
            // Rejects a leading, trailing or doubled slash, as in "/a", "a/" or "a//b".
            if (step.empty()) return nullptr;
            // insert reports true on the first visit alone, and emplace ignores a name already
            // present, so the first of several same-named children wins. The keys hold views of
            // the names, so children must not be renamed, added or removed while the index is in
            // use.
            if (indexed.insert(at).second) {
                for (std::size_t i = 0; i < at->ChildCount(); ++i)
                    first.emplace(Key{at, at->Child(i).Name()}, &at->Child(i));
            }
            const auto found = first.find(Key{at, step});
            if (found == first.end()) return nullptr;
            at = found->second;
            if (slash == std::string_view::npos) return at;
            begin = slash + 1;
        }
    }

private:
    struct Key {
        const SceneObject* parent;
        std::string_view name;
        bool operator==(const Key&) const = default;
    };
    // Mixes in the parent because the same child name can occur under many objects; equality
    // compares both parts, so a hash collision does no harm.
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::string_view>{}(k.name) ^
                   (std::hash<const void*>{}(k.parent) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<Key, SceneObject*, KeyHash> first;
    std::unordered_set<const SceneObject*> indexed;
};

}  // namespace

// Runs the binds queued by DeferReference, once the object tree under root exists. Each failure is
// reported at the place where the reference was written, and the context's own path is put back at
// the end.
bool LoadContext::ResolveReferences(SceneObject& root) {
    // Takes the list out first, so a bind that defers something new adds to a fresh list rather
    // than to the one being looped over. The clear is needed because a moved-from vector has no
    // guaranteed content.
    std::vector<Deferred> pending = std::move(deferred);
    deferred.clear();
    const std::string saved = path;
    bool ok = true;
    ChildIndex index;
    for (Deferred& ref : pending) {
        SceneObject* target = index.Find(root, ref.objectPath);
        // A false from bind means the object exists but lacks what the reference asks for, which
        // gets its own message below.
        if (target && ref.bind(*target)) continue;
        path = ref.jsonPath;
        if (!target) {
            Fail("no object at \"" + Echo(ref.objectPath) + "\" in the template");
        } else {
            Fail("object \"" + Echo(ref.objectPath) + "\" has no " + ref.what);
        }
        ok = false;
        // Outside collecting mode the first failure ends the run, and the references after it are
        // dropped unbound.
        if (!collecting) break;
    }
    path = saved;
    return ok;
}

SceneObject* FindByTemplatePath(SceneObject& root, std::string_view objectPath) {
    if (objectPath.empty() || objectPath == ".") return &root;
    return root.FindChild(objectPath);
}

// ---- Codec readers ----

namespace Codec {
namespace {

// Checks the range as a double before narrowing, so 1e39, beyond a float's limit of about 3.4e38,
// is refused instead of converted. On failure out is left as it was.
bool Number(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Reads either an array or an object with the given keys; the first required entries must be
// there. Entries left out keep the caller's preset: with 2 required of 3, [1, 2] leaves out[2]
// alone, while {"x": 1, "z": 2} fails on y. A failure can leave out half written, so callers pass
// a scratch array.
bool Components(const json& v, const char* const* keys, std::size_t required, std::size_t count,
                float* out) {
    if (v.is_array()) {
        if (v.size() < required || v.size() > count) return false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!Number(v[i], out[i])) return false;
        }
        return true;
    }
    if (v.is_object()) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end()) {
                if (i < required) return false;
                continue;
            }
            if (!Number(*it, out[i])) return false;
            ++seen;
        }
        // For {"x": 1, "y": 2, "w": 3} with keys x and y, seen is 2 but the size is 3, so the
        // object is refused.
        return seen == v.size();  // no stray keys
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsNull(const json& v) {
    return v.is_null();
}

bool ReadString(const json& v, std::string& out, LoadContext& ctx) {
    if (!v.is_string()) return ctx.Fail("expected a string");
    out = v.get_ref<const std::string&>();
    return true;
}

// Unlike ReadString, accepts null and turns it into an empty string, replacing any default the
// field held.
bool ReadOptionalPath(const json& v, std::string& out, LoadContext& ctx) {
    if (v.is_null()) {
        out.clear();
        return true;
    }
    if (!v.is_string()) return ctx.Fail("expected a resource path (a string) or null");
    out = v.get_ref<const std::string&>();
    return true;
}

bool ReadBool(const json& v, bool& out, LoadContext& ctx) {
    if (!v.is_boolean()) return ctx.Fail("expected true or false");
    out = v.get<bool>();
    return true;
}

bool ReadInt(const json& v, int& out, LoadContext& ctx) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // The library counts unsigned values as integers too, so they are told apart first and
        // compared without a sign. 3000000000 is caught here as above 2147483647, before the cast
        // could change it.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                return ctx.Fail("integer out of range");
            }
            out = static_cast<int>(u);
            return true;
        }
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            return ctx.Fail("integer out of range");
        }
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Accepts a whole number written as a float, so 3.0 reads as 3 while 3.5 is refused. The
        // range is tested before the cast because converting an out-of-range double to int is
        // undefined.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(d);
            return true;
        }
    }
    return ctx.Fail("expected an integer");
}

bool ReadFloat(const json& v, float& out, LoadContext& ctx) {
    if (!Number(v, out)) return ctx.Fail("expected a number");
    return true;
}

bool ReadVec2(const json& v, Vec2& out, LoadContext& ctx) {
    static const char* const keys[] = {"x", "y"};
    float c[2] = {0, 0};
    if (!Components(v, keys, 2, 2, c)) return ctx.Fail("expected [x, y]");
    out = {c[0], c[1]};
    return true;
}

bool ReadVec3(const json& v, Vec3& out, LoadContext& ctx) {
    static const char* const keys[] = {"x", "y", "z"};
    // The zero for z is what a two-element value ends up with, so [4, 5] reads as (4, 5, 0).
    float c[3] = {0, 0, 0};
    if (!Components(v, keys, 2, 3, c)) return ctx.Fail("expected [x, y] or [x, y, z]");
    out = {c[0], c[1], c[2]};
    return true;
}

bool ReadColor(const json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, for the form without it. With 7 characters the loop runs for i =
            // 0 to 2, with 9 up to 3. "#ff8000" gives 1, 128 / 255 or about 0.502, 0 and alpha 1.
            // A bad digit puts a meaningless value in c, but ok then keeps it from reaching out.
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            for (std::size_t i = 0; 1 + 2 * i < s.size(); ++i) {
                const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
                ok = ok && hi >= 0 && lo >= 0;
                c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return true;
            }
        }
        return ctx.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    }
    static const char* const keys[] = {"r", "g", "b", "a"};
    float c[4] = {1, 1, 1, 1};
    if (!Components(v, keys, 3, 4, c)) {
        return ctx.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// The JSON type picks the alternative: 1 becomes an int and 1.0 a float. An integer too large for
// int fails rather than turning into a float.
bool ReadArg(const json& v, MethodArg& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = std::monostate{};
    } else if (v.is_string()) {
        out = v.get<std::string>();
    } else if (v.is_boolean()) {
        out = v.get<bool>();
    } else if (v.is_number_integer() || v.is_number_unsigned()) {
        int i = 0;
        if (!ReadInt(v, i, ctx)) return false;
        out = i;
    } else if (v.is_number_float()) {
        float f = 0;
        if (!ReadFloat(v, f, ctx)) return false;
        out = f;
    } else {
        return ctx.Fail("expected null, a string, a number or a bool");
    }
    return true;
}

bool ArraySize(const json& v, std::size_t& size, LoadContext& ctx) {
    if (!v.is_array()) return ctx.Fail("expected an array");
    size = v.size();
    return true;
}

// Does no checking of its own: v must be an array and index below the size that ArraySize
// reported.
const json& ArrayItem(const json& v, std::size_t index) {
    return v[index];
}

// Goes through the keys in the JSON rather than the type's fields, so a field that is not
// mentioned keeps its value. The record pointer is untyped, so id must name the type it really
// points to.
bool ReadRecord(const json& v, void* record, std::type_index id, LoadContext& ctx) {
    const TypeInfo* type = TypeRegistry::Instance().Find(id);
    if (!type || !type->IsRecord()) {
        return ctx.Fail(std::string("record kind ") + id.name() + " is not registered");
    }
    if (!v.is_object()) return ctx.Fail("expected an object of " + type->Name());
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* field = type->FindField(it.key());
        // Pushed before the null check so that an unknown key is reported at its own path. Both
        // ways out below pop it again.
        ctx.Push(it.key());
        if (!field) {
            ctx.Fail("unknown field \"" + Echo(it.key()) + "\" of " + type->Name() +
                     DidYouMean(it.key(), FieldNames(*type)));
            ctx.Pop();
            if (ctx.Collecting()) continue;
            return false;
        }
        const bool ok = field->load(record, it.value(), ctx);
        ctx.Pop();
        // While collecting, reading goes on past a bad member and the function ends with true, so
        // the outcome must be taken from the context's findings, not from this result.
        if (!ok && !ctx.Collecting()) return false;
    }
    return true;
}

// Gives back the position in names, which the caller maps to its enum value. The match is exact,
// including case, and the first of equal names wins.
bool ReadEnumName(const json& v, const std::vector<std::string>& names, std::size_t& index,
                  LoadContext& ctx) {
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    if (!v.is_string()) return ctx.Fail("expected one of " + list);
    const std::string& s = v.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == s) {
            index = i;
            return true;
        }
    }
    return ctx.Fail("unknown value \"" + Echo(s) + "\"; expected one of " + list);
}

std::string KindName(std::type_index id) {
    const TypeInfo* type = TypeRegistry::Instance().Find(id);
    // For an unregistered type the fallback is the name from the C++ implementation, which may be
    // mangled and is fit for messages, not for lookup.
    return type ? type->Name() : std::string(id.name());
}

// ---- writers of the authored form ----

std::string Describe(const std::string& v) {
    // Goes through the JSON library to get the quotes and escapes right; dump throws if the text
    // is not valid UTF-8.
    return json(v).dump();
}
std::string Describe(bool v) {
    return v ? "true" : "false";
}
std::string Describe(int v) {
    return std::to_string(v);
}
std::string Describe(float v) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(v)) return "null";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;  // shortest round trip
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(text, end);
}

namespace {
std::string List(std::initializer_list<float> values) {
    std::string out = "[";
    // A size above 1 means something already follows the opening bracket, so a comma is due: 1 and
    // 0.5 give "[1, 0.5]".
    for (float v : values)
        out += (out.size() > 1 ? ", " : "") + Describe(v);
    return out + "]";
}
}  // namespace

std::string Describe(const Vec2& v) {
    return List({v.x, v.y});
}
std::string Describe(const Vec3& v) {
    return List({v.x, v.y, v.z});
}
std::string Describe(const Color& v) {
    return List({v.r, v.g, v.b, v.a});
}

std::string Describe(const MethodArg& v) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                return "null";
            else
                return Describe(value);
        },
        v);
}

// Writes the fields in AllFields order, a derived kind's before its base's, and leaves out those
// without a describe function. An unregistered id reads as null. As in ReadRecord, id must match
// what record points to.
std::string DescribeRecord(const void* record, std::type_index id) {
    const TypeInfo* type = TypeRegistry::Instance().Find(id);
    if (!type) return "null";
    std::string out = "{";
    for (const FieldInfo* field : type->AllFields()) {
        if (!field->describe) continue;
        out += (out.size() > 1 ? ", " : "") + json(field->name).dump() + ": " +
               field->describe(record);
    }
    return out + "}";
}

}  // namespace Codec
}  // namespace Engine
