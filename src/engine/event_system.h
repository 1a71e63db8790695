// The event system: turns raw pointer input into down, up, click, begin-drag, drag and
// end-drag events for components.
//
// - Hit test: graphics that take pointer hits, topmost first (the last drawn wins: later
//   siblings and deeper descendants draw on top), clipped by scroll-view viewports.
// - Each event goes to the handlers of its kind on the first object, from the hit object up
//   through its ancestors, that has one. A press captures the pointer for the object that
//   took it: up goes there wherever the release is; click only if the release hits that same
//   object and no drag began. The drag goes to the first drag handler above the pressed hit
//   object once the pointer moved more than DragThreshold pixels from the press; begin-drag,
//   drag and end-drag all go to that object.
// - An object that a scroll view names as its viewport clips hits: below it, only points
//   inside its rectangle hit.
// - Disabled components and objects inactive in the hierarchy get nothing.
// Input is queued by the front end or a test and dispatched in the input phase of a frame.
#pragma once

#include <deque>
#include <unordered_map>

#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

class Camera;
class SceneObject;
class World;

class EventSystem {
public:
    static constexpr float DragThreshold = 10;  // canvas pixels

    explicit EventSystem(World& world) : world(world) {}

    // Screen positions are canvas pixels, origin bottom-left, y up.
    void PointerDown(Vec2 screen, int pointerId = 0);
    void PointerMove(Vec2 screen, int pointerId = 0);
    void PointerUp(Vec2 screen, int pointerId = 0);

    // The topmost object under a screen point that takes pointer hits, or null.
    SceneObject* HitTest(Vec2 screen) const;
    // The camera handed to events as the press camera; null: screen space.
    void SetCamera(const Camera* camera) { this->camera = camera; }

    // Runs the queued input; called by World::Step.
    void Dispatch();
    // Input is queued, or a pointer is held down (what it presses may act on time).
    bool Busy() const {
        if (!queue.empty()) return true;
        for (const auto& [id, state] : pointers) {
            if (state.pressed) return true;
        }
        return false;
    }

private:
    enum class Kind { Down, Move, Up };
    struct Input {
        Kind kind;
        Vec2 position;
        int pointerId;
    };
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        Ref<SceneObject> pressHit;     // the object that was hit at the press
        Ref<SceneObject> clickTarget;  // the click handler's object above it
    };
    void Handle(const Input& input);
    void Down(PointerState& state, Vec2 position, int pointerId);
    void Move(PointerState& state, Vec2 position);
    void Up(PointerState& state, Vec2 position);

    World& world;
    const Camera* camera = nullptr;
    std::deque<Input> queue;
    std::unordered_map<int, PointerState> pointers;
};

}  // namespace Engine
