// A component that writes every lifecycle callback into a shared journal (OnEnable and
// OnDisable when asked), and the test component types registered for the engine tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/scene_object.h"

namespace EngineTest {

using Journal = std::vector<std::string>;

class Probe : public Engine::Component {
public:
    std::string label;
    Journal* journal = nullptr;
    // Run from Update once, then cleared; lets a test act from inside the walk.
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onDestroy;
    std::function<void(Probe&)> onEnable;
    std::function<void(Probe&)> onDisable;
    bool noteActivity = false;  // journal OnEnable and OnDisable too
    int calls = 0;
    std::string lastArg;

    void Awake() override { Note("Awake"); }
    void OnEnable() override {
        if (noteActivity) Note("OnEnable");
        if (onEnable) onEnable(*this);
    }
    void OnDisable() override {
        if (noteActivity) Note("OnDisable");
        if (onDisable) onDisable(*this);
    }
    void Start() override { Note("Start"); }
    void Update(float) override {
        Note("Update");
        if (auto fn = std::move(onUpdate)) {
            onUpdate = nullptr;
            fn(*this);
        }
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

    void Ping() {
        ++calls;
        Note("Ping");
    }
    void Say(const std::string& text) {
        lastArg = text;
        Note("Say " + text);
    }

    void Note(const std::string& what) {
        if (Journal* j = journal ? journal : sharedJournal) j->push_back(label + "." + what);
    }
    // Where probes without a journal of their own write (those built from templates).
    static inline Journal* sharedJournal = nullptr;
};

// Registers the test kinds once per process.
inline void RegisterTestTypes() {
    static const bool done = [] {
        Engine::TypeRegistry::Instance()
            .Register<Probe>("Test.Probe")
            .Field("label", &Probe::label)
            .Field("noteActivity", &Probe::noteActivity)
            .Method("Ping", &Probe::Ping)
            .Method("Say", &Probe::Say);
        return true;
    }();
    (void)done;
}

}  // namespace EngineTest
