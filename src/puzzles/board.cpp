/*
 * Plays sliding-block boards by keeping integer matrices of the layout beside the pieces'
 * positions on screen. Setting up builds the matrices from the grid's cells and writes each
 * fitting piece's footprint over its start. A drag goes from the pointer handlers to
 * UpdateDirection, which asks the board for a free neighbour and lifts the piece, then to
 * UpdateChess or Update, which carry it until it lands through AddChess. The board's dragging flag
 * is shared by the pieces: while one is lifted, the others get no direction. Landing is also where
 * completion is tested, by comparing matrices on a ChessBoard and by the main piece's position on
 * an Escape.
 */
#include "puzzles/board.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/game.h"
#include "core/lint_facts.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "media/audio.h"
#include "puzzles/puzzle_types.h"
#include "ui/toggle_button.h"

namespace Puzzle {
namespace Puzzles {

namespace {

constexpr const char* kChannel = "puzzle";

using Elements::Chess;
using MoveDirection = Chess::MoveDirection;

// Falls back to the owning object's name, so a log line can still point at a component that was
// given no name of its own.
std::string Named(const std::string& kind, const std::string& name,
                  const Engine::Component& component) {
    const std::string& shown = name.empty() ? component.Owner().Name() : name;
    return kind + " \"" + shown + "\"";
}

// A stream drops trailing zeros: -0.5 reads "-0.5" here, where std::to_string gives "-0.500000".
std::string Number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

// --- BoardMatrix ----------------------------------------------------------------------------

BoardMatrix::BoardMatrix(int rows, int columns, int fill)
    : rows(std::max(rows, 0)), columns(std::max(columns, 0)) {
    // this-> is needed because the parameters hide the members, and only the members are clamped:
    // a raw -1 cast to size_t would ask for an enormous vector.
    entries.assign(static_cast<std::size_t>(this->rows) * static_cast<std::size_t>(this->columns),
                   fill);
}

int BoardMatrix::At(int row, int column, int fallback) const {
    if (!Contains(row, column)) return fallback;
    // Entries lie row after row, so in a matrix of 4 columns (2, 1) is entry 2 * 4 + 1 = 9.
    return entries[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(column)];
}

void BoardMatrix::Set(int row, int column, int value) {
    if (!Contains(row, column)) return;
    entries[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
            static_cast<std::size_t>(column)] = value;
}

// --- ChessBoard -----------------------------------------------------------------------------

std::string ChessBoard::Describe() const {
    return Named("board", puzzlerName, *this);
}

void ChessBoard::Start() {
    PuzzleGrid::Start();
    // Cleared before InitChessBoard, which is virtual: on an Escape this call builds the Escape's
    // matrices instead.
    dragging = false;
    InitChessBoard();
}

// For each piece it tries the cells in index order as the top-left corner and takes the first
// where the whole footprint carries the piece's value in matrixAnswer. Only the start values
// change here; InitChessBoard then does the moving. The answer must therefore already be built,
// and width must be above 0 for the divisions.
void ChessBoard::CallPuzzler(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "Arrange" || width <= 0) return;
    const int count =
        static_cast<int>(std::min(cells.size(), static_cast<std::size_t>(width) * height));
    for (const auto& piece : chesses) {
        Chess* chess = piece.Get();
        if (!chess || IsLeftOut(*chess) || chess->width <= 0 || chess->height <= 0) continue;
        for (int at = 0; at < count; ++at) {
            const int row0 = at / width;
            const int col0 = at % width;
            bool marks = true;
            for (int r = 0; r < chess->height && marks; ++r) {
                for (int c = 0; c < chess->width && marks; ++c) {
                    // Contains stops a footprint from running over the right edge into the next
                    // row. The count test refuses places in a last row that the cells fill only in
                    // part.
                    marks = matrixAnswer.Contains(row0 + r, col0 + c) &&
                            (row0 + r) * width + col0 + c < count &&
                            matrixAnswer.At(row0 + r, col0 + c) == chess->value;
                }
            }
            if (!marks) continue;
            chess->start = at;
            break;
        }
    }
    // Set up again from the new starts: the pieces go there on screen too, and the board
    // counts as a new game, so its completion group does not run for this.
    setUp = true;
    InitChessBoard();
}

void ChessBoard::SetEnable(bool enabled) {
    for (const auto& piece : chesses) {
        Chess* chess = piece.Get();
        // Pieces left out are skipped, or enabling the board would make them draggable again.
        if (chess && !IsLeftOut(*chess)) chess->SetEnable(enabled);
    }
    PuzzleGrid::SetEnable(enabled);
}

// Only a width or height of 0 or less refuses the board. A cell count that doesn't match is logged
// and still played, which is why later code checks against cells.size() as well as the matrix.
bool ChessBoard::CheckSize() {
    if (width <= 0 || height <= 0) {
        Engine::Log::Warning(kChannel, Describe() + ": width " + std::to_string(width) +
                                           " and height " + std::to_string(height) +
                                           " leave no board; no piece is placed.");
        return false;
    }
    // Widened before multiplying, since two large int sizes could overflow.
    const long long expected = static_cast<long long>(width) * height;
    if (static_cast<long long>(cells.size()) != expected) {
        Engine::Log::Warning(kChannel, Describe() + ": " + std::to_string(cells.size()) +
                                           " cells for a " + std::to_string(width) + " x " +
                                           std::to_string(height) +
                                           " board; only cells inside it are played.");
    }
    return true;
}

BoardMatrix ChessBoard::MakeMatrix(int fill) const {
    // Places past the last cell are never played, so a mistyped size cannot ask for a huge
    // matrix: at most the rows the cells reach, and no more columns than cells.
    const long long count = static_cast<long long>(cells.size());
    // Rounds up, so a partly filled last row is kept: 10 cells at width 4 give (10 + 3) / 4 = 3
    // rows, whose last two places have no cell. The division needs width > 0, so CheckSize comes
    // first.
    const long long rows = std::min<long long>(height, (count + width - 1) / width);
    const long long columns = std::min<long long>(width, count);
    return BoardMatrix(static_cast<int>(rows), static_cast<int>(columns), fill);
}

// Tests the size, then the edges, then the cells really present, and keeps the first reason found
// for the log. Needs width > 0. On a board 4 wide, a piece 2 wide at start 7 stands in column 3
// and is refused, because 3 + 2 > 4.
bool ChessBoard::Fits(const Chess& chess) const {
    std::string why;
    const int row0 = chess.start >= 0 ? chess.start / width : -1;
    const int col0 = chess.start >= 0 ? chess.start % width : -1;
    if (chess.width <= 0 || chess.height <= 0) {
        why = "width " + std::to_string(chess.width) + " and height " +
              std::to_string(chess.height) + " cover no cell";
    } else if (chess.start < 0 || row0 >= height ||
               static_cast<long long>(col0) + chess.width > width ||
               static_cast<long long>(row0) + chess.height > height) {
        why = "its " + std::to_string(chess.width) + " x " + std::to_string(chess.height) +
              " footprint at " + std::to_string(chess.start) + " leaves the " +
              std::to_string(width) + " x " + std::to_string(height) + " board";
    } else {
        // Index of the bottom-right footprint cell, the highest one covered. A 2 x 2 piece at
        // start 4 on a board 4 wide gives (1 + 2 - 1) * 4 + 0 + 2 - 1 = 9, so the board needs at
        // least 10 cells.
        const long long last =
            (static_cast<long long>(row0) + chess.height - 1) * width + col0 + chess.width - 1;
        if (last >= static_cast<long long>(cells.size())) {
            why = "its footprint at " + std::to_string(chess.start) + " covers cell " +
                  std::to_string(last) + ", but the board has " + std::to_string(cells.size()) +
                  " cells";
        }
    }
    if (why.empty()) return true;
    Engine::Log::Warning(
        kChannel, chess.Describe() + " on " + Describe() + ": " + why + "; the piece is left out.");
    return false;
}

void ChessBoard::LeaveOut(Chess& chess) {
    // For good: it takes no drags and never moves, whatever enables the board later.
    leftOut.push_back(&chess);
    chess.SetEnable(false);
}

void ChessBoard::LeaveOutAll() {
    for (const auto& piece : chesses) {
        if (Chess* chess = piece.Get()) LeaveOut(*chess);
    }
}

// Compares addresses, so two pieces with equal fields are still told apart.
bool ChessBoard::IsLeftOut(const Chess& chess) const {
    return std::any_of(leftOut.begin(), leftOut.end(),
                       [&](const Engine::Ref<Chess>& piece) { return piece.Get() == &chess; });
}

void ChessBoard::PlacePieces(bool checkComplete) {
    for (const auto& piece : chesses) {
        Chess* chess = piece.Get();
        if (!chess) continue;
        if (!Fits(*chess)) {
            LeaveOut(*chess);
            continue;
        }
        // Must come before AddChess: it finds the button and sets the Normal look, which AddChess
        // may then turn to Pressed for a piece that starts on its target.
        chess->InitChess(*this);
        // Set up again, a piece goes back to its start cell on screen as well, wherever it
        // was left (even mid-move). The first set-up keeps the authored layout.
        if (setUp) {
            const Engine::Vec3 home = GetCellPosition(chess->start);
            const Engine::Vec3 at = chess->Rect().WorldPosition();
            // Keeps the piece's own z, so going home doesn't change its depth.
            chess->Rect().SetWorldPosition({home.x, home.y, at.z});
        }
        placed.push_back(chess);
        AddChess(chess->start, *chess, checkComplete);
    }
}

// The answer takes every cell value, while the current matrix keeps only the walls and holds empty
// elsewhere until the pieces are written in. With block 9, empty 0 and one row of cells 9 1 1 0,
// the current row begins as 9 0 0 0; a piece of value 1 and width 2 at start 2 makes it 9 0 1 1,
// and one move left makes it 9 1 1 0, which is solved.
void ChessBoard::InitChessBoard() {
    placed.clear();
    leftOut.clear();
    // A board set up again is a new game: its pieces rest at their starts, none lifted.
    lifted.Reset();
    completed = false;
    if (!CheckSize()) {
        matrixAnswer = matrixCurrent = BoardMatrix();
        LeaveOutAll();
        return;
    }
    // Both matrices get the same fill, so places past the last cell compare equal and cannot keep
    // the board from being solved.
    matrixAnswer = MakeMatrix(block);
    matrixCurrent = MakeMatrix(block);
    const std::size_t count = std::min(cells.size(), static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        const int v = cells[i]->Value();
        matrixAnswer.Set(index / width, index % width, v);
        matrixCurrent.Set(index / width, index % width, v == block ? block : empty);
    }
    // Without the completion test, so a layout that already matches the answer doesn't run
    // completeAction during set-up.
    PlacePieces(false);
    setUp = true;
}

// Writes the whole footprint even after a mismatch, since the board must show the piece wherever
// it stands. With the empty answer matrix of an Escape no entry can match, and Escape ignores the
// result.
bool ChessBoard::WriteFootprint(int position, const Chess& chess) {
    if (width <= 0) return false;
    const int row0 = position / width;
    const int col0 = position % width;
    bool onTarget = true;
    for (int r = 0; r < chess.height; ++r) {
        for (int c = 0; c < chess.width; ++c) {
            matrixCurrent.Set(row0 + r, col0 + c, chess.value);
            if (!matrixAnswer.Contains(row0 + r, col0 + c) ||
                matrixAnswer.At(row0 + r, col0 + c) != chess.value)
                onTarget = false;
        }
    }
    return onTarget;
}

void ChessBoard::Land(Chess& chess) {
    if (!lifted || lifted.Get() == &chess) {
        dragging = false;
        lifted.Reset();
    }
}

void ChessBoard::Complete() {
    if (completed) return;
    // Set before the group runs, so a piece landing as a result of the group cannot start it a
    // second time.
    completed = true;
    Core::RunGroup(completeAction);
}

void ChessBoard::AddChess(int position, Chess& chess, bool checkComplete) {
    Land(chess);
    if (WriteFootprint(position, chess)) chess.SetSelected();
    // The footprint is written first, so the comparison sees the piece in its new place. The row
    // test matters because two empty matrices are equal and would count as solved.
    if (checkComplete && matrixCurrent == matrixAnswer && matrixCurrent.Rows() > 0) Complete();
}

// The position must be the one the footprint was last written at, or other entries are cleared and
// the old ones stay occupied. Each call is paired with an AddChess, which ends the dragging
// through Land.
void ChessBoard::RemoveChess(int position, Chess& chess) {
    dragging = true;
    lifted = &chess;
    if (width <= 0) return;
    const int row0 = position / width;
    const int col0 = position % width;
    for (int r = 0; r < chess.height; ++r) {
        for (int c = 0; c < chess.width; ++c)
            matrixCurrent.Set(row0 + r, col0 + c, empty);
    }
}

void ChessBoard::ReleaseChess() {
    Core::RunGroup(clickAction);
}

bool ChessBoard::IsFree(int row, int column) const {
    if (!matrixCurrent.Contains(row, column)) return false;
    // A partly filled last row leaves matrix places with no cell behind them. Their fill can equal
    // empty, as it does when block and empty are both 0, so the entry alone cannot rule them out.
    if (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(column) >=
        cells.size())
        return false;
    return matrixCurrent.At(row, column) == empty;
}

// --- Escape ---------------------------------------------------------------------------------

void Escape::Start() {
    ChessBoard::Start();
    // Chosen after the pieces are placed, and only from those that were. During the first set-up
    // main is therefore still empty and placing a piece cannot complete the board. If several
    // pieces share the start, the first in order wins; if none has it, main stays empty and no
    // landing completes the board.
    main.Reset();
    for (const auto& piece : placed) {
        Chess* chess = piece.Get();
        if (chess && chess->start == startPosition) {
            main = chess;
            break;
        }
    }
}

void Escape::InitChessBoard() {
    placed.clear();
    leftOut.clear();
    lifted.Reset();
    completed = false;
    matrixAnswer = BoardMatrix();
    if (!CheckSize()) {
        matrixCurrent = BoardMatrix();
        LeaveOutAll();
        return;
    }
    matrixCurrent = MakeMatrix(0);
    PlacePieces(true);
    setUp = true;
}

// Takes the place of the matrix comparison and never shows the selected look. The test looks at
// the main piece's top-left cell, so exitPosition is compared with that cell and not with any
// other part of the footprint.
void Escape::AddChess(int position, Chess& chess, bool checkComplete) {
    Land(chess);
    WriteFootprint(position, chess);
    if (checkComplete && main.Get() == &chess && position == exitPosition) Complete();
}

}  // namespace Puzzles

// --- Chess ----------------------------------------------------------------------------------

namespace Elements {

using Puzzles::ChessBoard;

// Rows count downwards, so Up is a row step of -1, although world y grows upwards and a pointer
// above the piece asks for Up.
const std::map<Chess::MoveDirection, std::pair<int, int>>& Chess::Movement() {
    static const std::map<MoveDirection, std::pair<int, int>> movement = {
        {MoveDirection::Up, {-1, 0}},
        {MoveDirection::Right, {0, 1}},
        {MoveDirection::Down, {1, 0}},
        {MoveDirection::Left, {0, -1}},
    };
    return movement;
}

std::string Chess::Describe() const {
    return Puzzles::Named("piece", elementName, *this);
}

// Puts the piece at rest on its start and drops any move in progress. The end points of the last
// move are left alone, because UpdateDirection sets them again before a new move uses them.
void Chess::InitChess(ChessBoard& owner) {
    board = &owner;
    position = start;
    uiRect = &Rect();
    onNode = true;
    autoMove = false;
    dragging = false;
    current = MoveDirection::None;
    pace = speed;
    // Written as a negation so that a NaN speed is caught too, which speed <= 0 would let through.
    if (!(speed > 0)) {
        Engine::Log::Warning(Puzzles::kChannel,
                             Describe() + ": speed " + Puzzles::Number(speed) +
                                 " would never arrive; it moves a whole cell a frame instead.");
        pace = 1;
    }
    button = Owner().GetComponent<Util::ToggleButton>();
    if (Util::ToggleButton* look = button.Get()) look->SetState(Util::ToggleButton::State::Normal);
}

void Chess::SetSelected() {
    if (Util::ToggleButton* look = button.Get()) look->SetState(Util::ToggleButton::State::Pressed);
}

// Lifts the piece first so that its own cells don't block it: a piece 2 wide at cell 4 moving
// right needs cells 5 and 6, and 5 is its own. Both ways out after the lift put it back at the
// same position, so the matrix ends as it began and the board is no longer dragging.
bool Chess::CanMove(MoveDirection dir) {
    ChessBoard* owner = board.Get();
    const auto step = Movement().find(dir);
    if (!owner || owner->width <= 0 || step == Movement().end()) return false;
    owner->RemoveChess(position, *this);
    const auto [dr, dc] = step->second;
    const int row0 = position / owner->width;
    const int col0 = position % owner->width;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Steps off the board need no test of their own, since IsFree answers false for a row
            // or column outside the matrix.
            if (!owner->IsFree(row0 + r + dr, col0 + c + dc)) {
                owner->AddChess(position, *this, false);
                return false;
            }
        }
    }
    owner->AddChess(position, *this, true);
    return true;
}

