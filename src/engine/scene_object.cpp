// Sections: RectTransform (layout, cached world placement, screen points) · SceneObject
// (activity, hierarchy, queued structural changes, components, destruction).
#include "engine/scene_object.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace Engine {

// ---- RectTransform ----

const RectTransform* RectTransform::ParentRect() const {
    // The world's root has no parent, so callers must accept null here.
    return owner.parent ? &owner.parent->rect : nullptr;
}

Vec2 RectTransform::ParentSize() const {
    // With no parent the result is a default Vec2, so SetSize then has no parent share to
    // subtract.
    const RectTransform* parentRect = ParentRect();
    if (!parentRect) return {};
    parentRect->Ensure();
    return parentRect->cachedSize;
}

// Refreshes the cached placement if it is dirty. The parent is brought up to date first by
// recursion, so one call on a deep child may recompute the chain of dirty ancestors above it.
// Methods that read a cached member must come through here first.
void RectTransform::Ensure() const {
    if (!dirty) return;
    Affine parentToWorld;
    Rect parentLocal;
    float parentZ = 0, parentRotation = 0;
    Vec3 parentScale{1, 1, 1};
    if (const RectTransform* parentRect = ParentRect()) {
        parentRect->Ensure();
        parentToWorld = parentRect->cachedLocalToWorld;
        parentLocal = parentRect->LocalRect();
        parentZ = parentRect->cachedWorldZ;
        parentRotation = parentRect->cachedWorldRotation;
        parentScale = parentRect->cachedWorldScale;
    }
    const Vec2 span = anchorMax - anchorMin;
    // With a parent width of 800, anchors at 0.25 and 0.75 and a sizeDelta of 20, the width is 800
    // * 0.5 + 20 = 420.
    cachedSize = {parentLocal.width * span.x + sizeDelta.x,
                  parentLocal.height * span.y + sizeDelta.y};
    // The parent's rectangle is measured from its own pivot. With a parent width of 800 and pivot
    // 0.5, x starts at -400; anchors 0.25 to 0.75 and an own pivot of 0 then give -400 + 800 *
    // 0.25 = -200.
    const Vec2 reference{parentLocal.x + parentLocal.width * (anchorMin.x + span.x * pivot.x),
                         parentLocal.y + parentLocal.height * (anchorMin.y + span.y * pivot.y)};
    cachedLocalPosition = reference + anchoredPosition;
    // The starting values, cosine 1 and sine 0 for rotation 0, already agree, so an unrotated
    // rectangle does no trigonometry here.
    if (rotation != trigRotation) {
        const Affine r = Affine::Rotation(rotation);
        trigRotation = rotation;
        trigCos = r.a;
        trigSin = r.b;
    }
    // translate(local position) * rotate * scale, the swing narrowing x
    const float sx = swing != 0 ? scale.x * std::cos(swing * 3.14159265f / 180.0f) : scale.x;
    // Because the swing is folded into the matrix's x column, children are narrowed along with
    // this rectangle.
    const Affine local{trigCos * sx,      trigSin * sx,          -trigSin * scale.y,
                       trigCos * scale.y, cachedLocalPosition.x, cachedLocalPosition.y};
    cachedParentToWorld = parentToWorld;
    cachedLocalToWorld = parentToWorld * local;
    // Depth, rotation and scale are accumulated apart from the matrix: z is added without the
    // parent's scale, and the swing shows up in neither the world rotation nor the world scale.
    cachedWorldZ = parentZ + z;
    cachedWorldRotation = parentRotation + rotation;
    cachedWorldScale = {parentScale.x * scale.x, parentScale.y * scale.y, parentScale.z * scale.z};
    dirty = false;
}

// The early return relies on Ensure cleaning a parent before its child. Code that writes the
// fields directly or links in a subtree must clear dirty before calling this, as AttachChild does,
// or the cascade may stop at the first rectangle.
void RectTransform::Invalidate() {
    if (dirty) return;  // its descendants are dirty already
    dirty = true;
    for (const auto& child : owner.children)
        child->rect.Invalidate();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    anchorMin = v;
    Invalidate();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    anchorMax = v;
    Invalidate();
}
void RectTransform::SetPivot(Vec2 v) {
    pivot = v;
    Invalidate();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    anchoredPosition = v;
    Invalidate();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    sizeDelta = v;
    Invalidate();
}

// With anchoredPosition 10, sizeDelta 100 and pivot 0.5 on one axis, the lower offset is 10 - 50 =
// -40 and OffsetMax gives 10 + 50 = 60.
Vec2 RectTransform::OffsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}

