// Sections: Scheduler · World (construction, queued changes, lifecycle, the frame,
// instantiation, teardown).
#include "engine/world.h"

#include <algorithm>
#include <cassert>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/world_internal.h"

namespace Engine {

// ---- Scheduler ----

RoutineId World::Scheduler::Add(Component& owner, double due,
                                std::function<std::optional<float>()> step, std::string method,
                                float rate, bool repeating) {
    Entry entry;
    entry.id = nextId++;
    entry.owner = &owner;
    entry.due = due;
    entry.order = nextOrder++;
    entry.step = std::move(step);
    entry.method = std::move(method);
    entry.rate = rate;
    entry.repeating = repeating;
    // The entries live in a list, so a step or call that adds one while Run is going leaves the
    // iterators Run holds valid. The new entry is not in the batch Run has already picked and
    // waits for a later Run.
    entries.push_back(std::move(entry));
    return entries.back().id;
}

// Marks matching entries instead of erasing them, because a step may cancel itself while its own
// function is still executing. The next Run erases what is marked. The two flags choose between
// routines (entries with a step) and calls by name, and an empty method matches every entry of the
// chosen kinds.
void World::Scheduler::Cancel(const Component& owner, bool routines, bool calls,
                              std::string_view method) {
    for (Entry& entry : entries) {
        if (entry.done || entry.owner.Get() != &owner) continue;
        const bool isRoutine = static_cast<bool>(entry.step);
        if (isRoutine ? !routines : !calls) continue;
        if (!method.empty() && entry.method != method) continue;
        entry.done = true;
    }
}

void World::Scheduler::Cancel(RoutineId id) {
    for (Entry& entry : entries) {
        if (entry.id == id) entry.done = true;
    }
}

bool World::Scheduler::Has(const Component& owner, std::string_view method) const {
    for (const Entry& entry : entries) {
        // Entries with a step are routines and do not count here, even if they carry the same
        // method name.
        if (!entry.done && !entry.step && entry.owner.Get() == &owner && entry.method == method) {
            return true;
        }
    }
    return false;
}

void World::Scheduler::Run(double now) {
    // What falls due now, fixed before anything runs: what these start waits for a later frame.
    std::vector<std::list<Entry>::iterator> due;
    for (auto it = entries.begin(); it != entries.end();) {
        Component* owner = it->owner.Get();
        // Entries that are cancelled or whose owner is gone or going are dropped here. This is
        // safe only because nothing has run yet and no iterator has been stored for an erased
        // entry.
        if (it->done || !owner || owner->Owner().IsDestroying()) {
            it = entries.erase(it);
            continue;
        }
        // An entry whose owner is inactive stays in the list past its due time, so it runs in the
        // first Run after the owner is active again.
        if (it->due <= now && owner->Owner().ActiveInHierarchy()) due.push_back(it);
        ++it;
    }
    // Equal due times fall back to order, which is renewed at each reschedule. An entry that has
    // just run therefore goes behind others waiting for the same moment.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    for (auto it : due) {
        Entry& entry = *it;
        Component* owner = entry.owner.Get();
        // An earlier entry may have cancelled this one, destroyed or deactivated its owner.
        if (entry.done || !owner || owner->Owner().IsDestroying() ||
            !owner->Owner().ActiveInHierarchy()) {
            continue;
        }
        if (entry.step) {
            const std::optional<float> next = entry.step();
            // The step returns the seconds until its next turn, or nothing when it has finished.
            // done is tested again because the step may have cancelled itself. A wait of zero or
            // less becomes due at now, which still means the next Run, since this batch is fixed.
            if (next && !entry.done) {
                entry.due = now + std::max(0.0f, *next);
                entry.order = nextOrder++;
            } else {
                entry.done = true;
            }
        } else {
            if (entry.repeating) {
                // Adding to due rather than to now keeps the rhythm despite uneven frames. With
                // due 1.0 and rate 0.5, a run at 1.2 gives 1.5, while a run at 2.3 finds 1.5
                // already past and gives 2.8.
                entry.due += entry.rate;
                // A long frame does not make a backlog of calls.
                if (entry.due <= now) entry.due = now + entry.rate;
                entry.order = nextOrder++;
            } else {
                // Marked before the call is made, so the method can ask Has about itself and get
                // false, or schedule itself again without this entry getting in the way.
                entry.done = true;
            }
            const std::string method = entry.method;  // the call may cancel (and so free) it
            owner->CallMethod(method);
        }
    }
}

