// The replay parser and player on any text: parsing either fails naming a line or gives
// commands whose times are in range, and playing them against a small scene runs to the end
// or stops at a name it cannot find.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/world.h"
#include "frontend/replay.h"
#include "fuzz_support.h"

namespace {

constexpr const char* kScene = R"({"name": "Room", "children": [
    {"name": "Door", "rect": {"anchorMin": [0.1, 0.1], "anchorMax": [0.3, 0.2]}},
    {"name": "Key", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.6, 0.6]}}]})";

// Enough frames to cover a few commands; a long wait stops the run rather than the fuzzer.
constexpr int kMaxFrames = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetStderr(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto replay = Frontend::ParseReplay(text, "fuzz", &error);
    if (!replay) {
        FUZZ_CHECK(error.starts_with("fuzz:"));
        return 0;
    }
    for (const Frontend::ReplayCommand& c : replay->commands) {
        FUZZ_CHECK(c.line >= 1);
        FUZZ_CHECK(c.seconds >= 0 && c.seconds <= Frontend::kMaxReplaySeconds);
    }
    Engine::World world;
    FUZZ_CHECK(world.InstantiateJson(kScene, world.Root(), "scene.json") != nullptr);
    int frames = 0;
    Frontend::ReplayPlayer::Hooks hooks;
    hooks.stepFrame = [&] {
        world.Step(1.0f / 60);
        return ++frames < kMaxFrames;
    };
    hooks.screenshot = [](const std::string&, std::string*) { return true; };
    Frontend::ReplayPlayer player(world, hooks, 1.0f / 60);
    if (!player.Play(*replay, &error)) {
        FUZZ_CHECK(error.find(": no active object named '") != std::string::npos);
    }
    FUZZ_CHECK(frames <= kMaxFrames);
    return 0;
}
