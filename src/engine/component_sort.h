// Orders components by the sibling index of their scene objects, none first.
#pragma once

namespace Engine {
class Component;
}

namespace Util {

class ComponentSort {
public:
    // 0 for the same component (or both none); -1 when lhs is none; 1 when rhs is none;
    // otherwise 1 when rhs's sibling index is smaller than lhs's, else -1. Never 0 for two
    // different components.
    static int Compare(const Engine::Component* lhs, const Engine::Component* rhs);

    // A strict weak order for std::sort and friends: equal sibling indexes are not "less",
    // so objects under different parents that share an index stay a valid ordering.
    bool operator()(const Engine::Component* lhs, const Engine::Component* rhs) const;
};

}  // namespace Util
