// The world's private machinery shared by the engine's sources: the walk guard and the
// scheduler of timed routines and delayed calls. Not for use outside src/engine/.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/world.h"

namespace Engine {

// Marks the tree busy for the length of a walk; the outermost guard applies the changes
// that were queued meanwhile.
class World::WalkGuard {
public:
    explicit WalkGuard(World& world) : world(world) { ++world.walkDepth; }
    ~WalkGuard() {
        if (--world.walkDepth == 0) world.FlushQueuedChanges();
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    World& world;
};

// Timed routines and delayed calls. Entries hold a Ref to their component and are dropped
// once it is gone; they wait while its object is inactive and never run once it is being
// destroyed.
struct World::Scheduler {
    struct Entry {
        RoutineId id = 0;
        Ref<Component> owner;
        double due = 0;
        std::uint64_t order = 0;                     // ties between entries due at the same time
        std::function<std::optional<float>()> step;  // routines
        std::string method;                          // delayed calls
        float rate = 0;                              // repeated calls: seconds between
        bool repeating = false;
        bool done = false;
    };

    RoutineId Add(Component& owner, double due, std::function<std::optional<float>()> step,
                  std::string method, float rate, bool repeating);
    void Cancel(const Component& owner, bool routines, bool calls, std::string_view method);
    void Cancel(RoutineId id);
    bool Has(const Component& owner, std::string_view method) const;
    // Runs what is due at time now, in the order it fell due.
    void Run(double now);
    void Clear() { entries.clear(); }

    std::list<Entry> entries;
    RoutineId nextId = 1;
    std::uint64_t nextOrder = 0;
};

}  // namespace Engine
