// The interpreter's hot path: Run of a group of 1,000 commands whose two arguments hold
// placeholders, dispatching to "SetData", found as the 100th of 100 groups; and the lookup
// of that group alone.
//
//   build/bench/bench_script_bench
//
// The counter per_cmd is the time per command of the group.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "core/scene.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/world.h"
#include "records/scene_data.h"
#include "records/serializer.h"

namespace {

namespace D = Puzzle::Data;

constexpr int kGroups = 100;
constexpr int kCommands = 1000;

D::SceneData MakeScript() {
    D::SceneData script;
    for (int g = 0; g < kGroups - 2; ++g) {
        D::ExecGroup& group = script.execs.emplace_back();
        group.name = "group_" + std::to_string(g);
        group.execs.emplace_back().cmds.push_back({});
        group.execs.back().cmds.back().name = "SetData";
        group.execs.back().cmds.back().args = {"unused", "x"};
    }
    D::ExecGroup& empty = script.execs.emplace_back();
    empty.name = "last_empty";
    D::ExecGroup& bulk = script.execs.emplace_back();  // the 100th
    bulk.name = "bulk";
    D::Executor& executor = bulk.execs.emplace_back();
    for (int c = 0; c < kCommands; ++c) {
        D::Command& command = executor.cmds.emplace_back();
        command.name = "SetData";
        command.args = {"slot" + std::to_string(c % 50) + "_{{i}}", "{{level}}:{{i}}"};
    }
    D::ExecGroup& init = script.execs.emplace_back();
    init.name = "init";
    D::Command& set = init.execs.emplace_back().cmds.emplace_back();
    set.name = "SetData";
    set.args = {"level", "7"};
    return script;
}

struct Level {
    Level() : driver(world) {
        Engine::Log::SetStderr(false);
        asset.path = "Bench/Script";
        asset.bytes = VantorLib::Order::Serializer::WriteFile(MakeScript(), "Bench");
        Engine::SceneObject& object = world.Root().AddChild("Level");
        auto component = std::make_unique<Puzzle::Core::Scene>();
        component->configAsset = &asset;
        scene = &static_cast<Puzzle::Core::Scene&>(object.AddComponent(std::move(component)));
        driver.StepFrames(1);  // starts the scene and runs "init"
    }
    ~Level() { Engine::Log::SetStderr(true); }

    Engine::World world;
    Engine::HeadlessDriver driver;
    Engine::DataAsset asset;
    Puzzle::Core::Scene* scene = nullptr;
};

void BM_RunBulkGroup(benchmark::State& state) {
    Level level;
    const std::string name = "bulk";
    for (auto _ : state)
        level.scene->Run(name);
    state.counters["per_cmd"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCommands,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunBulkGroup);

// Lookup alone: the 99th group has no commands, so Run is its search and its log line.
void BM_LookupLastGroup(benchmark::State& state) {
    Level level;
    const std::string name = "last_empty";
    for (auto _ : state)
        level.scene->Run(name);
}
BENCHMARK(BM_LookupLastGroup);

void BM_FilterArg(benchmark::State& state) {
    Level level;
    const std::string arg = "{{level}}:{{i}}";
    for (auto _ : state)
        benchmark::DoNotOptimize(level.scene->FilterArg(arg));
}
BENCHMARK(BM_FilterArg);

}  // namespace

BENCHMARK_MAIN();
