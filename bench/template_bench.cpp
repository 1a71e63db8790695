// Loading, instantiating and linting a level of N objects (1,250, 2,500, 5,000): each cost
// should grow with N and no faster. The level is one panel of N sprites side by side, each
// with a clicker of its own group and a button whose binding names the next sprite by its
// path; the script has a group per sprite that hides the next one, every other group also
// running its neighbour's.
//
//   build/bench/bench_template_bench
//
// The counter per_object is the time per object.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "authoring/script_lint.h"
#include "core/game.h"
#include "engine/log.h"
#include "engine/templates.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "records/scene_data.h"

namespace {

namespace D = Puzzle::Data;

// Measures how three costs scale with the size of a generated level: parsing its JSON,
// instantiating the parsed template, and linting its script against it. The JSON and the script
// come from two generators that must agree on their numbering, since the clicker of S5 fires
// "tap5" and group "tap5" hides S6. Each benchmark calls Setup first, builds its input outside the
// timed loop and takes the object count from its Arg. A per_object that stays level as the count
// doubles means linear cost.
std::string LevelJson(int objects) {
    std::string json = R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
      "components": [{"type": "Puzzle.Core.Scene"}],
      "children": [{"name": "Panel", "rect": {"rotation": 3}, "children": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) json += ",\n";
        // The last sprite wraps round to the first, so each binding names a sprite that exists:
        // with 1,250 objects, S1249 points at S0.
        const std::string n = std::to_string(i), next = std::to_string((i + 1) % objects);
        // Sprites fill rows of 30, in steps of 30 across and 10 between rows: sprite 31 lands at
        // (30, 10), turned by 31 % 7 * 5 = 15 degrees. At 40 by 40 they overlap their neighbours.
        json += R"({"name": "S)" + n + R"(", "rect": {"anchoredPosition": [)" +
                std::to_string(i % 30 * 30) + ", " + std::to_string(i / 30 * 10) +
                R"(], "size": [40, 40], "rotation": )" + std::to_string(i % 7 * 5) +
                R"(}, "components": [{"type": "Engine.Image", "color": [1, 0.5, 0.2, 1]},
                 {"type": "Puzzle.Elements.Clicker", "clickAction": "tap)" +
                n + R"("}, {"type": "Engine.Button", "onClick": [{"target": "Panel/S)" + next +
                R"(", "method": "SetActive", "arg": true}]}]})";
    }
    // Closes the panel's children, the panel, the root's children and the root, in that order.
    return json + "]}]}";
}

D::SceneData LevelScript(int objects) {
    D::SceneData script;
    for (int i = 0; i < objects; ++i) {
        D::ExecGroup& group = script.execs.emplace_back();
        group.name = "tap" + std::to_string(i);
        D::Executor& executor = group.execs.emplace_back();
        D::Command& hide = executor.cmds.emplace_back();
        hide.name = "SetVisible";
        hide.args = {"S" + std::to_string((i + 1) % objects), "false"};
        // Only even groups run another, and that one is odd, so a chain ends after one step: tap0
        // hides S1, then tap1 hides S2. The second test keeps an odd count from naming a group
        // past the end.
        if (i % 2 == 0 && i + 1 < objects) {
            D::Command& run = executor.cmds.emplace_back();
            run.name = "RunAction";
            run.args = {"tap" + std::to_string(i + 1)};
        }
    }
    return script;
}

void Setup() {
    // A function-local static is initialised once per process, so the types are registered a
    // single time however often the library calls the benchmarks.
    static const bool done = [] {
        Engine::Log::SetStderr(false);
        Puzzle::RegisterGameTypes();
        return true;
    }();
    (void)done;
}

void BM_LoadTemplate(benchmark::State& state) {
    Setup();
    const int objects = static_cast<int>(state.range(0));
    const std::string json = LevelJson(objects);
    Engine::World world;
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<Engine::Template> t = world.GetTemplates().Parse(json, "bench", &error);
        if (!t) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The template dies at the end of each iteration, so freeing it is part of the measured
        // time.
        benchmark::DoNotOptimize(t.get());
    }
    // A rate inverted gives seconds per object: 10 iterations of 1,250 objects in 25 ms come to 2
    // microseconds each.
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * objects),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadTemplate)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate(benchmark::State& state) {
    Setup();
    const int objects = static_cast<int>(state.range(0));
    Engine::World world;
    std::string error;
    const std::unique_ptr<Engine::Template> t =
        world.GetTemplates().Parse(LevelJson(objects), "bench", &error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Engine::TemplateResult result = world.GetTemplates().Instantiate(*t, world.Root());
        benchmark::DoNotOptimize(result.object);
        // Taking the level down again is kept off the clock, and it happens in each iteration so
        // that levels do not pile up under the root.
        state.PauseTiming();
        if (result.object) result.object->Destroy();
        world.Step(0);
        state.ResumeTiming();
    }
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * objects),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateTemplate)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

// What ordtool lint does with a script and its template, the files already read.
void BM_LintLevel(benchmark::State& state) {
    Setup();
    const int objects = static_cast<int>(state.range(0));
    const std::string json = LevelJson(objects);
    const D::SceneData script = LevelScript(objects);
    Engine::World world;
    for (auto _ : state) {
        std::string error;
        // Reading the template is timed along with the lint; the JSON text and the script are made
        // once, before the loop.
        const auto level =
            Puzzle::Core::ReadLintTemplate(world.GetTemplates(), json, "bench", &error);
        if (!level) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto issues = Puzzle::Core::LintScript(script, &*level);
        benchmark::DoNotOptimize(issues.data());
    }
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * objects),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LintLevel)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