// Turns the pointer's offset from the piece into one step. A piece bound to one axis ignores the
// other. With Both, the longer offset picks the axis, a tie goes to vertical, and the other axis
// is tried when the preferred way is blocked: for dx 30 and dy -10, Right is tested first and Down
// if Right is not free.
Chess::MoveDirection Chess::GetDirection() {
    ChessBoard* owner = board.Get();
    if (!owner || owner->IsDragging()) return MoveDirection::None;
    const Engine::Vec3 here = Rect().WorldPosition();
    const float dx = globalMousePos.x - here.x;
    const float dy = globalMousePos.y - here.y;
    auto horizontal = [&] {
        if (dx > 0)
            return CanMove(MoveDirection::Right) ? MoveDirection::Right : MoveDirection::None;
        return CanMove(MoveDirection::Left) ? MoveDirection::Left : MoveDirection::None;
    };
    auto vertical = [&] {
        if (dy > 0) return CanMove(MoveDirection::Up) ? MoveDirection::Up : MoveDirection::None;
        return CanMove(MoveDirection::Down) ? MoveDirection::Down : MoveDirection::None;
    };
    switch (direction) {
        case Direction::Horizontal:
            return horizontal();
        case Direction::Vertical:
            return vertical();
        case Direction::Both:
            // The preferred axis is tested once to choose it and again in the choice.
            if (std::fabs(dx) > std::fabs(dy)) {
                if ((dx > 0 && !CanMove(MoveDirection::Right)) ||
                    (dx < 0 && !CanMove(MoveDirection::Left)))
                    return vertical();
                return horizontal();
            }
            if ((dy > 0 && !CanMove(MoveDirection::Up)) ||
                (dy < 0 && !CanMove(MoveDirection::Down)))
                return horizontal();
            return vertical();
    }
    return MoveDirection::None;
}

