#include "puzzles/puzzle_types.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/scene.h"
#include "core/solver_moves.h"
#include "elements/dragable.h"
#include "elements/element_types.h"
#include "elements/knob.h"
#include "elements/stepper.h"
#include "elements/stepper_mover.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "puzzles/board.h"
#include "puzzles/dial.h"
#include "puzzles/grid.h"
#include "puzzles/jigsaw.h"
#include "puzzles/pipe.h"
#include "puzzles/queue.h"
#include "puzzles/sequencer.h"
#include "puzzles/special/special.h"

namespace Puzzle {
namespace Puzzles {

namespace {

// --- What the solver may do (core/solver_moves.h) -------------------------------------------

using Core::SolverMove;
using Moves = std::vector<SolverMove>;
using Engine::Component;

bool Usable(const Elements::Cell* cell) {
    return cell && cell->Owner().ActiveInHierarchy();
}
// A cell's draggable, when it is on and may be dragged now.
Elements::Dragable* DragOf(const Elements::Cell& cell) {
    auto* drag = cell.Owner().GetComponent<Elements::Dragable>();
    return drag && drag->IsActiveAndEnabled() ? drag : nullptr;
}

// A sliding piece: one cell each way its direction allows.
void ChessMoves(Component& c, Moves& out) {
    auto& chess = static_cast<Elements::Chess&>(c);
    const ChessBoard* board = chess.Board();
    if (!board || board->width < 1 || !board->IsActiveAndEnabled() || board->IsCompleted()) return;
    const Engine::Vec3 o = board->GetCellPosition(0);
    const float dx = board->GetCellPosition(1).x - o.x;
    const float dy = board->GetCellPosition(board->width).y - o.y;
    const Engine::Vec2 at = Core::SolverCenter(c.Owner());
    using D = Elements::Chess::Direction;
    struct Way {
        Engine::Vec2 by;
        const char* name;
        bool horizontal;
    };
    for (const Way& w : {Way{{dx, 0}, "right", true}, Way{{-dx, 0}, "left", true},
                         Way{{0, dy}, "down", false}, Way{{0, -dy}, "up", false}}) {
        if (chess.direction != D::Both && (chess.direction == D::Horizontal) != w.horizontal)
            continue;
        out.push_back(Core::SolverDrag(c.Owner(), at + w.by, nullptr,
                                       "slide " + c.Owner().Name() + " " + w.name));
    }
}
bool ChessBusy(const Component& c) {
    const auto& chess = static_cast<const Elements::Chess&>(c);
    return !chess.OnNode() || chess.AutoMove() || chess.IsDragging();
}
void ChessState(const Component& c, std::string& out) {
    Core::AppendNumber(out, static_cast<const Elements::Chess&>(c).Position());
}
void BoardState(const Component& c, std::string& out) {
    out += static_cast<const ChessBoard&>(c).IsCompleted() ? 'C' : 'c';
}

// An ordering row: each cell dragged just before and just after each other cell.
void QueueMoves(Component& c, Moves& out) {
    const auto& queue = static_cast<const Queue&>(c);
    const bool across = queue.direction == Queue::Direction::Horizontal;
    for (const Elements::Cell* cell : queue.Cells()) {
        if (!Usable(cell) || !DragOf(*cell)) continue;
        for (const Elements::Cell* other : queue.Cells()) {
            if (other == cell || !Usable(other)) continue;
            const Engine::Vec2 at = Core::SolverCenter(other->Owner());
            const auto corners = other->Owner().Rect().WorldCorners();
            const float half =
                across ? (corners[2].x - corners[0].x) / 2 : (corners[2].y - corners[0].y) / 2;
            for (const float way : {-0.6f, 0.6f}) {
                const Engine::Vec2 to = across ? Engine::Vec2{at.x + way * half, at.y}
                                               : Engine::Vec2{at.x, at.y - way * half};
                out.push_back(Core::SolverDrag(cell->Owner(), to, nullptr,
                                               "drag " + cell->Owner().Name() +
                                                   (way < 0 ? " before " : " after ") +
                                                   other->Owner().Name()));
            }
        }
    }
}

// Whether a cell of a pipe board is cleared, so that it takes a piece.
bool Cleared(const Core::Puzzler& board, std::size_t index) {
    const auto* pipes = dynamic_cast<const PipePuzzle*>(&board);
    if (!pipes) return true;
    const int* mask = pipes->MaskAt(static_cast<int>(index));
    return mask && *mask == PipePuzzle::Empty;
}
// The tray of a pipe board: each piece in it onto each cleared cell of the board.
void SlotsMoves(Component& c, Moves& out) {
    const auto& slots = static_cast<const Slots&>(c);
    const Core::Puzzler* board = slots.puzzler.Get();
    if (!board) return;
    for (const Elements::Cell* piece : slots.Cells()) {
        if (!Usable(piece) || !DragOf(*piece)) continue;
        for (std::size_t i = 0; i < board->Cells().size(); ++i) {
            const Elements::Cell* cell = board->Cells()[i];
            if (!Usable(cell) || !Cleared(*board, i)) continue;
            out.push_back(Core::SolverDrag(
                piece->Owner(), Core::SolverCenter(cell->Owner()), &cell->Owner(),
                "drag " + piece->Owner().Name() + " onto " + cell->Owner().Name()));
        }
    }
}

// A torn picture: each loose piece onto its place.
void JigsawMoves(Component& c, Moves& out) {
    const auto& jigsaw = static_cast<const Jigsaw&>(c);
    for (std::size_t i = 0; i < jigsaw.Cells().size(); ++i) {
        const Elements::Cell* piece = jigsaw.Cells()[i];
        if (!Usable(piece) || !DragOf(*piece) || jigsaw.Fixed(static_cast<int>(i))) continue;
        const Engine::Vec3 home = jigsaw.Home(static_cast<int>(i));
        // The piece's centre onto its place: the drag keeps the grip's offset.
        const Engine::Vec2 offset =
            Core::SolverCenter(piece->Owner()) - piece->Rect().WorldPosition().XY();
        out.push_back(Core::SolverDrag(piece->Owner(), home.XY() + offset, nullptr,
                                       "drag " + piece->Owner().Name() + " into its place"));
    }
}

// A tap on a cleared cell of a pipe board has nothing to lift.
bool PipeUseless(const Component& c, const SolverMove& move) {
    if (move.kind != SolverMove::Kind::Tap) return false;
    const auto& pipes = static_cast<const PipePuzzle&>(c);
    for (std::size_t i = 0; i < pipes.Cells().size(); ++i) {
        if (&pipes.Cells()[i]->Owner() == move.object) return Cleared(pipes, i);
    }
    return false;
}

void SequencerState(const Component& c, std::string& out) {
    Core::AppendNumber(out, static_cast<const Sequencer&>(c).Cursor());
}
// A token on a row of cells: dragged to the cell before or after the one it stands on.
void SequencerStepperMoves(Component& c, Moves& out) {
    const auto& seq = static_cast<const SequencerStepper&>(c);
    const Elements::StepperMover* token = seq.mover.Get();
    if (!token || !token->IsActiveAndEnabled()) return;
    for (const int way : {-1, 1}) {
        const int to = token->position + way;
        if (to < 0 || to >= static_cast<int>(seq.Cells().size())) continue;
        const Elements::Cell* cell = seq.Cells()[static_cast<std::size_t>(to)];
        if (!cell) continue;
        out.push_back(
            Core::SolverDrag(token->Owner(), Core::SolverCenter(cell->Owner()), &cell->Owner(),
                             "drag " + token->Owner().Name() + " to " + cell->Owner().Name()));
    }
}
void SequencePlayerState(const Component& c, std::string& out) {
    SequencerState(c, out);
    Core::AppendNumber(out, static_cast<const SequencerPlayer&>(c).PlayerCursor());
}
void SequenceLooperState(const Component& c, std::string& out) {
    Core::AppendNumber(out, static_cast<const SequencerLooper&>(c).PlayCursor());
}
void LooperState(const Component& c, std::string& out) {
    const auto& looper = static_cast<const GridLooper&>(c);
    Core::AppendNumber(out, looper.Current());
    for (const int entered : looper.Entered())
        out += entered ? '1' : '0';
}
void DialState(const Component& c, std::string& out) {
    Core::AppendNumber(out, static_cast<const Clock&>(c).Position());
}
// The knobs that turn a dial.
std::vector<const Elements::Knob*> KnobsOf(const Clock& clock) {
    std::vector<const Elements::Knob*> out;
    if (const Core::Scene* scene = Game::ActiveScene()) {
        for (const Elements::Knob* knob :
             scene->Owner().GetComponentsInChildren<Elements::Knob>(false)) {
            if (knob->puzzleName == clock.puzzlerName && knob->rotateFactor != 0)
                out.push_back(knob);
        }
    }
    return out;
}
// A dial with an answer: its knob turned straight to each position the answer names, the
// shortest way round, instead of a step at a time.
void DialMoves(Component& c, Moves& out) {
    const auto& clock = static_cast<const Clock&>(c);
    constexpr int positions = static_cast<int>(Clock::twelveHour / 30);
    std::vector<int> targets;
    for (const Util::IntArray& group : clock.answer) {
        for (const int p : group.data) {
            if (std::find(targets.begin(), targets.end(), p) == targets.end()) targets.push_back(p);
        }
    }
    for (const Elements::Knob* knob : KnobsOf(clock)) {
        if (!knob->IsActiveAndEnabled()) continue;
        for (const int target : targets) {
            int d = ((target - clock.Position()) % positions + positions) % positions;
            if (d == 0) continue;
            if (d > positions / 2) d -= positions;
            // An hour at most a turn: the finger goes round in short strokes.
            d = std::clamp(d, -12, 12);
            out.push_back(Elements::KnobTurn(
                *knob, static_cast<float>(d) * 30.0f / knob->rotateFactor,
                "turn " + knob->Owner().Name() + " to " + std::to_string(target)));
        }
    }
}
// Its knob's single steps are tried, not followed, when the dial has an answer.
bool DialUseless(const Component& c, const SolverMove& move) {
    const auto& clock = static_cast<const Clock&>(c);
    if (move.kind != SolverMove::Kind::Path || clock.answer.empty()) return false;
    for (const Elements::Knob* knob : KnobsOf(clock)) {
        if (&knob->Owner() == move.object) return move.label.find(" to ") == std::string::npos;
    }
    return false;
}

// The phone tilted each way and held long enough for a tilt to count.
void TiltMoves(Component& c, Moves& out) {
    struct Tilt {
        Engine::Vec3 g;
        const char* name;
    };
    for (const Tilt& t : {Tilt{{-1, 0, 0}, "left"}, Tilt{{1, 0, 0}, "right"},
                          Tilt{{0, 1, 0}, "forward"}, Tilt{{0, -0.5f, -0.87f}, "back"}}) {
        SolverMove m;
        m.kind = SolverMove::Kind::Tilt;
        m.object = &c.Owner();
        m.tilt = t.g;
        m.seconds = 3.5f;
        m.label = std::string("tilt the phone ") + t.name;
        out.push_back(m);
    }
}
void SpecialClockState(const Component& c, std::string& out) {
    Core::AppendNumber(out, static_cast<const Special::Clock&>(c).Step());
}

// Grids and safes: every way of setting them is a product of their cells' or dials' states,
// so instead of each tap the solver is offered one move that enters the answer, a cell or
// dial at a time, tapped until it shows what the answer asks. Their single taps are left
// out.
bool GridCellDone(const Component& judge, const Engine::SceneObject& object) {
    const auto& grid = static_cast<const PuzzleGrid&>(judge);
    const std::vector<Elements::Cell*>& cells = grid.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (&cells[i]->Owner() == &object)
            return grid.AnswerAt(static_cast<int>(i)) == cells[i]->Value();
    }
    return true;
}
void GridMoves(Component& c, Moves& out) {
    const auto& grid = static_cast<const PuzzleGrid&>(c);
    SolverMove m;
    m.kind = SolverMove::Kind::Taps;
    m.object = &c.Owner();
    m.label = "enter the answer of " + c.Owner().Name();
    for (const Elements::Cell* cell : grid.Cells()) {
        if (!Usable(cell) || !cell->IsActiveAndEnabled() || GridCellDone(c, cell->Owner()))
            continue;
        m.parts.push_back(
            {&cell->Owner(), &c, GridCellDone, static_cast<int>(grid.sprites.size()), nullptr, {}});
    }
    if (!m.parts.empty() && grid.AnswerAt(static_cast<int>(grid.Cells().size()) - 1) >= 0)
        out.push_back(m);
}
bool GridUseless(const Component& c, const SolverMove& move) {
    const auto& grid = static_cast<const PuzzleGrid&>(c);
    if (move.kind != SolverMove::Kind::Tap ||
        grid.AnswerAt(static_cast<int>(grid.Cells().size()) - 1) < 0)
        return false;
    for (const Elements::Cell* cell : grid.Cells()) {
        if (&cell->Owner() == move.object) return true;
    }
    return false;
}
// The step the first combination asks of a dial; -1 when none.
int SafeWants(const SafeBox& safe, std::size_t dial) {
    for (const Util::IntArray& combination : safe.answer) {
        if (!combination.data.empty())
            return dial < combination.data.size() ? combination.data[dial] : -1;
    }
    return -1;
}
bool SafeDialDone(const Component& judge, const Engine::SceneObject& object) {
    const auto& safe = static_cast<const SafeBox&>(judge);
    for (std::size_t j = 0; j < safe.steppers.size(); ++j) {
        const Elements::Stepper* dial = safe.steppers[j].Get();
        if (dial && &dial->Owner() == &object) return dial->Step() == SafeWants(safe, j);
    }
    return true;
}
// A dial of a safe as the finger sets it: tapped (a circle), dragged a mark (a reel) or a
// notch (a slider) towards the step the combination asks for.
void SafeMoves(Component& c, Moves& out) {
    const auto& safe = static_cast<const SafeBox&>(c);
    SolverMove m;
    m.kind = SolverMove::Kind::Taps;
    m.object = &c.Owner();
    m.label = "set the dials of " + c.Owner().Name();
    for (std::size_t j = 0; j < safe.steppers.size(); ++j) {
        const Elements::Stepper* dial = safe.steppers[j].Get();
        const int want = SafeWants(safe, j);
        if (!dial || !dial->IsActiveAndEnabled() || want < 0 || SafeDialDone(c, dial->Owner()))
            continue;
        SolverMove::Part part{&dial->Owner(), &c, SafeDialDone, dial->step + 1, nullptr, {}};
        if (dynamic_cast<const Elements::LineStepper*>(dial)) {
            const Engine::RectTransform& r = dial->Rect();
            part.grip = &dial->Owner();
            part.by = {0, r.Size().y * r.WorldScale().y / static_cast<float>(dial->step + 1)};
        } else if (const auto* slider = dynamic_cast<const Elements::SliderStepper*>(dial)) {
            const auto* widget = dial->Owner().GetComponent<Engine::Slider>();
            const Engine::SceneObject* handle = widget ? widget->handleRect.Get() : nullptr;
            const Engine::SceneObject& area =
                handle && handle->Parent() ? *handle->Parent() : dial->Owner();
            const auto corners = area.Rect().WorldCorners();
            const float notch = (corners[2].x - corners[0].x) / static_cast<float>(slider->step);
            part.grip = handle ? handle : &dial->Owner();
            part.by = {want > dial->Step() ? notch : -notch, 0};
        } else if (!dynamic_cast<const Elements::CircleStepper*>(dial)) {
            continue;
        }
        m.parts.push_back(part);
    }
    if (!m.parts.empty()) out.push_back(m);
}
bool SafeUseless(const Component& c, const SolverMove& move) {
    if (move.kind != SolverMove::Kind::Tap && move.kind != SolverMove::Kind::Drag) return false;
    for (const auto& dial : static_cast<const SafeBox&>(c).steppers) {
        if (dial.Get() && &dial.Get()->Owner() == move.object) return true;
    }
    return false;
}
// A button that is not the next of the sequence starts it again.
bool SequenceUseless(const Component& c, const SolverMove& move) {
    const auto& seq = static_cast<const Sequencer&>(c);
    if (move.kind != SolverMove::Kind::Tap || seq.answer.empty() || seq.Completed()) return false;
    const std::vector<Elements::Cell*>& cells = seq.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (&cells[i]->Owner() == move.object)
            return static_cast<int>(i) != seq.answer[static_cast<std::size_t>(seq.Cursor())];
    }
    return false;
}

void DeclareSolverKinds() {
    using Core::DeclareSolverKind;
    DeclareSolverKind("Puzzle.Elements.Chess", {ChessMoves, ChessBusy, ChessState});
    DeclareSolverKind("Puzzle.Puzzles.ChessBoard", {nullptr, nullptr, BoardState});
    DeclareSolverKind("Puzzle.Puzzles.Queue", {QueueMoves, nullptr, nullptr});
    // Their variables name the slot or cell just asked about.
    DeclareSolverKind("Puzzle.Puzzles.Slots", {SlotsMoves, nullptr, nullptr, nullptr, true});
    DeclareSolverKind("Puzzle.Puzzles.PipePuzzle", {nullptr, nullptr, nullptr, PipeUseless, true});
    DeclareSolverKind("Puzzle.Puzzles.Jigsaw", {JigsawMoves, nullptr, nullptr});
    DeclareSolverKind("Puzzle.Puzzles.PuzzleGrid",
                      {GridMoves, nullptr, nullptr, GridUseless, true});
    DeclareSolverKind("Puzzle.Puzzles.PuzzleClicker", {nullptr, nullptr, nullptr, nullptr, true});
    DeclareSolverKind("Puzzle.Puzzles.SafeBox", {SafeMoves, nullptr, nullptr, SafeUseless, true});
    DeclareSolverKind("Puzzle.Puzzles.Sequencer",
                      {nullptr, nullptr, SequencerState, SequenceUseless, true});
    DeclareSolverKind("Puzzle.Puzzles.SequencerPlayer",
                      {nullptr, nullptr, SequencePlayerState, SequenceUseless, true});
    // Its variable is the light going round: a clock, not a state.
    DeclareSolverKind("Puzzle.Puzzles.SequencerLooper",
                      {nullptr, nullptr, SequenceLooperState, nullptr, true});
    DeclareSolverKind("Puzzle.Puzzles.SequencerStepper",
                      {SequencerStepperMoves, nullptr, SequencerState, SequenceUseless, true});
    DeclareSolverKind("Puzzle.Puzzles.GridLooper", {nullptr, nullptr, LooperState});
    DeclareSolverKind("Puzzle.Puzzles.Clock", {DialMoves, nullptr, DialState, DialUseless});
    DeclareSolverKind("Puzzle.Special.Clock", {TiltMoves, nullptr, SpecialClockState});
    DeclareSolverKind("Puzzle.Special.Accelerator", {TiltMoves, nullptr, nullptr});
}

}  // namespace

void RegisterPuzzleTypes() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;

    RegisterGridTypes();
    RegisterBoardTypes();
    RegisterPipeTypes();
    RegisterQueueTypes();
    RegisterSequencerTypes();
    RegisterJigsawTypes();
    RegisterDialTypes();
    Special::RegisterSpecialTypes();
    DeclareSolverKinds();
}

}  // namespace Puzzles
}  // namespace Puzzle
