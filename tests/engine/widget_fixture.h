// A world for the widget, animator, audio and particle tests: engine types registered, a
// probe component whose methods record their calls by name, log lines kept off stderr.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/headless.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace WidgetTest {

// Records every call made to it by name, as "Method" or "Method arg".
class Probe : public Engine::Component {
public:
    std::vector<std::string> calls;

    void Hit() { calls.push_back("Hit"); }
    void Say(const std::string& text) { calls.push_back("Say " + text); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Amount(float v) {
        std::ostringstream out;
        out << "Amount " << v;
        calls.push_back(out.str());
    }
    void Flag(bool on) { calls.push_back(on ? "Flag true" : "Flag false"); }
    // Switches its own object off, as a movie's last event does.
    void Deactive() { Owner().SetActive(false); }
};

inline void RegisterTypes() {
    Engine::RegisterEngineTypes();
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
    if (registry.Find("WidgetTest.Probe")) return;
    registry.Register<Probe>("WidgetTest.Probe")
        .Method("Hit", &Probe::Hit)
        .Method("Say", &Probe::Say)
        .Method("Count", &Probe::Count)
        .Method("Amount", &Probe::Amount)
        .Method("Flag", &Probe::Flag)
        .Method("Deactive", &Probe::Deactive);
}

// A content root of its own for each test, holding a few empty sprite and sound files
// (the engine resolves them; only the front end would read them).
struct ContentDir {
    std::filesystem::path path;
    ContentDir() {
        static int count = 0;
        path = std::filesystem::path(::testing::TempDir()) /
               ("widget_content_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
        for (const char* file :
             {"Sound/Click.wav", "Sound/Music.ogg", "Pic/One.png", "Pic/Two.png"}) {
            std::filesystem::create_directories((path / file).parent_path());
            std::ofstream(path / file) << "x";
        }
    }
    ~ContentDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

class WidgetWorld : public ::testing::Test {
protected:
    WidgetWorld() { RegisterTypes(); }

    // Registers an in-memory data asset (an animation controller) under a resource path.
    void AddData(const std::string& path, std::string_view text) {
        world.GetResources().AddData(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // Instantiates a template from JSON under the root; fails the test when it does not load.
    Engine::SceneObject& Load(std::string_view json) {
        Engine::SceneObject* object = world.InstantiateJson(json, world.Root(), "test");
        if (!object) {
            ADD_FAILURE() << "template did not load:\n"
                          << (log.Lines().empty() ? std::string() : log.Lines().back());
            return world.Root();
        }
        return *object;
    }
    ContentDir content;
    Engine::LogCapture log;
    Engine::World world{content.path};
    Engine::HeadlessDriver driver{world};
};

}  // namespace WidgetTest