// Fixes the segment of a one-cell move: from where the piece is on screen now to the cell next to
// it. The piece stays lifted until it lands, and position keeps the old cell meanwhile. On a board
// 4 wide, a piece at 5 gets position1 9 for Down and 1 for Up. CanMove has already shown that the
// new footprint is free, so these sums cannot leave the board.
void Chess::UpdateDirection() {
    ChessBoard* owner = board.Get();
    if (!owner) return;
    current = GetDirection();
    if (current == MoveDirection::None) return;
    movedThisDrag = true;
    onNode = false;
    owner->RemoveChess(position, *this);
    point0 = Rect().WorldPosition();
    position0 = position;
    switch (current) {
        case MoveDirection::Down:
            position1 = position + owner->width;
            break;
        case MoveDirection::Right:
            position1 = position + 1;
            break;
        case MoveDirection::Up:
            position1 = position - owner->width;
            break;
        default:
            position1 = position - 1;
            break;
    }
    point1 = owner->GetCellPosition(position1);
    // A piece that stood on its target was showing the Pressed look; leaving the cell takes it
    // back.
    if (Util::ToggleButton* look = button.Get()) look->SetState(Util::ToggleButton::State::Normal);
}

void Chess::MoveAlong(float step) {
    Engine::Vec3 p = Rect().WorldPosition();
    if (current == MoveDirection::Right || current == MoveDirection::Left) {
        p.x += step;
    } else {
        p.y += step;
    }
    Rect().SetWorldPosition(p);
}

