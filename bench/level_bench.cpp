// Switching to a level as a player sees it: the level's template loaded and instantiated,
// its first frame stepped (the scene starts and runs "init") and drawn with its sprites,
// into a fresh world and renderer every time, so that nothing of the level is in memory
// yet. SDL's software renderer draws it at the size a window of that scale shows it.
//
//   build/bench/bench_level_bench [--benchmark_filter=...]
//
// Arguments: level number, sprite scale in per cent (50: a 540x960 window, 100: the
// canvas), whether the per-user disk cache of rasterised sprites holds them already (1) or
// is empty (0, the first start after installing: the sprites are rasterised and written to
// it), and how the pictures are decoded: in the first frame, which waits for them (0, a
// headless run), or beside the frames as a window does (1): the first frame then shows the
// shell's cover while they come in, and the frames after it run at 60 a second until the
// room is whole. Counters: first_ms is what the switch's frame took (template, instantiation,
// the scene's start, the frame drawn), longest_ms the longest frame of the switch, whole_ms
// (beside the frames) the time until the room was drawn whole.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/game.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/world.h"
#include "frontend/picture.h"
#include "frontend/renderer.h"
#include "frontend/text.h"
#include "game/register_types.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

fs::path Content() {
    return fs::path(PUZZLEBOX_BINARY_DIR) / "content";
}

// A target of the canvas's size times scale, drawn at that scale as the window is.
struct Canvas {
    explicit Canvas(float scale) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_Init(SDL_INIT_EVENTS);
        IMG_Init(IMG_INIT_PNG);
        std::string error;
        fonts.Init(&error);
        surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(1080 * scale),
                                                 static_cast<int>(1920 * scale), 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        SDL_RenderSetScale(sdl, scale, scale);
    }
    ~Canvas() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    Frontend::FontLibrary fonts;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
};