// ---- World ----

World::World(std::filesystem::path contentRoot)
    : resources(std::move(contentRoot)),
      templates(*this),
      events(*this),
      scheduler(std::make_unique<Scheduler>()),
      silentAudio(std::make_unique<SilentAudioOutput>()) {
    // The members built in the initialiser list received the world before this point, so their
    // constructors cannot rely on root. Anchors and pivot at zero make the root's rectangle run
    // from its origin to ReferenceSize.
    root = std::make_unique<SceneObject>(*this, "Root");
    RectTransform& r = root->Rect();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetAnchoredPosition({0, 0});
    r.SetSizeDelta(ReferenceSize);
    // audio points at the silent output until another is set, so Audio can return a reference
    // without a null check.
    audio = silentAudio.get();
}

World::~World() {
    // Done in the destructor's body so that the world's members still exist while OnDestroy
    // callbacks run.
    TearDown();
}

void World::TearDown() {
    // Everything goes, and every component that woke hears of it first.
    ++walkDepth;
    // Marking comes before any callback, so code run from OnDisable or OnDestroy already sees the
    // whole tree as going.
    root->MarkDestroying();
    for (QueuedChange& change : queued) {
        if (change.child) change.child->MarkDestroying();
    }
    NotifyDestroy(*root);
    for (QueuedChange& change : queued) {
        if (change.child) NotifyDestroy(*change.child);
    }
    // Objects are freed only after the notifications above, so a callback can still reach other
    // objects in the tree.
    queued.clear();
    root.reset();
    scheduler->Clear();
    pendingStart.clear();
    animated.clear();
    destroyQueue.clear();
    --walkDepth;
}

void World::SetAudioOutput(AudioOutput* output) {
    // The world keeps a plain pointer and does not own the output, so the caller must keep it
    // alive while it is set. Null goes back to the silent one.
    audio = output ? output : silentAudio.get();
}

AudioOutput& World::Audio() {
    return *audio;
}

// A change has to wait only when a walk is under way and the object hangs under root. An object
// whose topmost ancestor is something else, such as one not attached yet, is not being walked and
// can be changed at once.
bool World::MustQueue(const SceneObject& object) const {
    if (walkDepth == 0) return false;
    const SceneObject* top = &object;
    while (top->parent)
        top = top->parent;
    return top == root.get();
}

void World::Queue(QueuedChange change) {
    queued.push_back(std::move(change));
}

void World::FlushQueuedChanges() {
    // Applying a change can run Awake, which can queue more; a later pass takes those.
    for (int pass = 0; !queued.empty() && pass < 1000; ++pass) {
        // The batch is taken out first, because a callback that queues another change would
        // otherwise grow the vector this loop is reading. Changes apply in the order they were
        // asked for, and one whose target or object has died meanwhile is dropped.
        std::vector<QueuedChange> batch = std::move(queued);
        queued.clear();
        for (QueuedChange& change : batch) {
            SceneObject* target = change.target.Get();
            switch (change.kind) {
                case QueuedChange::Kind::Attach:
                    // The parent is alive until the end of the frame, which comes later.
                    if (change.child && target)
                        target->AttachChild(std::move(change.child), change.index);
                    break;
                case QueuedChange::Kind::Reparent:
                    if (SceneObject* object = change.object.Get(); object && target) {
                        object->SetParent(*target, change.keepWorldPosition);
                    }
                    break;
                case QueuedChange::Kind::SiblingIndex:
                    if (SceneObject* object = change.object.Get())
                        object->SetSiblingIndex(change.index);
                    break;
            }
        }
    }
}

// Only records the request. The object stays in the tree until DestroyPending at the end of the
// step, so pointers held by the running frame remain usable.
void World::RequestDestroy(SceneObject& object) {
    destroyQueue.push_back(&object);
}