// Works on one axis: m is the pointer, p the piece, a and b the segment's ends, and s the longest
// step. With a 0, b 100 and pace 0.2, s is 20. A pointer at 130 and the piece at 90 are 10 from b,
// less than s, so it lands there with a step of 10. A pointer at -20 and the piece at 30 give a
// step of -20 towards a, with no landing yet.
void Chess::UpdateChess() {
    ChessBoard* owner = board.Get();
    // With no move there is no axis to follow.
    if (!owner || current == MoveDirection::None) return;
    const bool alongX = current == MoveDirection::Right || current == MoveDirection::Left;
    const Engine::Vec3 here = Rect().WorldPosition();
    const float m = alongX ? globalMousePos.x : globalMousePos.y;
    const float p = alongX ? here.x : here.y;
    const float a = alongX ? point0.x : point0.y;
    const float b = alongX ? point1.x : point1.y;
    const bool outside = m < std::min(a, b) || m > std::max(a, b);
    const float d = m - p;
    const float s = pace * std::fabs(b - a);
    float step = d < 0 ? -s : s;
    if (outside) {
        // The products of the signs tell which end the pointer is past, whichever way the segment
        // runs. Landing back at a restores position0, so the move is undone.
        const bool forward = d * (b - a) > 0;
        const float end = forward ? b : a;
        // Cells on one spot (s = 0) land at once instead of never.
        if (s > std::fabs(end - p) || s == 0) {
            onNode = true;
            position = forward ? position1 : position0;
            owner->AddChess(position, *this, true);
            step = end - p;
        }
    } else if (s > std::fabs(d)) {
        step = d;
    }
    MoveAlong(step);
}

