// The JSON template loader on any text, with nested templates: up to three documents
// separated by a line "---" are the template built and the templates "Fuzz/B" and "Fuzz/C"
// it may include; a fourth part is the bytes of the binary asset "Fuzz/Script" (a level
// script for a scene in the template). Loading never fails the process, a template that
// builds builds the same tree every time, and one that does not leaves nothing behind. A
// built template is played for a moment: a frame, a tap at the canvas centre, a second.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "engine/device.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "fuzz_support.h"
#include "game/register_types.h"

namespace {

void Setup() {
    static const FuzzDataDirectory data;  // for components that save
    static const bool done = [] {
        Puzzle::RegisterGameTypes();
        Engine::Log::SetStderr(false);
        return true;
    }();
    (void)done;
}

// Names and child counts, depth first.
void Shape(Engine::SceneObject& object, std::string& out) {
    out += object.Name();
    out += '(';
    out += std::to_string(object.ChildCount());
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Shape(object.Child(i), out);
    out += ')';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (parts.size() < 3) {
        const std::size_t cut = text.find("\n---\n", at);
        if (cut == std::string_view::npos) break;
        parts.push_back(text.substr(at, cut - at));
        at = cut + 5;
    }
    parts.push_back(text.substr(at));

    Engine::World world;
    if (parts.size() > 1) world.GetResources().AddText("Fuzz/B.json", std::string(parts[1]));
    if (parts.size() > 2) world.GetResources().AddText("Fuzz/C.json", std::string(parts[2]));
    if (parts.size() > 3) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(parts[3].data());
        world.GetResources().AddData("Fuzz/Script",
                                     std::vector<std::uint8_t>(bytes, bytes + parts[3].size()));
    }
    Engine::SceneObject* first = world.InstantiateJson(parts[0], world.Root(), "fuzz.json");
    if (!first) {
        FUZZ_CHECK(world.Root().ChildCount() == 0);
        return 0;
    }
    Engine::HeadlessDriver driver(world);
    driver.StepFrames(1);
    std::string a, b;
    Shape(*first, a);
    driver.Tap(Engine::World::ReferenceSize * 0.5f);
    driver.StepFrames(60);
    Engine::SceneObject* second = world.InstantiateJson(parts[0], world.Root(), "fuzz.json");
    FUZZ_CHECK(second != nullptr);
    Shape(*second, b);
    FUZZ_CHECK(a == b);
    Puzzle::Game::SetActiveScene(nullptr);  // the scene goes with this world
    return 0;
}