void World::Awaken(SceneObject& object) {
    // While something is being built nothing wakes, so Awake does not run on a half-built tree.
    if (buildDepth > 0) return;
    std::vector<Ref<Component>> waking;
    // Depth-first, each object's components before its children's; inactive subtrees wait.
    const auto collect = [&waking](const auto& self, SceneObject& at) -> void {
        if (!at.activeSelf || at.destroying) return;
        for (const auto& component : at.components) {
            if (!component->awakened) waking.emplace_back(component.get());
        }
        for (const auto& child : at.children)
            self(self, *child);
    };
    collect(collect, object);
    for (const Ref<Component>& ref : waking) {
        Component* component = ref.Get();
        // Checked again because an earlier Awake in this loop may have woken, destroyed or
        // deactivated this component. The hierarchy test also covers an inactive ancestor above
        // object, which collect does not look at.
        if (!component || component->awakened || component->Owner().destroying ||
            !component->Owner().ActiveInHierarchy()) {
            continue;
        }
        AwakeComponent(*component);
    }
    // Runs after the loop, so the components collected here have had their Awake before this walk
    // calls OnEnable on them.
    SyncActivity(object);
}

void World::SyncActivity(SceneObject& object, Component* only) {
    if (buildDepth > 0) return;
    // A callback that changes activity under a subtree already hearing of it does not
    // start a walk of its own: that walk takes one more pass. So a callback that keeps
    // switching activity cannot recurse without end.
    for (SceneObject* at = &object; at; at = at->parent) {
        // The search starts at the object itself and goes up, so a walk already running on it or
        // on any ancestor picks up the change.
        if (at->syncing) {
            at->resync = true;
            return;
        }
    }
    constexpr int kMaxPasses = 8;
    object.syncing = true;
    for (int pass = 0;; ++pass) {
        object.resync = false;
        std::vector<Ref<Component>> due;
        if (only) {
            due.emplace_back(only);
        } else {
            // Every descendant, inactive ones too: one switched off meanwhile may still be live.
            const auto collect = [&due](const auto& self, SceneObject& at) -> void {
                for (const auto& component : at.components)
                    due.emplace_back(component.get());
                for (const auto& child : at.children)
                    self(self, *child);
            };
            collect(collect, object);
        }
        for (const Ref<Component>& ref : due) {
            Component* component = ref.Get();
            if (!component || !component->awakened || component->destroyed) continue;
            const bool live = component->IsActiveAndEnabled();
            if (live == component->live) continue;
            // live holds the state the component was last told about. It is stored before the
            // callback, so a later pass compares with the new state and does not report the same
            // change twice.
            component->live = live;
            if (live) {
                component->OnEnable();
            } else {
                component->OnDisable();
            }
        }
        if (!object.resync) break;
        only = nullptr;  // what changed may be anywhere in the subtree
        // After the eighth pass still asks for another, the walk gives up with a warning, and some
        // components may be left with live out of step with their real state.
        if (pass + 1 == kMaxPasses) {
            Log::Warning("engine", "Object \"" + object.name +
                                       "\" keeps switching activity from OnEnable or OnDisable.");
            break;
        }
    }
    object.syncing = false;
    object.resync = false;
}

void World::AwakeComponent(Component& component) {
    if (component.awakened) return;
    // Set before Awake runs, so a callback that leads back here cannot wake the component twice.
    // Joining pendingStart before the call also places it ahead of components that its own Awake
    // wakes.
    component.awakened = true;
    pendingStart.emplace_back(&component);
    // The type is looked up once, here. The flag stored beside the reference tells
    // AdvanceAnimation and NextWake which static_cast is valid, so it must match the type.
    if (dynamic_cast<Animator*>(&component)) {
        animated.emplace_back(&component, false);
    } else if (dynamic_cast<ParticleSystem*>(&component)) {
        animated.emplace_back(&component, true);
    }
    component.Awake();
}

void World::NotifyDestroy(SceneObject& object) {
    // What is still live hears OnDisable first, the whole subtree before any OnDestroy.
    // Going objects are never active again, so these calls cannot loop.
    const auto disable = [](const auto& self, SceneObject& at) -> void {
        for (std::size_t i = 0; i < at.components.size(); ++i) {
            Component& component = *at.components[i];
            // Clearing live before the call makes OnDisable happen once, even though
            // DestroyPending may walk the same object several times.
            if (!component.live || component.destroyed) continue;
            component.live = false;
            component.OnDisable();
        }
        for (std::size_t i = 0; i < at.children.size(); ++i)
            self(self, *at.children[i]);
    };
    disable(disable, object);
    NotifyDestroyTree(object);
}

void World::NotifyDestroyTree(SceneObject& object) {
    for (std::size_t i = 0; i < object.components.size(); ++i) {
        Component& component = *object.components[i];
        // A component that never woke hears nothing. destroyed is set before the call, so repeated
        // walks, or an object that is queued along with its ancestor, give one OnDestroy each.
        if (!component.awakened || component.destroyed) continue;
        component.destroyed = true;
        component.OnDestroy();
    }
    for (std::size_t i = 0; i < object.children.size(); ++i)
        NotifyDestroyTree(*object.children[i]);
}

