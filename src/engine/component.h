// Components: the behaviour attached to scene objects, with their lifecycle, their timed
// routines and delayed calls, and the pointer and drag handler interfaces.
//
// Lifecycle, in order, once each unless said otherwise:
//   Awake      when the component exists and its object is first active in the hierarchy
//              (for a template: after the whole template is built and its fields and
//              references are set);
//   OnEnable   after Awake, each time the component becomes active and enabled (its object
//              active in the hierarchy and its own enabled flag on): right after Awake for
//              one that starts so (for a template: after every Awake of the template, in
//              the same depth-first order), then again on each SetEnabled(true) or
//              activation of its object or an ancestor that makes it so;
//   Start      before the component's first Update, at the start of a frame, or earlier
//              when StartNow asks for it (a script reaching a component not yet started);
//   Update     every frame while enabled and its object is active in the hierarchy;
//   OnDisable  each time it stops being active and enabled: SetEnabled(false), its object
//              or an ancestor deactivated or moved under an inactive parent, and before
//              OnDestroy when it is destroyed while active and enabled;
//   OnDestroy  when its object is destroyed at the end of a frame (only if Awake ran).
// OnEnable and OnDisable never run for a component whose Awake has not; a subtree's
// components hear them depth-first, each object's components before its children's.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/math.h"
#include "engine/ref.h"

namespace Engine {

class Camera;
class RectTransform;
class SceneObject;
class TypeInfo;
class World;

// The argument of a method called by name: none, or one string, int, float or bool.
using MethodArg = std::variant<std::monostate, std::string, int, float, bool>;

// A timed routine: waits firstDelay seconds of game time, then runs step; step returns the
// seconds to wait before it runs again, or nothing when the routine is over.
struct Routine {
    float firstDelay = 0;
    std::function<std::optional<float>()> step;

    // Waits the delay, then calls fn once.
    static Routine After(float seconds, std::function<void()> fn);
};

using RoutineId = unsigned long long;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& Owner() const { return *owner; }
    bool HasOwner() const { return owner != nullptr; }  // false until added to an object
    RectTransform& Rect() const;
    World& GetWorld() const;
    // The registered type (null for a type that was never registered).
    const TypeInfo* Type() const { return type; }

    bool IsEnabled() const { return enabled; }
    // Runs OnEnable or OnDisable at once when that changes IsActiveAndEnabled.
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy: what events and updates ask.
    bool IsActiveAndEnabled() const;

    // Called once when the component comes to life (see the lifecycle above).
    virtual void Awake() {}
    // Called when the component becomes active and enabled (see the lifecycle above).
    virtual void OnEnable() {}
    // Called when the component stops being active and enabled (see the lifecycle above).
    virtual void OnDisable() {}
    // Called once, at the start of the frame before its first Update (or from StartNow).
    virtual void Start() {}
    // Runs Start at once when it is still to come and could run now (awake, active and
    // enabled). True when the component has started, now or before.
    bool StartNow();
    // Called every frame while active and enabled; deltaTime is the frame's game time.
    virtual void Update(float /*deltaTime*/) {}
    // Seconds of game time until this component's Update next changes anything by itself
    // (0: every frame, while it moves or counts; infinity: only input or others change it).
    // A window with nothing due sleeps until its next event: a component whose Update
    // works over time must say so here.
    virtual float NextWake() const { return NeverWake; }
    static constexpr float NeverWake = std::numeric_limits<float>::infinity();
    // Called when the component's object is destroyed; must not touch other objects'
    // lifetimes beyond asking for Destroy.
    virtual void OnDestroy() {}

    // Timed routines owned by this component. They run during the frame's routine phase,
    // only while the component lives; a routine of a component on an inactive object waits.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Calls a method registered for this component's type by name, after delay seconds
    // (and then every rate seconds for InvokeRepeating). An unknown name logs a line.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();  // every pending call of this component
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Calls a registered method now; false (and a log line) when the type has none of that
    // name or the argument does not fit.
    bool CallMethod(std::string_view method, const MethodArg& arg = {});

private:
    friend class SceneObject;
    friend class World;
    friend class TypeRegistry;
    SceneObject* owner = nullptr;
    const TypeInfo* type = nullptr;
    bool enabled = true;
    bool awakened = false;
    bool started = false;
    bool live = false;       // OnEnable has run and OnDisable has not since
    bool destroyed = false;  // OnDestroy has run
};

// What a pointer or drag event carries.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position;       // current screen position, canvas pixels, y up
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the previous event
    // The camera that saw the press; null for the screen-space canvas (screen = world).
    const Camera* pressEventCamera = nullptr;
    Ref<SceneObject> pointerPress;  // the object whose handler took the press
    Ref<SceneObject> pointerDrag;   // the object whose handler takes the drag
    bool dragging = false;
};

// Pointer and drag handlers. The event system calls the first handler of the right kind on
// the hit object or its nearest ancestor; disabled components and inactive objects get none.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};
// Sent to the object that took the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};
// Sent after up, only when the release lands on the object that took the press and no drag
// began.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& event) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};

}  // namespace Engine
