// Level-load cost of a level script: reading it as an ord file, writing it, and, for
// comparison, parsing the same tree from its JSON form into the same records.
//
//   build/bench/bench_records_bench
//
// The counter per_cmd is the time per command of the script (the script holds kCommands).
// The counting operator new below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "authoring/json_form.h"
#include "records/scene_data.h"
#include "records/serializer.h"

namespace {

// Counts allocations so that the writer's single allocation shows in the results.
std::atomic<long> allocations{0};

using VantorLib::Order::Serializer;
namespace D = Puzzle::Data;

constexpr int kGroups = 50, kExecutorsPerGroup = 4, kCommandsPerExecutor = 10;
constexpr int kCommands = kGroups * kExecutorsPerGroup * kCommandsPerExecutor;

// A script shaped like an authored level: named groups, guarded executors, commands of the
// common actions with one to three short arguments, some delayed or repeated.
D::SceneData MakeScript() {
    static const char* const kActions[] = {"SetActive", "PlaySound", "SetData", "AddItem",
                                           "PlayMovie", "Complete",  "Run",     "CallPuzzler"};
    D::SceneData scene;
    for (int c = 0; c < 40; ++c) {
        D::ConditionGroup& g = scene.conditions.emplace_back();
        g.name = "cond_" + std::to_string(c);
        g.orFlag = c % 3 == 0;
        for (int k = 0; k < 2; ++k) {
            D::Condition& cond = g.conditions.emplace_back();
            cond.name = k ? "HasItem" : "DataEqual";
            cond.args = {"item_" + std::to_string(c), std::to_string(k)};
        }
    }
    int n = 0;
    for (int g = 0; g < kGroups; ++g) {
        D::ExecGroup& group = scene.execs.emplace_back();
        group.name = "group_" + std::to_string(g);
        for (int e = 0; e < kExecutorsPerGroup; ++e) {
            D::Executor& ex = group.execs.emplace_back();
            if (e % 2) ex.condition = "cond_" + std::to_string((g + e) % 40);
            for (int k = 0; k < kCommandsPerExecutor; ++k, ++n) {
                D::Command& cmd = ex.cmds.emplace_back();
                cmd.name = kActions[n % 8];
                cmd.args.push_back("Room/Object_" + std::to_string(n % 97));
                if (n % 2) cmd.args.push_back(n % 4 == 1 ? "true" : "{{count}}");
                if (n % 5 == 0) cmd.args.push_back("Level_" + std::to_string(n % 20));
                if (n % 6 == 0) cmd.delay = 0.5f;
                if (n % 11 == 0) {
                    cmd.range = 3;
                    cmd.delayStep = 0.25f;
                }
            }
        }
    }
    return scene;
}

void SetPerCommand(benchmark::State& state) {
    state.counters["per_cmd"] = benchmark::Counter(
        kCommands, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadFile(benchmark::State& state) {
    const auto bytes = Serializer::WriteFile(MakeScript(), "");
    for (auto _ : state) {
        auto scene = Serializer::ReadFile<D::SceneData>(bytes);
        benchmark::DoNotOptimize(scene);
    }
    SetPerCommand(state);
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadFile);

void BM_WriteFile(benchmark::State& state) {
    const D::SceneData scene = MakeScript();
    long allocs = 0;
    for (auto _ : state) {
        const long before = allocations.load(std::memory_order_relaxed);
        auto bytes = Serializer::WriteFile(scene, "");
        allocs += allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(bytes);
    }
    SetPerCommand(state);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteFile);

void BM_ParseJson(benchmark::State& state) {
    const std::string text = OrdTool::ToJson({MakeScript(), ""}).dump();
    for (auto _ : state) {
        std::vector<OrdTool::JsonError> errors;
        auto document = OrdTool::FromJson(OrdTool::Json::parse(text), errors);
        benchmark::DoNotOptimize(document);
    }
    SetPerCommand(state);
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseJson);

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

BENCHMARK_MAIN();
