// Frames of the pipe puzzle, its tray and the queue: a level with an 8 x 8 pipe grid whose
// every cell reports its status through a group, a tray of four pieces and a queue of eight
// cards. Measured: an idle frame; a frame in which one pipe turns (the connection check
// floods the grid and runs the status group 64 times); a frame in which a card is released
// (the row is sorted and laid out again).
//
//   build/bench/bench_pipe_queue_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "core/scene.h"
#include "elements/dragable.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "puzzles/pipe.h"
#include "puzzles/queue.h"
#include "records/scene_data.h"
#include "records/serializer.h"

namespace {

namespace D = Puzzle::Data;
using Puzzle::Elements::PipeCell;
using Puzzle::Puzzles::PipePuzzle;

constexpr int kSide = 8;

D::SceneData MakeScript() {
    D::SceneData script;
    auto group = [&](std::string name, std::vector<std::string> args) {
        D::ExecGroup& g = script.execs.emplace_back();
        g.name = std::move(name);
        D::Command& c = g.execs.emplace_back().cmds.emplace_back();
        c.name = args[0];
        c.args.assign(args.begin() + 1, args.end());
    };
    group("init", {"CallPuzzler", "pipes", "Update"});
    group("status", {"SetData", "joined{{pipes}}", "{{pipesValue}}"});
    group("set", {"SetData", "mask{{pipes}}", "{{pipesValue}}"});
    group("dropped", {"SetData", "dropped", "yes"});
    return script;
}

struct Level {
    Level() : driver(world) {
        Engine::Log::SetStderr(false);
        Puzzle::RegisterGameTypes();
        asset.path = "Bench/Script";
        asset.bytes = VantorLib::Order::Serializer::WriteFile(MakeScript(), "Bench");
        Engine::SceneObject& level = world.Root().AddChild("Level");
        // The scene reads its script when it is created.
        auto scene = std::make_unique<Puzzle::Core::Scene>();
        scene->configAsset = &asset;
        level.AddComponent(std::move(scene));

        Engine::SceneObject& grid = level.AddChild("Grid");
        pipes = &grid.AddComponent<PipePuzzle>();
        pipes->puzzlerName = "pipes";
        pipes->width = pipes->height = kSide;
        pipes->start = 0;
        pipes->end = kSide * kSide - 1;
        pipes->setPipeAction = pipes->rotatePipeAction = "set";
        pipes->statusPipeAction = "status";
        for (int i = 0; i < kSide * kSide; ++i) {
            Engine::SceneObject& cell = grid.AddChild("C" + std::to_string(i));
            cell.Rect().SetWorldPosition(
                {140.0f + 100 * (i % kSide), 1700.0f - 100 * (i / kSide), 0});
            auto& pipe = cell.AddComponent<PipeCell>();
            // Crosses everywhere but a straight in the middle, so the flood reaches every cell.
            pipe.type = i == 27 ? PipeCell::PipeType::IPipe : PipeCell::PipeType::XPipe;
        }

        Engine::SceneObject& trayObject = level.AddChild("Tray");
        auto& tray = trayObject.AddComponent<Puzzle::Puzzles::Slots>();
        tray.puzzlerName = "tray";
        tray.puzzler = pipes;
        for (int i = 0; i < 4; ++i) {
            Engine::SceneObject& slot = trayObject.AddChild("S" + std::to_string(i));
            slot.Rect().SetWorldPosition({240.0f + 150 * i, 700, 0});
            slot.AddComponent<Engine::Image>();
            slot.AddComponent<PipeCell>();
            slot.AddComponent<Puzzle::Elements::Dragable>().duration = 0.3f;
        }

        Engine::SceneObject& rowObject = level.AddChild("Row");
        Engine::SceneObject& start = level.AddChild("RowStart");
        start.Rect().SetWorldPosition({60, 400, 0});
        queue = &rowObject.AddComponent<Puzzle::Puzzles::Queue>();
        queue->startObject = &start;
        queue->spacing = 10;
        queue->dropAction = "dropped";
        for (int i = 0; i < 8; ++i) {
            Engine::SceneObject& card = rowObject.AddChild("Q" + std::to_string(i));
            card.Rect().SetWorldPosition({100.0f + 120 * i, 400, 0});
            card.AddComponent<Engine::Image>();
            card.AddComponent<Puzzle::Elements::Cell>().value = (i * 3) % 8;
            card.AddComponent<Puzzle::Elements::Dragable>();
        }
        driver.StepFrames(1);
        tray.AddSlot(0);
        tray.AddSlot(1);
        driver.StepFrames(60);
    }
    ~Level() { Engine::Log::SetStderr(true); }

    Engine::DataAsset asset;
    Engine::World world;
    Engine::HeadlessDriver driver;
    PipePuzzle* pipes = nullptr;
    Puzzle::Puzzles::Queue* queue = nullptr;
};

void BM_PipeQueueIdleFrame(benchmark::State& state) {
    Level level;
    for (auto _ : state)
        level.world.Step(Engine::HeadlessDriver::FixedStep);
}
BENCHMARK(BM_PipeQueueIdleFrame);

void BM_PipeTurnFrame(benchmark::State& state) {
    Level level;
    if (!level.pipes->MaskAt(27)) state.SkipWithError("the grid did not load");
    for (auto _ : state) {
        level.pipes->RotatePipe(27);
        level.world.Step(Engine::HeadlessDriver::FixedStep);
    }
}
BENCHMARK(BM_PipeTurnFrame);

void BM_QueueReleaseFrame(benchmark::State& state) {
    Level level;
    Puzzle::Elements::Cell& card = *level.queue->Cells().front();
    for (auto _ : state) {
        level.queue->OnDrop(card);
        level.world.Step(Engine::HeadlessDriver::FixedStep);
    }
}
BENCHMARK(BM_QueueReleaseFrame);

}  // namespace

BENCHMARK_MAIN();
