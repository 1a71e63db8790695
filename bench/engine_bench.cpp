// One frame of a scene of moving objects, and instantiating a loaded template of 1,000
// objects. Run: build/bench/bench_engine_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace {

using Engine::SceneObject;
using Engine::World;

// Moves its rectangle on a small circle every frame and reads back its world corners, as a
// mover and a renderer would.
class Orbiter : public Engine::Component {
public:
    // Angle in radians, advanced by the frame time, so a full turn takes about 6.28 s of world
    // time. BuildScene seeds it with 0 to 9, so the items of a panel stand at different points of
    // their circles.
    float phase = 0;
    float checksum = 0;
    void Update(float dt) override {
        phase += dt;
        Rect().SetAnchoredPosition({std::cos(phase) * 50, std::sin(phase) * 50});
        checksum += Rect().WorldCorners()[2].x;
    }
};

void RegisterBenchTypes() {
    // The initialiser of a local static runs once per process, so each benchmark can call this
    // first and the type is still registered a single time.
    static const bool done = [] {
        Engine::TypeRegistry::Instance()
            .Register<Orbiter>("Bench.Orbiter")
            .Field("phase", &Orbiter::phase);
        return true;
    }();
    (void)done;
}

// Objects in groups of ten under panels, so that the tree has some depth.
void BuildScene(World& world, int objects) {
    // Whole groups: 1,000 objects give 100 panels of ten items. A remainder is dropped, so 1,005
    // would build the same scene.
    for (int g = 0; g < objects / 10; ++g) {
        SceneObject& panel = world.Root().AddChild("panel" + std::to_string(g));
        panel.Rect().SetLocalRotation(static_cast<float>(g % 7));
        for (int i = 0; i < 10; ++i) {
            SceneObject& object = panel.AddChild("item" + std::to_string(i));
            object.AddComponent<Orbiter>().phase = static_cast<float>(i);
        }
    }
}

void BM_FrameOfMovingObjects(benchmark::State& state) {
    RegisterBenchTypes();
    World world;
    BuildScene(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);  // starts
    for (auto _ : state)
        world.Step(1.0f / 60);
    // Counts the orbiters and not their panels; the number is exact because both arguments are
    // multiples of ten.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfMovingObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::string TemplateOf(int objects) {
    std::string json = R"({"name": "Level", "children": [)";
    for (int g = 0; g < objects / 10; ++g) {
        if (g) json += ",";
        json += R"({"name": "panel)" + std::to_string(g) + R"(", "children": [)";
        for (int i = 0; i < 10; ++i) {
            if (i) json += ",";
            json += R"({"name": "item)" + std::to_string(i) +
                    R"(", "rect": {"anchoredPosition": [10, 20], "sizeDelta": [64, 64]},)"
                    R"( "components": [{"type": "Bench.Orbiter", "phase": 0.5}]})";
        }
        json += "]}";
    }
    return json + "]}";
}

void BM_InstantiateLoadedTemplate(benchmark::State& state) {
    RegisterBenchTypes();
    World world;
    world.GetResources().AddText("Prefab/Bench.json", TemplateOf(1000));
    // Loaded once, before the loop, so the timing covers instantiating and not loading.
    const Engine::Template* t = world.GetTemplates().Load("Prefab/Bench", nullptr);
    if (!t) {
        state.SkipWithError("template did not load");
        return;
    }
    for (auto _ : state) {
        Engine::TemplateResult result = world.GetTemplates().Instantiate(*t, world.Root());
        benchmark::DoNotOptimize(result.object);
        // Teardown is untimed: the copy is destroyed and the world stepped by zero time before the
        // next one is made, so copies do not pile up under the root.
        state.PauseTiming();
        result.object->Destroy();
        world.Step(0);
        state.ResumeTiming();
    }
    // 1000 repeats the argument of TemplateOf above; change both together.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InstantiateLoadedTemplate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
