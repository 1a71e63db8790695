// The world: the root of everything live, and its frame.
//
// One frame (Step):
//   1. input: queued pointer events are hit-tested and dispatched;
//   2. pending starts: Start of every component that has not started yet;
//   3. updates: Update of every active and enabled component, depth-first in sibling order;
//   4. due timed routines and delayed calls, in the order they fell due;
//   5. animators and particles advance (animation events call methods by name);
//   6. deferred destruction: OnDestroy, then the objects go and their Refs read null.
// Drawing is the front end's, after Step, reading the tree as it then stands.
// Time is game time: a headless run steps it by a fixed amount, so runs repeat exactly.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/event_system.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/templates.h"

namespace Engine {

class AudioOutput;

// A view onto the canvas. The canvas is drawn in screen space, so a null camera means
// screen = world; a camera maps screen points through its own transform.
class Camera {
public:
    Affine screenToWorld;
};

class World {
public:
    // The canvas has a fixed reference size; the root object spans it.
    static constexpr Vec2 ReferenceSize{1080, 1920};

    explicit World(std::filesystem::path contentRoot = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    SceneObject& Root() { return *root; }
    Resources& GetResources() { return resources; }
    Templates& GetTemplates() { return templates; }
    EventSystem& Events() { return events; }

    // The audio output the front end provides; a silent one until then.
    void SetAudioOutput(AudioOutput* output);
    AudioOutput& Audio();

    // Runs one frame of deltaTime seconds of game time.
    void Step(float deltaTime);
    float Time() const { return time; }            // game time at the start of this frame
    float DeltaTime() const { return deltaTime; }  // of the frame being run
    long long FrameCount() const { return frameCount; }
    // Seconds of game time until a frame could change anything without input: 0 while
    // something plays, moves or waits to start; Component::NeverWake when only input can.
    // A window sleeps that long when its picture holds still.
    float NextWake() const;

    // Whether pictures the front end is to draw are still being decoded (a window decodes a
    // level's pictures beside its frames): the shell keeps its cover up meanwhile. Set by
    // the front end each frame it gathers; headless runs decode at once and never set it.
    void SetPicturesPending(bool pending) { picturesPending = pending; }
    bool PicturesPending() const { return picturesPending; }

    // Instantiates the template at a resource path under parent. Null, with one log line
    // naming the file and JSON path, when it does not load.
    SceneObject* Instantiate(std::string_view templatePath, SceneObject& parent);
    // The same from JSON text (tests, tools); label names it in messages.
    SceneObject* InstantiateJson(std::string_view json, SceneObject& parent,
                                 std::string_view label = "inline");

    // True while a walk of the tree is in progress; structural changes then queue.
    bool IsWalking() const { return walkDepth > 0; }

    // A timed routine or delayed call waiting to run, for tools that wait for the world to
    // come to rest (the level solver).
    struct PendingCall {
        const Component* owner = nullptr;
        std::string method;  // empty for a routine
        double due = 0;      // game time it runs at
        bool repeating = false;
    };
    std::vector<PendingCall> PendingCalls() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class EventSystem;
    friend class Templates;
    friend class RectTransform;
    struct Scheduler;
    class WalkGuard;
    // A structural change asked for during a walk, applied when the walk ends.
    struct QueuedChange {
        enum class Kind { Attach, Reparent, SiblingIndex } kind;
        std::unique_ptr<SceneObject> child;  // Attach: the new child
        Ref<SceneObject> object;             // the object that moves
        Ref<SceneObject> target;             // Attach, Reparent: the new parent
        int index = -1;                      // Attach, SiblingIndex: -1 is last
        bool keepWorldPosition = false;
    };
    void FlushQueuedChanges();
    void DestroyPending();
    // Whether a change to this object's place in the tree must wait for the walk to end:
    // only objects of the live tree are walked.
    bool MustQueue(const SceneObject& object) const;
    void Queue(QueuedChange change);
    void RequestDestroy(SceneObject& object);
    // Runs Awake for components on active objects of the subtree that have not had it,
    // then OnEnable / OnDisable where the subtree's state changed.
    void Awaken(SceneObject& object);
    // Runs OnEnable or OnDisable for awake components of the subtree (or only that one)
    // whose active-and-enabled state differs from what they last heard.
    void SyncActivity(SceneObject& object, Component* only = nullptr);
    void AwakeComponent(Component& component);
    // OnDisable for what is live in the subtree, then OnDestroy for what woke.
    void NotifyDestroy(SceneObject& object);
    void NotifyDestroyTree(SceneObject& object);
    void RunStarts();
    void UpdateTree(SceneObject& object, float dt);
    void AdvanceAnimation(float dt);
    void TearDown();

    Resources resources;
    Templates templates;
    EventSystem events;
    std::unique_ptr<SceneObject> root;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<AudioOutput> silentAudio;
    AudioOutput* audio = nullptr;
    std::vector<QueuedChange> queued;
    std::vector<Ref<SceneObject>> destroyQueue;
    std::vector<Ref<Component>> pendingStart;
    // Animators (false) and particle systems (true) that came to life, in that order.
    std::vector<std::pair<Ref<Component>, bool>> animated;
    int buildDepth = 0;  // templates being built: Awake waits for the whole template
    double clock = 0;    // game time at the end of the frame being run
    float time = 0;
    float deltaTime = 0;
    long long frameCount = 0;
    bool picturesPending = false;
    int walkDepth = 0;
};

}  // namespace Engine
