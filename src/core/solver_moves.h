// What the level solver (ordtool solve) may do to a live component, and what of it counts:
// each component kind declares its player moves, whether it is still in motion, and the part
// of its state that can change what happens next, beside its registration. The solver asks
// these of every active component of a level; a kind that declares nothing offers no move.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace Engine {
class Component;
class SceneObject;
}  // namespace Engine

namespace Puzzle {
namespace Core {

// One input a player could give. Points are screen points (canvas pixels, y up).
struct SolverMove {
    enum class Kind {
        Tap,   // down and up at `from` on `object`
        Drag,  // down at `from`, a straight move to `to` over `seconds`, up at `to`
        Path,  // down at points[0], one move a frame through the rest, up at the last
        Tilt,  // the device held at `tilt` (in g) for `seconds`, then back at rest
        Taps,  // each of `parts` in turn: its object tapped until its `done` holds
    };
    // One part of a Taps move: a puzzle entering its own answer, one cell or dial at a time,
    // waits for the cell to come to rest between inputs. A part with a `by` drags `grip` that
    // far each time instead of tapping.
    struct Part {
        const Engine::SceneObject* object = nullptr;
        const Engine::Component* judge = nullptr;
        bool (*done)(const Engine::Component& judge, const Engine::SceneObject& object) = nullptr;
        int times = 0;                              // inputs at most
        const Engine::SceneObject* grip = nullptr;  // dragged parts: what the finger takes
        Engine::Vec2 by;
    };
    std::vector<Part> parts;
    Kind kind = Kind::Tap;
    const Engine::SceneObject* object = nullptr;  // tapped or dragged
    const Engine::SceneObject* target = nullptr;  // a drag's destination, when an object
    Engine::Vec2 from, to;
    std::vector<Engine::Vec2> points;
    float seconds = 0.3f;
    Engine::Vec3 tilt;
    std::string label;  // for people: "tap Lamp", "drag key onto Door"
};

struct SolverKind {
    // Appends the moves the component offers now (it is active and enabled).
    void (*moves)(Engine::Component& component, std::vector<SolverMove>& out) = nullptr;
    // Whether it is still moving on its own, so that the solver waits before it looks.
    bool (*busy)(const Engine::Component& component) = nullptr;
    // Appends what of it counts for the state: two states that write the same are one.
    void (*state)(const Engine::Component& component, std::string& out) = nullptr;
    // Whether a move (on any object) cannot bring this puzzle nearer its own answer and
    // only takes it further away: a cell already showing what the answer asks, a button
    // that is not next in a sequence. The solver leaves such moves out.
    bool (*useless)(const Engine::Component& component, const SolverMove& move) = nullptr;
    // A puzzler whose variable (its name) only tells the group it runs which input came, so
    // that its value afterwards changes nothing.
    bool scratchVariable = false;
};

// Declares (or replaces) what the solver knows of a registered type. A kind that declares
// nothing is looked up through its registered bases.
void DeclareSolverKind(std::string_view type, SolverKind kind);
// The declaration for a component's registered type or its nearest declared base; null
// when neither declares one.
const SolverKind* SolverKindOf(const Engine::Component& component);

// Helpers for the declarations.
Engine::Vec2 SolverCenter(const Engine::SceneObject& object);
SolverMove SolverTap(const Engine::SceneObject& object);
SolverMove SolverDrag(const Engine::SceneObject& object, Engine::Vec2 to,
                      const Engine::SceneObject* target, std::string label);
void AppendNumber(std::string& out, long long value);

}  // namespace Core
}  // namespace Puzzle