Vec2 RectTransform::OffsetMax() const {
    return anchoredPosition + sizeDelta * Vec2{1 - pivot.x, 1 - pivot.y};
}

// Moves the lower-left corner and leaves the upper-right one in place, so size and pivot position
// both change. From offsets -40 and 60 with pivot 0.5, setting -20 shrinks sizeDelta from 100 to
// 80 and moves anchoredPosition from 10 to 20; the upper offset is still 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 offset = v - OffsetMin();
    sizeDelta = sizeDelta - offset;
    anchoredPosition = anchoredPosition + offset * Vec2{1 - pivot.x, 1 - pivot.y};
    Invalidate();
}

// The mirror of SetOffsetMin: the lower-left corner stays, and the pivot moves by its own fraction
// of the change.
void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 offset = v - OffsetMax();
    sizeDelta = sizeDelta + offset;
    anchoredPosition = anchoredPosition + offset * pivot;
    Invalidate();
}

Vec2 RectTransform::Size() const {
    Ensure();
    return cachedSize;
}

// Solves the size formula for sizeDelta using the parent's present size. Stretched over a parent
// 800 wide, a size of 300 stores -500. With spread anchors the rectangle still follows later
// changes of the parent's size.
void RectTransform::SetSize(Vec2 size) {
    sizeDelta = size - ParentSize() * (anchorMax - anchorMin);
    Invalidate();
}

// A width of 200 with pivot 0.25 runs from -50 to 150.
Rect RectTransform::LocalRect() const {
    Ensure();
    return {-pivot.x * cachedSize.x, -pivot.y * cachedSize.y, cachedSize.x, cachedSize.y};
}

Vec3 RectTransform::LocalPosition() const {
    Ensure();
    return {cachedLocalPosition.x, cachedLocalPosition.y, z};
}

void RectTransform::SetLocalPosition(Vec3 p) {
    Ensure();
    // What remains after taking off anchoredPosition is the anchor reference point, which does not
    // depend on anchoredPosition. It must be read before the new value is stored.
    const Vec2 reference = cachedLocalPosition - anchoredPosition;
    anchoredPosition = p.XY() - reference;
    z = p.z;
    Invalidate();
}

Vec3 RectTransform::WorldPosition() const {
    Ensure();
    return {cachedLocalToWorld.tx, cachedLocalToWorld.ty, cachedWorldZ};
}

void RectTransform::SetWorldPosition(Vec3 p) {
    Ensure();
    const Vec2 local = cachedParentToWorld.Inverse().Apply(p.XY());
    // cachedWorldZ - z is the parent's world depth, so taking it off p.z leaves the local depth.
    SetLocalPosition({local.x, local.y, p.z - (cachedWorldZ - z)});
}

void RectTransform::SetLocalRotation(float degrees) {
    rotation = degrees;
    Invalidate();
}

float RectTransform::WorldRotation() const {
    Ensure();
    return cachedWorldRotation;
}

void RectTransform::SetSwing(float degrees) {
    swing = degrees;
    Invalidate();
}

void RectTransform::SetLocalScale(Vec3 s) {
    scale = s;
    Invalidate();
}

Vec3 RectTransform::WorldScale() const {
    Ensure();
    return cachedWorldScale;
}

Affine RectTransform::LocalToWorld() const {
    Ensure();
    return cachedLocalToWorld;
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    const Rect r = LocalRect();
    // LocalRect has just run Ensure, so the cached matrix and depth read from here on are current.
    const Affine& m = cachedLocalToWorld;
    const Vec2 bl = m.Apply({r.x, r.y});
    const Vec2 tl = m.Apply({r.x, r.y + r.height});
    const Vec2 tr = m.Apply({r.x + r.width, r.y + r.height});
    const Vec2 br = m.Apply({r.x + r.width, r.y});
    const float wz = cachedWorldZ;
    return {Vec3{bl.x, bl.y, wz}, Vec3{tl.x, tl.y, wz}, Vec3{tr.x, tr.y, wz}, Vec3{br.x, br.y, wz}};
}

Rect RectTransform::WorldRect() const {
    const std::array<Vec3, 4> c = WorldCorners();
    // A half turn or a negative scale swaps the opposite corners, hence the min and max. The
    // result is not a bounding box: a square turned by 45 degrees has its first and third corners
    // on one vertical line, which gives width 0.
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Without a camera, screen and canvas coordinates are the same. A camera whose matrix is singular
// gives no point, and both callers treat that as a miss.
std::optional<Vec2> ScreenToCanvas(Vec2 screen, const Camera* camera) {
    if (!camera) return screen;
    if (camera->screenToWorld.Determinant() == 0) return std::nullopt;
    return camera->screenToWorld.Apply(screen);
}

}  // namespace