void BM_SwitchToLevel(benchmark::State& state) {
    Engine::Log::SetStderr(false);
    Puzzle::RegisterGameTypes();
    Canvas canvas(static_cast<float>(state.range(1)) / 100);
    const std::string path = "Prefab/Level/Level_" + std::to_string(state.range(0));
    Frontend::PictureOptions pictures;
    pictures.scale = static_cast<float>(state.range(1)) / 100;
    const fs::path scratch =
        fs::temp_directory_path() / ("puzzlebox_level_bench_" + std::to_string(::getpid()));
    const fs::path cache = scratch / "sprites";
    pictures.cacheDir = cache;
    // The levels' settings and saves go there too, not into the working directory.
    fs::create_directories(scratch / "data");
    Engine::Device::SetPersistentDataPath((scratch / "data").string());
    int quads = 0;
    double instantiate = 0, step = 0, draw = 0, whole = 0;  // ms, summed
    double longest = 0;                                     // ms
    const bool background = state.range(3) != 0;
    // One switch, timed in parts (and by the benchmark when timed); false with the error
    // when the level does not load.
    auto run = [&](std::string* error, bool timed) {
        if (timed) state.PauseTiming();
        if (!state.range(2)) fs::remove_all(cache);
        auto world = std::make_unique<Engine::World>(Content());
        auto renderer = std::make_unique<Frontend::Renderer>(canvas.sdl, canvas.fonts);
        renderer->SetPictureOptions(pictures);
        renderer->SetPicturesInBackground(background);
        if (timed) state.ResumeTiming();
        const auto t0 = Clock::now();
        if (!world->GetTemplates().Load(path, error) || !world->Instantiate(path, world->Root())) {
            return false;
        }
        const auto t1 = Clock::now();
        world->Step(1 / 60.0f);
        const auto t2 = Clock::now();
        renderer->DrawIfChanged(*world);
        const auto t3 = Clock::now();
        instantiate += Ms(t1 - t0);
        step += Ms(t2 - t1);
        draw += Ms(t3 - t2);
        longest = std::max(longest, Ms(t3 - t0));
        // The frames after it, at 60 a second, until the room is drawn whole.
        auto next = t3;
        bool drawn = !background;
        while (!drawn) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            const auto f0 = Clock::now();
            world->Step(1 / 60.0f);
            drawn = renderer->DrawIfChanged(*world) && renderer->PicturesPending() == 0;
            longest = std::max(longest, Ms(Clock::now() - f0));
        }
        whole += Ms(Clock::now() - t0);
        if (timed) state.PauseTiming();
        Frontend::FlushPictureCache();  // written in the background, while the level runs
        quads = renderer->QuadsLastFrame();
        renderer.reset();
        world.reset();
        Puzzle::Game::SetActiveScene(nullptr);
        if (timed) state.ResumeTiming();
        return true;
    };
    std::string error;
    // A warm cache is one the level was shown with before.
    if (state.range(2) && !run(&error, false)) {
        state.SkipWithError(("cannot load " + path + ": " + error).c_str());
        return;
    }
    instantiate = step = draw = whole = longest = 0;
    for (auto _ : state) {
        if (!run(&error, true)) {
            state.SkipWithError(("cannot load " + path + ": " + error).c_str());
            break;
        }
    }
    state.counters["quads"] = quads;
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = instantiate / n;
    state.counters["step_ms"] = step / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["first_ms"] = (instantiate + step + draw) / n;
    state.counters["longest_ms"] = longest;
    state.counters["whole_ms"] = whole / n;
    fs::remove_all(scratch);
}
// A frame of a level of 5,000 small sprites on a slightly turned panel (so that every one is
// a turned copy), one of them moving: gathered, compared and redrawn where it changed, at
// the scale of the window (arguments: sprites, scale in per cent).
void BM_FrameOfTurnedSprites(benchmark::State& state) {
    Engine::Log::SetStderr(false);
    Puzzle::RegisterGameTypes();
    const int count = static_cast<int>(state.range(0));
    const float scale = static_cast<float>(state.range(1)) / 100;
    Canvas canvas(scale);
    std::string json = R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
      "children": [{"name": "Panel", "rect": {"rotation": 3}, "children": [)";
    for (int i = 0; i < count; ++i) {
        if (i) json += ",";
        json += R"({"name": "S)" + std::to_string(i) + R"(", "rect": {"anchoredPosition": [)" +
                std::to_string(i % 50 * 20 - 500) + ", " + std::to_string(i / 50 * 18 - 900) +
                R"(], "size": [36, 36], "rotation": )" + std::to_string(i % 4 * 10) +
                R"(}, "components": [{"type": "Engine.Image", "sprite": "Sprites/UI/back"}]})";
    }
    json += "]}]}";
    Engine::World world(Content());
    Engine::SceneObject* level = world.InstantiateJson(json, world.Root(), "bench");
    if (!level) {
        state.SkipWithError("the level does not load");
        return;
    }
    Frontend::Renderer renderer(canvas.sdl, canvas.fonts);
    Frontend::PictureOptions pictures;
    pictures.scale = scale;
    renderer.SetPictureOptions(pictures);
    Engine::RectTransform& mover = level->Child(0).Child(0).Rect();
    world.Step(1 / 60.0f);
    renderer.DrawIfChanged(world);
    float x = 0;
    for (auto _ : state) {
        x += 1;
        mover.SetAnchoredPosition({x - 500, -900});
        world.Step(1 / 60.0f);
        if (!renderer.DrawIfChanged(world)) state.SkipWithError("nothing was drawn");
    }
    state.counters["quads"] = renderer.QuadsLastFrame();
}
// A frame of a bundled level under a shade over the whole canvas whose alpha changes every
// frame (the shell's fade between levels), gathered and drawn at the scale of the window
// (arguments: level, scale in per cent).
void BM_FrameOfAFadeOverALevel(benchmark::State& state) {
    Engine::Log::SetStderr(false);
    Puzzle::RegisterGameTypes();
    const float scale = static_cast<float>(state.range(1)) / 100;
    Canvas canvas(scale);
    const std::string path = "Prefab/Level/Level_" + std::to_string(state.range(0));
    const fs::path scratch =
        fs::temp_directory_path() / ("puzzlebox_fade_bench_" + std::to_string(::getpid()));
    fs::create_directories(scratch / "data");
    Engine::Device::SetPersistentDataPath((scratch / "data").string());
    Engine::World world(Content());
    std::string error;
    if (!world.GetTemplates().Load(path, &error) || !world.Instantiate(path, world.Root())) {
        state.SkipWithError(("cannot load " + path + ": " + error).c_str());
        return;
    }
    Frontend::Renderer renderer(canvas.sdl, canvas.fonts);
    renderer.SetTargetSurface(canvas.surface);
    Frontend::PictureOptions pictures;
    pictures.scale = scale;
    pictures.cacheDir = scratch / "sprites";
    renderer.SetPictureOptions(pictures);
    world.Step(1 / 60.0f);
    Engine::SceneObject& shade = world.Root().AddChild("Shade");
    shade.Rect().SetAnchorMin({0, 0});
    shade.Rect().SetAnchorMax({1, 1});
    auto& image = shade.AddComponent<Engine::Image>();
    image.color = {0, 0, 0, 0.1f};
    renderer.DrawIfChanged(world);
    int i = 0;
    for (auto _ : state) {
        image.color.a = 0.1f + static_cast<float>(++i % 80) / 100;
        if (!renderer.DrawIfChanged(world)) state.SkipWithError("nothing was drawn");
    }
    state.counters["quads"] = renderer.QuadsLastFrame();
    Frontend::FlushPictureCache();
    Puzzle::Game::SetActiveScene(nullptr);
    fs::remove_all(scratch);
}
BENCHMARK(BM_FrameOfAFadeOverALevel)
    ->Args({1, 100})
    ->Args({3, 100})
    ->Args({7, 100})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FrameOfTurnedSprites)
    ->Args({5000, 50})
    ->Args({5000, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Every level of the built content: level number, sprite scale (%), disk cache warm.
int main(int argc, char** argv) {
    Frontend::KeepLargeBlocksApart();  // as the game does
    std::vector<std::int64_t> levels;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Content() / "Prefab" / "Level", ec)) {
        const std::string name = entry.path().stem().string();
        if (name.starts_with("Level_") && entry.path().extension() == ".json") {
            levels.push_back(std::stoll(name.substr(6)));
        }
    }
    std::sort(levels.begin(), levels.end());
    benchmark::RegisterBenchmark("BM_SwitchToLevel", BM_SwitchToLevel)
        ->ArgsProduct({levels, {50, 100}, {1, 0}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
