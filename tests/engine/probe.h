// A component that writes every lifecycle callback into a shared journal, and the test
// component types registered for the engine tests.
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
    int calls = 0;
    std::string lastArg;

    void Awake() override { Note("Awake"); }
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
        if (journal) journal->push_back(label + "." + what);
    }
};

// Registers the test kinds once per process.
inline void RegisterTestTypes() {
    static const bool done = [] {
        Engine::TypeRegistry::Instance()
            .Register<Probe>("Test.Probe")
            .Field("label", &Probe::label)
            .Method("Ping", &Probe::Ping)
            .Method("Say", &Probe::Say);
        return true;
    }();
    (void)done;
}

}  // namespace EngineTest
