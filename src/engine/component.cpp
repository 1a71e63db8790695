// Components: their place on an object, their routines and delayed calls, and calls of
// registered methods by name.
#include "engine/component.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "engine/world_internal.h"

namespace Engine {

Routine Routine::After(float seconds, std::function<void()> fn) {
    Routine routine;
    routine.firstDelay = seconds;
    // The wrapper is a filled step even when fn is empty, so StartRoutine accepts it and the
    // routine simply does nothing. Returning no next delay is what ends it after one run.
    routine.step = [fn = std::move(fn)]() -> std::optional<float> {
        if (fn) fn();
        return std::nullopt;
    };
    return routine;
}

RectTransform& Component::Rect() const {
    return owner->Rect();
}

World& Component::GetWorld() const {
    return owner->GetWorld();
}

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    // The flag is already changed here, so SyncActivity sees the new state. Before the component
    // is added to an object there is nothing to sync and only the flag is kept.
    if (owner) GetWorld().SyncActivity(*owner, this);
}

bool Component::IsActiveAndEnabled() const {
    // The owner test must come before the two that read through it; a component on no object is
    // never active.
    return enabled && owner && !owner->IsDestroying() && owner->ActiveInHierarchy();
}

bool Component::StartNow() {
    if (started) return true;
    if (!awakened || destroyed || !IsActiveAndEnabled()) return false;
    // The frame's own start pass skips what has started.
    started = true;
    Start();
    return true;
}

namespace {

// Names a component for log lines, as in: Engine.Button on "Play". It copes with a missing type or
// owner because it also serves warnings about components not yet added to an object, where Owner()
// would dereference null.
std::string Describe(const Component& component) {
    const TypeInfo* type = component.Type();
    const std::string kind = type ? type->Name() : std::string("an unregistered component");
    if (!component.HasOwner()) return kind + " on no object";
    return kind + " on \"" + component.Owner().Name() + "\"";
}

// Routines and calls belong to a component on an object; one not yet added has no world.
bool Owned(const Component& component) {
    if (component.HasOwner()) return true;
    Log::Warning("engine", Describe(component) +
                               " cannot schedule anything before it is added to an object.");
    return false;
}

const char* ArgName(ArgKind kind) {
    switch (kind) {
        case ArgKind::String:
            return "a string";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::None:
            break;
    }
    return "nothing";
}

// The argument converted to what the method takes, if it fits. Numbers convert between int
// and float when nothing is lost; a method without a parameter ignores what it is given.
bool Fit(ArgKind kind, const MethodArg& arg, MethodArg& out) {
    switch (kind) {
        case ArgKind::None:
            out = std::monostate{};
            return true;
        case ArgKind::String:
            if (!std::holds_alternative<std::string>(arg)) return false;
            out = arg;
            return true;
        case ArgKind::Bool:
            if (!std::holds_alternative<bool>(arg)) return false;
            out = arg;
            return true;
        case ArgKind::Int:
            if (std::holds_alternative<int>(arg)) {
                out = arg;
                return true;
            }
            // A float fits only if it survives the trip to int and back: 3.0 becomes 3 and is
            // taken, while 2.5 becomes 2, compares unequal and is refused.
            if (const float* f = std::get_if<float>(&arg);
                f && *f == static_cast<float>(static_cast<int>(*f))) {
                out = static_cast<int>(*f);
                return true;
            }
            return false;
        case ArgKind::Float:
            if (std::holds_alternative<float>(arg)) {
                out = arg;
                return true;
            }
            if (const int* i = std::get_if<int>(&arg)) {
                out = static_cast<float>(*i);
                return true;
            }
            return false;
    }
    return false;
}

const MethodInfo* FindMethodOrLog(const Component& component, std::string_view method) {
    const TypeInfo* type = component.Type();
    const MethodInfo* found = type ? type->FindMethod(method) : nullptr;
    if (!found) {
        Log::Warning("engine", "Method \"" + std::string(method) + "\" not found on " +
                                   Describe(component) + ".");
    }
    return found;
}

}  // namespace

bool Component::CallMethod(std::string_view method, const MethodArg& arg) {
    const MethodInfo* found = FindMethodOrLog(*this, method);
    if (!found) return false;
    MethodArg fitted;
    if (!Fit(found->arg, arg, fitted)) {
        // An empty argument is reported as missing and one of the wrong kind by the kind expected,
        // such as "must be an int". A method without a parameter never gets here, since Fit
        // accepts anything for it.
        const bool missing = std::holds_alternative<std::monostate>(arg);
        Log::Warning("engine",
                     std::string(method) + ": argument 1 " +
                         (missing ? "missing" : std::string("must be ") + ArgName(found->arg)) +
                         " (" + Describe(*this) + ").");
        return false;
    }
    found->call(*this, fitted);
    return true;
}

RoutineId Component::StartRoutine(Routine routine) {
    // 0 is the id of a routine that was refused, either for having no step or for having no object
    // to run on.
    if (!routine.step || !Owned(*this)) return 0;
    World& w = GetWorld();
    // The scheduler takes a due time on the world's clock, not a delay: at clock 10 a firstDelay
    // of 2.5 is due at 12.5. A negative delay counts as zero, so nothing is due in the past.
    return w.scheduler->Add(*this, w.clock + std::max(0.0f, routine.firstDelay),
                            std::move(routine.step), {}, 0, false);
}

void Component::StopRoutine(RoutineId id) {
    if (owner) GetWorld().scheduler->Cancel(id);
}

void Component::StopAllRoutines() {
    // The two flags choose between routines and calls by name. This pair leaves pending Invoke
    // calls alone; CancelInvoke passes them the other way round and leaves routines alone.
    if (owner) GetWorld().scheduler->Cancel(*this, true, false, {});
}

void Component::Invoke(std::string_view method, float delay) {
    // The lookup only checks the name, so that a misspelt one is logged where it is scheduled and
    // not when the delay runs out. What gets queued is the name itself.
    const MethodInfo* found = FindMethodOrLog(*this, method);
    if (!found || !Owned(*this)) return;
    World& w = GetWorld();
    // The name is copied into a string because the view may not outlive the wait. The empty step
    // marks this entry as a call by name.
    w.scheduler->Add(*this, w.clock + std::max(0.0f, delay), {}, std::string(method), 0, false);
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    const MethodInfo* found = FindMethodOrLog(*this, method);
    if (!found || !Owned(*this)) return;
    World& w = GetWorld();
    // A rate of zero or less would run every frame forever; it calls once instead.
    w.scheduler->Add(*this, w.clock + std::max(0.0f, delay), {}, std::string(method), rate,
                     rate > 0);
}

void Component::CancelInvoke() {
    if (owner) GetWorld().scheduler->Cancel(*this, false, true, {});
}

void Component::CancelInvoke(std::string_view method) {
    if (owner) GetWorld().scheduler->Cancel(*this, false, true, method);
}

bool Component::IsInvoking(std::string_view method) const {
    // Without an owner nothing can have been scheduled, so the answer is false.
    return owner && GetWorld().scheduler->Has(*this, method);
}

}  // namespace Engine
