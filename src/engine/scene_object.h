// Scene objects: the nodes of the scene tree, and their UI rectangles.
//
// Sections: RectTransform (layout and world placement) · SceneObject (hierarchy, activity,
// components, destruction).
//
// A parent owns its children and its components. While the world walks the tree (updates,
// event dispatch, routines), structural changes asked for from a callback (destroy, add a
// child, reparent) are queued and applied when the walk ends, never under the walker.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace Engine {

class Camera;
class Component;
class SceneObject;
class World;

// The rectangular layout of a UI object, as in a phone UI toolkit: the rectangle is placed
// inside the parent's rectangle by anchors (fractions of the parent's size), offsets from
// those anchors, and a pivot (a fraction of its own size) about which it rotates and scales.
// Positions are in world units (reference-canvas pixels, y up).
class RectTransform {
public:
    explicit RectTransform(SceneObject& owner) : owner(owner) {}

    // Authored layout. Size = parent size * (anchorMax - anchorMin) + sizeDelta; the pivot
    // sits at the anchor reference point plus anchoredPosition.
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    Vec2 AnchoredPosition() const { return anchoredPosition; }
    Vec2 SizeDelta() const { return sizeDelta; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);

    // Corners relative to the anchors: lower-left and upper-right.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // Actual size of the rectangle in its own (unscaled) space.
    Vec2 Size() const;
    void SetSize(Vec2 size);  // keeps the pivot where it is
    // The rectangle in its own space, relative to the pivot.
    Rect LocalRect() const;

    // Position of the pivot in the parent's space; z is carried along.
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);

    // Degrees about z; positive turns counter-clockwise on screen.
    float LocalRotation() const { return rotation; }
    void SetLocalRotation(float degrees);
    void Rotate(float degrees) { SetLocalRotation(rotation + degrees); }
    float WorldRotation() const;

    // Degrees the rectangle is turned about the vertical line through its pivot, its far
    // edge towards the viewer, as a door on its hinge: it is narrower by the cosine (its
    // children with it), and its own picture is drawn in perspective, taller at the far edge.
    float Swing() const { return swing; }
    void SetSwing(float degrees);

    Vec3 LocalScale() const { return scale; }
    void SetLocalScale(Vec3 s);
    Vec3 WorldScale() const;  // product of the local scales up to the root

    // Own space to world space (x, y); the inverse maps world points into own space.
    Affine LocalToWorld() const;
    Affine WorldToLocal() const { return LocalToWorld().Inverse(); }

    // Bottom-left, top-left, top-right, bottom-right, in world space.
    std::array<Vec3, 4> WorldCorners() const;
    // The rectangle spanned by the first and third world corners (drop areas).
    Rect WorldRect() const;
    // Whether a screen point, seen by camera (null: the screen-space canvas), lies inside
    // the rectangle as drawn (rotation and scale included).
    bool ContainsScreenPoint(Vec2 screen, const Camera* camera) const;

    // Where the ray through the screen point meets the rectangle's plane, in world space.
    // Empty when it does not meet it (a plane seen edge-on).
    std::optional<Vec3> ScreenPointToWorld(Vec2 screen, const Camera* camera) const;

private:
    friend class SceneObject;
    friend class Templates;
    void Invalidate();  // this rectangle and every descendant must recompute

    SceneObject& owner;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    float z = 0;
    float rotation = 0;
    float swing = 0;
    Vec3 scale{1, 1, 1};

    // World placement is computed on demand and kept until this rectangle or an ancestor
    // changes. A dirty rectangle's descendants are dirty too, so Invalidate can stop early.
    void Ensure() const;
    Vec2 ParentSize() const;
    const RectTransform* ParentRect() const;

    mutable bool dirty = true;
    mutable Affine cachedLocalToWorld;
    mutable Affine cachedParentToWorld;
    mutable Vec2 cachedSize;
    mutable Vec2 cachedLocalPosition;
    mutable float cachedWorldZ = 0;
    mutable float cachedWorldRotation = 0;
    mutable Vec3 cachedWorldScale{1, 1, 1};
    // cos and sin of the rotation they were taken for; moving objects rarely turn.
    mutable float trigRotation = 0, trigCos = 1, trigSin = 0;
};

class SceneObject final : public Object {
public:
    // Objects are made by World::CreateObject, SceneObject::AddChild or by instantiating
    // a template; never directly.
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    World& GetWorld() const { return world; }
    RectTransform& Rect() { return rect; }
    const RectTransform& Rect() const { return rect; }

    // Activity. Deactivating an object takes its whole subtree out of updates, events and
    // drawing; Awake runs for components of an object the first time it is active, and
    // OnEnable / OnDisable for the components whose active-and-enabled state changes.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Hierarchy.
    SceneObject* Parent() const { return parent; }
    std::size_t ChildCount() const { return children.size(); }
    SceneObject& Child(std::size_t index) const { return *children[index]; }
    // The direct child of that name, or the descendant at an "a/b/c" path; first match in
    // sibling order at each step. Inactive objects are found too.
    SceneObject* FindChild(std::string_view nameOrPath) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsDescendantOf(const SceneObject& ancestor) const;  // false for itself
    // Creates an empty child at the end of the children. During a walk the child joins the
    // tree when the walk ends; it can be set up at once.
    SceneObject& AddChild(std::string childName);
    // Moves this object under another parent (at the end of its children). With
    // keepWorldPosition the world position is kept, otherwise the local layout is.
    void SetParent(SceneObject& newParent, bool keepWorldPosition = false);

    // Components, in the order they were added.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component& AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // The first component of kind T (or derived from it) on this object.
    template <class T>
    T* GetComponent() const;
    // Every component of kind T on this object and below, depth-first, each object's
    // components before its children's; with includeInactive false only objects active in
    // the hierarchy are visited.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;  // this object first, then its ancestors

    // Asks for this object and its subtree to go at the end of the frame. Components get
    // OnDestroy then; their routines and pending calls never run again.
    void Destroy();
    bool IsDestroying() const { return destroying; }

private:
    friend class World;
    friend class RectTransform;
    friend class Component;
    friend class Templates;
    template <class T>
    void Collect(std::vector<T*>& out, bool includeInactive) const;
    void MarkDestroying();
    void AttachChild(std::unique_ptr<SceneObject> child, int index);
    std::unique_ptr<SceneObject> DetachChild(SceneObject& child);
    void PropagateActivity();

    World& world;
    std::string name;
    RectTransform rect{*this};
    bool activeSelf = true;
    bool destroying = false;
    bool awakened = false;
    bool syncing = false;  // its components are hearing OnEnable / OnDisable
    bool resync = false;   // a callback changed activity under it meanwhile
    SceneObject* parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
};

}  // namespace Engine

#include "engine/scene_object_inl.h"