void Chess::TakePointer(const Engine::PointerEventData& event) {
    if (const auto point = Rect().ScreenPointToWorld(event.position, event.pressEventCamera))
        globalMousePos = *point;
}

void Chess::OnBeginDrag(Engine::PointerEventData& event) {
    if (autoMove || !board) return;
    TakePointer(event);
    // Must be cleared before UpdateDirection, which sets it if the piece is lifted.
    movedThisDrag = false;
    UpdateDirection();
    dragging = true;
    if (sound.empty()) return;
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio(sound, false);
}

void Chess::OnDrag(Engine::PointerEventData& event) {
    if (autoMove || !board) return;
    TakePointer(event);
    // On a cell the pointer chooses a new direction, and between cells the piece follows the
    // current one. A long drag is thus a chain of one-cell moves, and a turn is possible only at a
    // cell.
    if (onNode) {
        UpdateDirection();
    } else {
        UpdateChess();
    }
}

void Chess::OnEndDrag(Engine::PointerEventData& /*event*/) {
    ChessBoard* owner = board.Get();
    if (!owner) return;
    // Let go between two cells, the piece is handed to Update, which brings it to the nearer one.
    // The board stays lifted until then.
    if (!onNode) autoMove = true;
    owner->ReleaseChess();
    dragging = false;
    if (movedThisDrag) return;
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio("locked", false);
}

