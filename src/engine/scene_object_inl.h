// Template members of SceneObject; included by scene_object.h.
#pragma once

#include "engine/component.h"
#include "engine/scene_object.h"

namespace Engine {

// The cast also accepts types derived from T; with several matches the one added first wins.
template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& component : components) {
        if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
}

template <class T>
void SceneObject::Collect(std::vector<T*>& out, bool includeInactive) const {
    // Checking activeSelf alone is enough: GetComponentsInChildren has checked the ancestors, and
    // an inactive object ends the descent into its subtree.
    if (!includeInactive && !activeSelf) return;
    for (const auto& component : components) {
        if (auto* found = dynamic_cast<T*>(component.get())) out.push_back(found);
    }
    for (const auto& child : children)
        child->Collect(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    Collect(out, includeInactive);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    // Gathers the full list and takes its front, so the order is the same depth-first one.
    std::vector<T*> all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    // Activity is not checked, so components on inactive ancestors are found too.
    for (const SceneObject* at = this; at; at = at->parent) {
        if (T* found = at->GetComponent<T>()) return found;
    }
    return nullptr;
}

}  // namespace Engine
