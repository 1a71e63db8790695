// The event system: hit testing and the press, click and drag sequence.
#include "engine/event_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/registry.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "engine/world_internal.h"

namespace Engine {
namespace {

// Queues raw pointer input and replays it in arrival order as handler calls on scene objects.
// Dispatch takes each input off the queue, Handle finds the state kept for its pointer id, and
// Down, Move and Up advance that state. Down picks the press, click and drag targets from one hit
// test; Move and Up read them back through Refs, since handlers run in between and may destroy
// objects.
bool IsKind(const Component& component, const TypeInfo* kind) {
    for (const TypeInfo* at = component.Type(); at; at = at->Base()) {
        if (at == kind) return true;
    }
    return false;
}

struct HitWalk {
    Vec2 screen;
    const Camera* camera = nullptr;
    // Scroll views clip hits to their viewports; the kind is looked up once a walk, and a
    // world whose kinds are not registered has none to clip by.
    const TypeInfo* scrollView = nullptr;
    // Used as a stack: Visit cuts it back to its own mark on leaving, so the viewports of one
    // subtree never clip a sibling's.
    std::vector<const SceneObject*> viewports;
    SceneObject* best = nullptr;
};

// Draw order: parents before children, siblings in order; the last hit is the topmost.
void Visit(SceneObject& object, HitWalk& walk) {
    if (!object.ActiveSelf() || object.IsDestroying()) return;
    const std::size_t mark = walk.viewports.size();
    if (walk.scrollView) {
        for (const auto& component : object.Components()) {
            if (!component->IsEnabled() || !IsKind(*component, walk.scrollView)) continue;
            const auto& view = static_cast<const ScrollView&>(*component);
            // A scroll view without a viewport clips at its own object. The push comes before the
            // clip test below, so it already counts for this object.
            const SceneObject* viewport = view.viewport ? view.viewport.Get() : &object;
            walk.viewports.push_back(viewport);
        }
    }
    const bool clips =
        std::find(walk.viewports.begin(), walk.viewports.end(), &object) != walk.viewports.end();
    const bool inside = object.Rect().ContainsScreenPoint(walk.screen, walk.camera);
    // Returning here leaves out the whole subtree. An object that is not a viewport still has its
    // children visited when the point is outside it, as they may reach beyond its rectangle.
    if (clips && !inside) {
        walk.viewports.resize(mark);
        return;
    }
    if (inside) {
        for (const auto& component : object.Components()) {
            const auto* graphic = dynamic_cast<const Graphic*>(component.get());
            if (graphic && graphic->raycastTarget && graphic->IsEnabled()) {
                // Set before the children are visited, so a hit further down replaces it: a label
                // inside a button wins over the button, and FindHandlerObject climbs back up from
                // the label.
                walk.best = &object;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Visit(object.Child(i), walk);
    walk.viewports.resize(mark);
}

template <class Handler>
SceneObject* FindHandlerObject(SceneObject* from) {
    for (SceneObject* at = from; at; at = at->Parent()) {
        for (const auto& component : at->Components()) {
            if (component->IsActiveAndEnabled() && dynamic_cast<Handler*>(component.get()))
                return at;
        }
    }
    return nullptr;
}

// Calls every handler of the kind on the object; each is checked again just before its
// call, since an earlier one may have disabled or destroyed it.
template <class Handler, class Call>
void Send(SceneObject* object, Call call) {
    if (!object) return;
    // Collected first, so that a handler which adds or removes components does not disturb the
    // loop over them.
    std::vector<Ref<Component>> handlers;
    for (const auto& component : object->Components()) {
        if (dynamic_cast<Handler*>(component.get())) handlers.emplace_back(component.get());
    }
    for (const Ref<Component>& ref : handlers) {
        Component* component = ref.Get();
        if (!component || !component->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(component));
    }
}

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

void EventSystem::PointerDown(Vec2 screen, int pointerId) {
    queue.push_back({Kind::Down, screen, pointerId});
}

void EventSystem::PointerMove(Vec2 screen, int pointerId) {
    queue.push_back({Kind::Move, screen, pointerId});
}

void EventSystem::PointerUp(Vec2 screen, int pointerId) {
    queue.push_back({Kind::Up, screen, pointerId});
}

SceneObject* EventSystem::HitTest(Vec2 screen) const {
    HitWalk walk;
    walk.screen = screen;
    walk.camera = camera;
    walk.scrollView = TypeRegistry::Instance().Find("Engine.ScrollView");
    Visit(world.Root(), walk);
    return walk.best;
}

void EventSystem::Dispatch() {
    while (!queue.empty()) {
        // Copied and popped before handling, so a handler may queue more input; this same loop
        // then runs it.
        const Input input = queue.front();
        queue.pop_front();
        Handle(input);
    }
}

void EventSystem::Handle(const Input& input) {
    PointerState& state = pointers[input.pointerId];
    switch (input.kind) {
        case Kind::Down:
            // A second down without an up: the first press ends where it was.
            if (state.pressed) Up(state, state.data.position);
            Down(state, input.position, input.pointerId);
            break;
        case Kind::Move:
            Move(state, input.position);
            break;
        case Kind::Up:
            Up(state, input.position);
            pointers.erase(input.pointerId);
            break;
    }
}

void EventSystem::Down(PointerState& state, Vec2 position, int pointerId) {
    state = PointerState{};
    state.pressed = true;
    PointerEventData& data = state.data;
    data.pointerId = pointerId;
    data.position = position;
    data.pressPosition = position;
    data.pressEventCamera = camera;
    SceneObject* hit = HitTest(position);
    state.pressHit = hit;
    SceneObject* downTarget = FindHandlerObject<IPointerDownHandler>(hit);
    SceneObject* clickTarget = FindHandlerObject<IPointerClickHandler>(hit);
    state.clickTarget = clickTarget;
    // Without a down handler, the click handler's object stands as the pressed one.
    data.pointerPress = downTarget ? downTarget : clickTarget;
    data.pointerDrag = FindHandlerObject<IDragHandler>(hit);
    Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(PointerState& state, Vec2 position) {
    if (!state.pressed) return;
    PointerEventData& data = state.data;
    // Taken before position is overwritten: from (10, 10) to (13, 14) gives (3, 4).
    data.delta = position - data.position;
    data.position = position;
    SceneObject* dragTarget = data.pointerDrag.Get();
    if (!dragTarget) return;
    // Strictly more than the threshold: a press at (0, 0) moved to (6, 8) is exactly 10 away and
    // starts nothing, while (6, 9), about 10.8, sends begin-drag and the first drag in the same
    // move.
    if (!data.dragging && Distance(position, data.pressPosition) > DragThreshold) {
        data.dragging = true;
        Send<IBeginDragHandler>(dragTarget, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    }
    if (data.dragging) {
        // Read from the Ref again, as a begin-drag handler may have destroyed the object; Send
        // ignores null.
        Send<IDragHandler>(data.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

void EventSystem::Up(PointerState& state, Vec2 position) {
    if (!state.pressed) return;
    state.pressed = false;
    PointerEventData& data = state.data;
    data.delta = position - data.position;
    data.position = position;
    SceneObject* upTarget = FindHandlerObject<IPointerUpHandler>(state.pressHit.Get());
    Send<IPointerUpHandler>(upTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Dragging starts only with a drag target, so a long slide without one can still click.
    if (!data.dragging) {
        SceneObject* pressed = state.clickTarget.Get();
        // Hit-tested after the up handlers ran, so their changes to the scene count. Handler
        // objects are compared, not hit objects: pressing a button's label and releasing on its
        // icon still clicks.
        if (pressed && FindHandlerObject<IPointerClickHandler>(HitTest(position)) == pressed) {
            Send<IPointerClickHandler>(pressed,
                                       [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        }
    }
    if (data.dragging) {
        Send<IEndDragHandler>(data.pointerDrag.Get(),
                              [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
}

}  // namespace Engine