void World::DestroyPending() {
    std::vector<Ref<SceneObject>> dying;
    // OnDestroy may ask for more to go, or wake new components under what goes: everyone
    // hears of it before anything is freed.
    for (int pass = 0; !destroyQueue.empty() && pass < 1000; ++pass) {
        std::vector<Ref<SceneObject>> batch = std::move(destroyQueue);
        destroyQueue.clear();
        WalkGuard guard(*this);
        for (const Ref<SceneObject>& ref : batch) {
            if (SceneObject* object = ref.Get()) {
                NotifyDestroy(*object);
                dying.push_back(ref);
            }
        }
        // Reached once no further requests are waiting. If these extra calls ask for more objects
        // to go, the queue fills again and the outer loop takes another pass.
        if (destroyQueue.empty()) {
            // Components that woke during these OnDestroy calls hear of it as well.
            for (const Ref<SceneObject>& ref : dying) {
                if (SceneObject* object = ref.Get()) NotifyDestroy(*object);
            }
        }
    }
    for (const Ref<SceneObject>& ref : dying) {
        SceneObject* object = ref.Get();
        if (!object) continue;  // went with an ancestor
        if (object->parent) {
            // The detached object is freed when owned leaves this block, along with its children.
            // Their references in dying then read null and are skipped.
            std::unique_ptr<SceneObject> owned = object->parent->DetachChild(*object);
            if (!owned) {
                // An object not found among its parent's children may still be waiting to be
                // attached, owned by its queued change. Taking it from there leaves a null child,
                // which FlushQueuedChanges ignores.
                for (QueuedChange& change : queued) {
                    if (change.child.get() == object) owned = std::move(change.child);
                }
            }
        }
    }
}

void World::RunStarts() {
    std::vector<Ref<Component>> batch = std::move(pendingStart);
    pendingStart.clear();
    std::vector<Ref<Component>> waiting;
    for (const Ref<Component>& ref : batch) {
        Component* component = ref.Get();
        if (!component || component->started || component->destroyed) continue;
        // Inactive or disabled components keep their place in line until they can start. With A, B
        // and C pending, B inactive, and A's Start waking D, this frame starts A and C and leaves
        // B, D for the next.
        if (!component->IsActiveAndEnabled()) {
            waiting.push_back(ref);
            continue;
        }
        component->started = true;
        component->Start();
    }
    // Those that woke during these Start calls start next frame, after the ones still waiting.
    waiting.insert(waiting.end(), pendingStart.begin(), pendingStart.end());
    pendingStart = std::move(waiting);
}

void World::UpdateTree(SceneObject& object, float dt) {
    if (!object.activeSelf || object.destroying) return;
    // By index: a component added during an Update joins the vector without moving the others.
    for (std::size_t i = 0; i < object.components.size(); ++i) {
        Component& component = *object.components[i];
        // Requiring started means a component that wakes during this walk gets no Update before
        // its Start has run.
        if (component.enabled && component.started && !component.destroyed) component.Update(dt);
        // The callback may have switched this object off or destroyed it, in which case its
        // remaining components and its children are skipped for this frame.
        if (!object.activeSelf || object.destroying) return;
    }
    for (std::size_t i = 0; i < object.children.size(); ++i) {
        UpdateTree(*object.children[i], dt);
        if (!object.activeSelf || object.destroying) return;
    }
}

