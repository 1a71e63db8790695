/*
 * Compares components by their objects' sibling index, settling identical and null pointers before
 * Owner() dereferences anything. Two different non-null components must both already be on an
 * object.
 */
#include "engine/component_sort.h"

#include "engine/component.h"
#include "engine/scene_object.h"

namespace Util {

int ComponentSort::Compare(const Engine::Component* lhs, const Engine::Component* rhs) {
    if (lhs == rhs) return 0;
    if (!lhs) return -1;
    if (!rhs) return 1;
    return rhs->Owner().SiblingIndex() < lhs->Owner().SiblingIndex() ? 1 : -1;
}

bool ComponentSort::operator()(const Engine::Component* lhs, const Engine::Component* rhs) const {
    if (lhs == rhs || !rhs) return false;
    if (!lhs) return true;
    return lhs->Owner().SiblingIndex() < rhs->Owner().SiblingIndex();
}

}  // namespace Util
