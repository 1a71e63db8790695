/*
 * Keeps one table from registered type name to what the solver may ask of that type, and builds
 * the simple moves its hooks hand out. Declarations fill the table; a lookup climbs from a
 * component's type through its bases until a name matches. Drags and taps start at the object's
 * centre.
 */
#include "core/solver_moves.h"

#include <map>
#include <string>

#include "engine/component.h"
#include "engine/headless.h"
#include "engine/registry.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace Core {

namespace {

std::map<std::string, SolverKind, std::less<>>& Table() {
    static std::map<std::string, SolverKind, std::less<>> table;
    return table;
}

}  // namespace

void DeclareSolverKind(std::string_view type, SolverKind kind) {
    Table()[std::string(type)] = kind;
}

// The nearest declaration is returned whole: hooks it leaves null are not filled in from a base.
// Map nodes stay put, so the pointer survives later declarations.
const SolverKind* SolverKindOf(const Engine::Component& component) {
    const auto& table = Table();
    for (const Engine::TypeInfo* t = component.Type(); t; t = t->Base()) {
        if (auto it = table.find(t->Name()); it != table.end()) return &it->second;
    }
    return nullptr;
}

Engine::Vec2 SolverCenter(const Engine::SceneObject& object) {
    return Engine::HeadlessDriver::CenterOf(object);
}

SolverMove SolverTap(const Engine::SceneObject& object) {
    SolverMove move;
    move.kind = SolverMove::Kind::Tap;
    move.object = &object;
    move.from = SolverCenter(object);
    move.label = "tap " + object.Name();
    return move;
}

SolverMove SolverDrag(const Engine::SceneObject& object, Engine::Vec2 to,
                      const Engine::SceneObject* target, std::string label) {
    SolverMove move;
    move.kind = SolverMove::Kind::Drag;
    move.object = &object;
    move.target = target;
    move.from = SolverCenter(object);
    move.to = to;
    move.label = std::move(label);
    return move;
}

void AppendNumber(std::string& out, long long value) {
    out += std::to_string(value);
    out += ',';
}

}  // namespace Core
}  // namespace Puzzle