bool RectTransform::ContainsScreenPoint(Vec2 screen, const Camera* camera) const {
    const std::optional<Vec2> world = ScreenToCanvas(screen, camera);
    if (!world) return false;
    // Ensure runs inside LocalRect, so this call has to come before the cached matrix is read
    // below.
    const Rect r = LocalRect();
    // A rectangle scaled to nothing covers no point.
    if (cachedLocalToWorld.Determinant() == 0) return false;
    return r.Contains(cachedLocalToWorld.Inverse().Apply(*world));
}

std::optional<Vec3> RectTransform::ScreenPointToWorld(Vec2 screen, const Camera* camera) const {
    const std::optional<Vec2> world = ScreenToCanvas(screen, camera);
    Ensure();
    // The canvas is flat: the ray meets the plane unless the rectangle is collapsed to a
    // line (the 2D form of a plane seen edge-on).
    if (!world || cachedLocalToWorld.Determinant() == 0) return std::nullopt;
    return Vec3{world->x, world->y, cachedWorldZ};
}

// ---- SceneObject ----

SceneObject::SceneObject(World& world, std::string name) : world(world), name(std::move(name)) {}

// Destroying the component list needs the complete Component type, which the header's forward
// declaration does not give.
SceneObject::~SceneObject() = default;

// Nothing is cached: each call climbs the parent links. An object whose join is still queued has
// its parent link already and gets the answer it will have in the tree.
bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* at = this; at; at = at->parent) {
        if (!at->activeSelf) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    // Setting the same value again must not set off another round of activity changes.
    if (activeSelf == active) return;
    activeSelf = active;
    PropagateActivity();
}

// Uses the hierarchy's state, not activeSelf alone: an object switched on under an inactive
// ancestor takes the second branch and is not awakened.
void SceneObject::PropagateActivity() {
    if (ActiveInHierarchy()) {
        world.Awaken(*this);  // OnEnable follows the Awakes
    } else {
        world.SyncActivity(*this);
    }
}

// Descends one name per step without going back: if the first child named "a" has no "b", "a/b"
// gives null even when a later "a" has one. An empty step matches nothing, so "", "/a", "a/" and
// "a//b" all give null.
SceneObject* SceneObject::FindChild(std::string_view nameOrPath) const {
    const SceneObject* at = this;
    std::size_t begin = 0;
    while (true) {
        const std::size_t slash = nameOrPath.find('/', begin);
        // On the last step slash is npos and the length is huge; substr cuts it at the end of the
        // string.
        const std::string_view step = nameOrPath.substr(begin, slash - begin);
        const SceneObject* next = nullptr;
        if (!step.empty()) {
            for (const auto& child : at->children) {
                if (child->name == step) {
                    next = child.get();
                    break;
                }
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) return const_cast<SceneObject*>(at);
        begin = slash + 1;
    }
}

int SceneObject::SiblingIndex() const {
    if (!parent) return 0;
    for (std::size_t i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].get() == this) return static_cast<int>(i);
    }
    return static_cast<int>(parent->children.size());  // still joining its parent
}

void SceneObject::SetSiblingIndex(int index) {
    if (!parent) return;
    // During a walk the sibling list must not shift under the walker, so the wish is queued with
    // its raw index.
    if (world.MustQueue(*this)) {
        World::QueuedChange change{
            World::QueuedChange::Kind::SiblingIndex, nullptr, this, nullptr, index, false};
        world.Queue(std::move(change));
        return;
    }
    auto& siblings = parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& sibling) { return sibling.get() == this; });
    if (it == siblings.end()) return;
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    // The index counts the list without this object. Moving A in A B C to index 1 gives B A C; a
    // negative or too large index means the end.
    const std::size_t at =
        index < 0 ? siblings.size() : std::min(static_cast<std::size_t>(index), siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

void SceneObject::SetAsLastSibling() {
    SetSiblingIndex(-1);
}

void SceneObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* at = parent; at; at = at->parent) {
        if (at == &ancestor) return true;
    }
    return false;
}

SceneObject& SceneObject::AddChild(std::string childName) {
    auto child = std::make_unique<SceneObject>(world, std::move(childName));
    // The reference is to the heap object itself, so it stays valid when ownership moves to the
    // queue or to the children.
    SceneObject& added = *child;
    // Parent known at once, so that the child can be laid out and set up before it joins.
    child->parent = this;
    if (world.MustQueue(*this)) {
        World::QueuedChange change{
            World::QueuedChange::Kind::Attach, std::move(child), &added, this, -1, false};
        world.Queue(std::move(change));
    } else {
        AttachChild(std::move(child), -1);
    }
    return added;
}