void Chess::OnPointerClick(Engine::PointerEventData& /*event*/) {
    if (autoMove || dragging || !board) return;
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio(sound.empty() ? "slide" : sound, false);
}

// Ends the drag as OnEndDrag does, but runs no clickAction and plays no sound.
void Chess::OnDisable() {
    if (!dragging) return;
    dragging = false;
    if (!onNode) autoMove = true;
}

void Chess::Update(float /*deltaTime*/) {
    ChessBoard* owner = board.Get();
    if (!owner) return;
    // Chases the pointer every frame, so the piece keeps catching up with a finger that is held
    // still and sends no drag events.
    if (dragging) UpdateChess();
    if (!autoMove || current == MoveDirection::None) return;
    const bool alongX = current == MoveDirection::Right || current == MoveDirection::Left;
    const Engine::Vec3 here = Rect().WorldPosition();
    const float p = alongX ? here.x : here.y;
    const float a = alongX ? point0.x : point0.y;
    const float b = alongX ? point1.x : point1.y;
    // With a 0 and b 100, a piece let go at 40 returns to a. At pace 0.2 it steps to 20, and the
    // next frame finds the remaining 20 within s and lands it on position0.
    const bool back = std::fabs(p - a) < std::fabs(p - b);  // a tie goes on to b
    const float end = back ? a : b;
    const float s = pace * std::fabs(b - a);
    float step = end - p;
    // Because equality counts, this also lands at once when both ends are on one spot and s is 0.
    if (std::fabs(end - p) <= s) {
        onNode = true;
        autoMove = false;
        position = back ? position0 : position1;
        owner->AddChess(position, *this, true);
    } else {
        step = end > p ? s : -s;
    }
    MoveAlong(step);
}

}  // namespace Elements