// Gives the seconds until a step has something to do: 0 when work is waiting now, NeverWake when
// nothing asks for one. Each source can only lower the value.
float World::NextWake() const {
    if (!destroyQueue.empty() || !queued.empty()) return 0;
    // Components on inactive objects wait here too; only those that would start count.
    for (const Ref<Component>& ref : pendingStart) {
        const Component* component = ref.Get();
        if (component && !component->started && !component->destroyed &&
            component->IsActiveAndEnabled())
            return 0;
    }
    if (events.Busy()) return 0;
    float wake = Component::NeverWake;
    for (const auto& entry : scheduler->entries) {
        const Component* owner = entry.owner.Get();
        if (entry.done || !owner || owner->Owner().IsDestroying() ||
            !owner->Owner().ActiveInHierarchy())
            continue;
        // An entry due at 10.25 with the clock at 10.0 gives 0.25, and an overdue one gives 0.
        // Entries of inactive owners were passed over above, since Run would not run them either.
        wake = std::min(wake, static_cast<float>(std::max(0.0, entry.due - clock)));
    }
    for (const auto& [ref, particles] : animated) {
        const Component* component = ref.Get();
        if (!component || component->destroyed || !component->IsActiveAndEnabled()) continue;
        if (particles) {
            const auto* system = static_cast<const ParticleSystem*>(component);
            if (system->IsEmitting() || !system->Particles().empty()) return 0;
        } else if (!static_cast<const Animator*>(component)->Settled()) {
            return 0;
        }
    }
    auto visit = [&](const SceneObject& object, auto& self) -> void {
        // Stops descending once the answer is 0, as nothing can lower it further.
        if (!object.activeSelf || object.destroying || wake <= 0) return;
        for (const auto& component : object.components) {
            if (component->enabled && !component->destroyed)
                wake = std::min(wake, component->NextWake());
        }
        for (const auto& child : object.children)
            self(*child, self);
    };
    visit(*root, visit);
    return wake;
}

void World::AdvanceAnimation(float dt) {
    // By index: an animation event may wake new animators, which join the end.
    for (std::size_t i = 0; i < animated.size(); ++i) {
        Component* component = animated[i].first.Get();
        if (!component || component->destroyed || !component->IsActiveAndEnabled()) continue;
        if (animated[i].second) {
            static_cast<ParticleSystem*>(component)->Advance(dt);
        } else {
            static_cast<Animator*>(component)->Advance(dt);
        }
    }
    // Dead references are removed after the loop, because erasing during it would shift the
    // indices still to be visited.
    std::erase_if(animated, [](const auto& entry) { return !entry.first; });
}

void World::Step(float dt) {
    assert(walkDepth == 0 && "Step is not re-entrant");
    if (!(dt >= 0)) dt = 0;  // negative or NaN steps would run time backwards
    // time is the clock before this step is added, while the scheduler below runs against the
    // clock after it. From 2.0 with a dt of 0.5, callbacks read time as 2.0 and an entry due at
    // 2.3 still runs in this frame.
    time = static_cast<float>(clock);
    deltaTime = dt;
    clock += dt;
    ++frameCount;
    {
        WalkGuard guard(*this);
        events.Dispatch();
    }
    // Starts come before the updates, so a component that woke since the last frame and is active
    // gets Start and its first Update in the same step.
    RunStarts();
    {
        WalkGuard guard(*this);
        UpdateTree(*root, dt);
    }
    {
        WalkGuard guard(*this);
        scheduler->Run(clock);
    }
    {
        WalkGuard guard(*this);
        AdvanceAnimation(dt);
    }
    // Comes last, so objects destroyed in any phase above are freed only when no walk of this step
    // still refers to them.
    DestroyPending();
}

namespace {

SceneObject* InstantiateOrLog(Templates& templates, const Template* t, const std::string& error,
                              SceneObject& parent) {
    // A null template means loading or parsing failed and error holds the reason. Both kinds of
    // failure are logged and give the caller null.
    if (!t) {
        Log::Error("templates", error);
        return nullptr;
    }
    TemplateResult result = templates.Instantiate(*t, parent);
    if (!result.object) Log::Error("templates", result.error);
    return result.object;
}

}  // namespace

SceneObject* World::Instantiate(std::string_view templatePath, SceneObject& parent) {
    std::string error;
    const Template* t = templates.Load(templatePath, &error);
    return InstantiateOrLog(templates, t, error, parent);
}

SceneObject* World::InstantiateJson(std::string_view json, SceneObject& parent,
                                    std::string_view label) {
    std::string error;
    // The parsed template belongs to this call and is freed on return, whereas Load above hands
    // back a pointer that is not owned here.
    std::unique_ptr<Template> t = templates.Parse(json, label, &error);
    return InstantiateOrLog(templates, t.get(), error, parent);
}

std::vector<World::PendingCall> World::PendingCalls() const {
    std::vector<PendingCall> out;
    for (const Scheduler::Entry& e : scheduler->entries) {
        // Unlike NextWake, this keeps entries whose owner is inactive. The result follows the
        // order of adding, not of due times, and due is a clock time rather than a remaining wait.
        if (e.done || !e.owner.Get()) continue;
        out.push_back({e.owner.Get(), e.method, e.due, e.repeating});
    }
    return out;
}

}  // namespace Engine