// Takes ownership, places the child (a negative index means last) and then settles its activity.
// The order matters: the activity step may awaken components, which must find the child already
// linked and its layout marked stale.
void SceneObject::AttachChild(std::unique_ptr<SceneObject> child, int index) {
    SceneObject& added = *child;
    child->parent = this;
    const std::size_t at =
        index < 0 ? children.size() : std::min(static_cast<std::size_t>(index), children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
    added.rect.dirty = false;  // force the cascade: it may have been laid out while joining
    added.rect.Invalidate();
    // A child that joins a dying parent shares its fate: it is marked and handed to the world for
    // destruction, and is not awakened.
    if (destroying && !added.destroying) {
        added.MarkDestroying();
        world.RequestDestroy(added);
        return;
    }
    added.PropagateActivity();
}

// Hands ownership to the caller, or null if the object is not in the list. The layout is left as
// it was; AttachChild invalidates it under the new parent.
std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject& child) {
    auto it = std::find_if(children.begin(), children.end(),
                           [&child](const auto& c) { return c.get() == &child; });
    if (it == children.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    children.erase(it);
    out->parent = nullptr;
    return out;
}

void SceneObject::SetParent(SceneObject& newParent, bool keepWorldPosition) {
    if (!parent) {
        Log::Error("engine", "Object \"" + name + "\" has no parent and cannot be moved.");
        return;
    }
    // Such a move would make an object its own ancestor, and the loops that climb the parent links
    // would not end.
    if (&newParent == this || newParent.IsDescendantOf(*this)) {
        Log::Error("engine", "Object \"" + name + "\" cannot be moved under \"" + newParent.name +
                                 "\", which is itself or one of its descendants.");
        return;
    }
    assert(&newParent.world == &world);
    // Both ends count, since one child list loses an entry and the other gains one.
    if (world.MustQueue(*this) || world.MustQueue(newParent)) {
        World::QueuedChange change{
            World::QueuedChange::Kind::Reparent, nullptr, this, &newParent, -1, keepWorldPosition};
        world.Queue(std::move(change));
        return;
    }
    // The world placement is read before detaching, which clears the parent link it is computed
    // from.
    const Vec3 worldPosition = rect.WorldPosition();
    const float worldRotation = rect.WorldRotation();
    const Vec3 worldScale = rect.WorldScale();
    std::unique_ptr<SceneObject> self = parent->DetachChild(*this);
    if (!self) {
        // Still joining its first parent: take it from the queue.
        for (World::QueuedChange& change : world.queued) {
            if (change.child.get() == this) self = std::move(change.child);
        }
    }
    if (!self) return;
    newParent.AttachChild(std::move(self), -1);
    // Turns the saved world values into local ones under the new parent. World rotation 30 under a
    // parent at 10 becomes 20, and world scale 2 under a parent scale of 4 becomes 0.5.
    if (keepWorldPosition) {
        const Vec3 parentScale = newParent.rect.WorldScale();
        // A parent scale of zero cannot be divided out, so the world value is kept as the local
        // one.
        const auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
        rect.SetLocalRotation(worldRotation - newParent.rect.WorldRotation());
        rect.SetLocalScale({divide(worldScale.x, parentScale.x),
                            divide(worldScale.y, parentScale.y),
                            divide(worldScale.z, parentScale.z)});
        rect.SetWorldPosition(worldPosition);
    }
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    assert(component && !component->owner);
    Component& added = *component;
    added.owner = this;
    if (!added.type) added.type = TypeRegistry::Instance().TypeOf(added);
    components.push_back(std::move(component));
    // During a template build the fields are loaded after this call, so waking here would run
    // Awake on unset values. The finished tree is awakened later, when Instantiate attaches or
    // queues it.
    if (world.buildDepth == 0 && !destroying && ActiveInHierarchy()) {
        world.AwakeComponent(added);
        world.SyncActivity(*this, &added);
    }
    return added;
}

void SceneObject::Destroy() {
    if (!parent && this == &world.Root()) {
        Log::Error("engine", "The world's root object cannot be destroyed.");
        return;
    }
    if (destroying) return;
    // The whole subtree is marked at once, so IsDestroying is true from here on although the
    // objects are still there. The mark also makes a second Destroy do nothing and stops
    // AddComponent from waking new components.
    MarkDestroying();
    world.RequestDestroy(*this);
}

void SceneObject::MarkDestroying() {
    destroying = true;
    for (const auto& child : children)
        child->MarkDestroying();
}

}  // namespace Engine