// --- Registration ---------------------------------------------------------------------------

namespace Puzzles {

void RegisterBoardTypes() {
    auto& registry = Engine::TypeRegistry::Instance();
    // One name stands for all three types, which are registered together, so a second call changes
    // nothing.
    if (registry.Find("Puzzle.Puzzles.ChessBoard")) return;
    registry.Register<Chess>("Puzzle.Elements.Chess")
        .Base<Core::Element>()
        .Field("width", &Chess::width)
        .Field("height", &Chess::height)
        .Field("start", &Chess::start)
        .Field("value", &Chess::value)
        .EnumField("direction", &Chess::direction,
                   {{"Horizontal", Chess::Direction::Horizontal},
                    {"Vertical", Chess::Direction::Vertical},
                    {"Both", Chess::Direction::Both}})
        .Field("speed", &Chess::speed)
        .Field("sound", &Chess::sound)
        .Method("SetSelected", &Chess::SetSelected)
        .Method("UpdateDirection", &Chess::UpdateDirection)
        .Method("UpdateChess", &Chess::UpdateChess);
    Core::DeclareLintFields("Puzzle.Elements.Chess", {});  // writes no variables
    // InitChessBoard is virtual, so calling it through this pointer on an Escape runs the Escape's
    // own version.
    registry.Register<ChessBoard>("Puzzle.Puzzles.ChessBoard")
        .Base<PuzzleGrid>()
        .Field("block", &ChessBoard::block)
        .Field("empty", &ChessBoard::empty)
        .Field("chesses", &ChessBoard::chesses)
        .Method("InitChessBoard", &ChessBoard::InitChessBoard)
        .Method("ReleaseChess", &ChessBoard::ReleaseChess);
    registry.Register<Escape>("Puzzle.Puzzles.Escape")
        .Base<ChessBoard>()
        .Field("startPosition", &Escape::startPosition)
        .Field("exitPosition", &Escape::exitPosition);
    // The boards inherit the grid's declaration: a tap on one of their cells writes the
    // board's own variable, as on a grid; moving pieces writes none.
}

}  // namespace Puzzles
}  // namespace Puzzle
