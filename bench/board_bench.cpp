// Frames of a level with two 6 x 6 sliding boards (a ChessBoard and an Escape, ten pieces
// each): idle, and with a finger held on a piece that has landed beyond its cell, so the
// piece lands again, writes its footprint and tests the board every frame.
//
//   build/bench/bench_board_bench
#include <benchmark/benchmark.h>

#include <string>

#include "core/game.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "puzzles/board.h"

namespace {

using Puzzle::Elements::Chess;

constexpr int kSide = 6;
constexpr int kPieces = 10;
constexpr float kCell = 100;

struct Boards {
    Boards() : driver(world) {
        Engine::Log::SetStderr(false);
        Puzzle::RegisterGameTypes();
        Build<Puzzle::Puzzles::ChessBoard>("Arrange", {240, 1500});
        Build<Puzzle::Puzzles::Escape>("Exit", {240, 800});
        driver.StepFrames(1);
    }
    ~Boards() { Engine::Log::SetStderr(true); }

    // Cell i at topLeft + (column, -row) cells; pieces on the first cells of every other row.
    template <class Board>
    void Build(const std::string& name, Engine::Vec2 topLeft) {
        Engine::SceneObject& object = world.Root().AddChild(name);
        auto& board = object.AddComponent<Board>();
        board.width = kSide;
        board.height = kSide;
        board.block = 9;
        for (int i = 0; i < kSide * kSide; ++i) {
            Engine::SceneObject& cell = object.AddChild("C" + std::to_string(i));
            cell.Rect().SetWorldPosition(At(topLeft, i));
            cell.AddComponent<Puzzle::Elements::Cell>().value = (i % 7 == 3) ? 1 : 0;
        }
        for (int p = 0; p < kPieces; ++p) {
            const int start = (p / 2) * 2 * kSide + (p % 2) * 3;
            Engine::SceneObject& piece = object.AddChild("P" + std::to_string(p));
            piece.Rect().SetWorldPosition(At(topLeft, start));
            piece.AddComponent<Engine::Image>();
            auto& chess = piece.AddComponent<Chess>();
            chess.width = chess.height = 1;
            chess.start = start;
            chess.value = 1 + p % 3;
            chess.direction = Chess::Direction::Both;
            chess.speed = 0.25f;
            board.chesses.push_back(&chess);
        }
    }
    static Engine::Vec3 At(Engine::Vec2 topLeft, int i) {
        return {topLeft.x + kCell * static_cast<float>(i % kSide),
                topLeft.y - kCell * static_cast<float>(i / kSide), 0};
    }

    Engine::World world;
    Engine::HeadlessDriver driver;
};

void BM_BoardsIdleFrame(benchmark::State& state) {
    Boards boards;
    for (auto _ : state)
        boards.world.Step(Engine::HeadlessDriver::FixedStep);
}
BENCHMARK(BM_BoardsIdleFrame);

void BM_BoardsHeldPieceFrame(benchmark::State& state) {
    Boards boards;
    // The first piece of the arrangement board, dragged right past its neighbour cell.
    boards.driver.Down({240, 1500});
    for (float x = 252; x <= 350; x += 10)
        boards.driver.Move({x, 1500});
    boards.driver.StepFrames(10);
    const Chess* piece = boards.world.Root().FindChild("Arrange/P0")->GetComponent<Chess>();
    if (piece->Position() != 1 || !piece->IsDragging())
        state.SkipWithError("the piece is not held");
    for (auto _ : state)
        boards.world.Step(Engine::HeadlessDriver::FixedStep);
    boards.driver.Up({350, 1500});
}
BENCHMARK(BM_BoardsHeldPieceFrame);

}  // namespace

BENCHMARK_MAIN();
