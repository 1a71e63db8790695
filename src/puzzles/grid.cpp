/*
 * Turns taps on cells into value changes, script groups and a solved state. The plain grid
 * advances the tapped cell and compares all cells with the answer at once, while the clicker just
 * reports the cell's value. The looper leaves values alone and walks a path: a tap is judged and
 * played, then a delayed call shows the result and either unlocks the grid, finishes, or resets
 * and replays the start cell. Its delayed steps are invoked by method name, and the current cell
 * and the marks of entered cells carry the path between them.
 */
#include "puzzles/grid.h"

#include <cstdlib>
#include <limits>
#include <string>

#include "core/game.h"
#include "core/lint_facts.h"
#include "core/scene.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "media/audio.h"
#include "puzzles/puzzle_types.h"

namespace Puzzle {
namespace Puzzles {

namespace {

// The value after v in a cycle of count pictures. A value at or past the end (authored so,
// or left by a shorter list) starts the cycle over; without pictures there is no cycle.
// Counted wide: an authored value at the top of the int range goes back to 0, without
// pictures too.
int NextValue(int v, std::size_t count) {
    // With four pictures 2 goes to 3, while 3, 7 and -5 all go to 0.
    const long long next = static_cast<long long>(v) + 1;
    // Without pictures the value simply counts up, 5 to 6.
    if (count == 0) return next > std::numeric_limits<int>::max() ? 0 : static_cast<int>(next);
    return next < 0 || next >= static_cast<long long>(count) ? 0 : static_cast<int>(next);
}

void SetVariable(const std::string& key, const std::string& value) {
    if (Core::Scene* scene = Game::ActiveScene()) scene->SetData(key, value);
}

}  // namespace

// --- PuzzleGrid -----------------------------------------------------------------------------

void PuzzleGrid::Start() {
    // The bytes are copied, so the asset itself is not touched. Without an asset answer stays as
    // it was, and an empty one keeps Check from ever succeeding.
    if (answerAsset) answer = answerAsset->bytes;
    Puzzler::Start();
}

int PuzzleGrid::IndexOf(const Elements::Cell& cell) const {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells are told apart by address, so two cells with equal values are still different.
        if (cells[i] == &cell) return static_cast<int>(i);
    }
    return -1;
}

void PuzzleGrid::ShowFrom(Elements::Cell& cell, const std::vector<const Engine::Sprite*>& list) {
    const int v = cell.Value();
    // A value without a picture in the list leaves the cell's present picture in place.
    if (v >= 0 && v < static_cast<int>(list.size()))
        cell.SetView(list[static_cast<std::size_t>(v)]);
}

void PuzzleGrid::OnClickCell(Elements::Cell& cell) {
    if (IndexOf(cell) < 0) return;
    // The value has to change first: the picture, the variable and the check below all read the
    // new one.
    cell.SetValue(NextValue(cell.Value(), sprites.size()));
    ShowFrom(cell, sprites);
    // Without a clickAction the variable is not written either.
    if (!clickAction.empty()) {
        SetVariable(puzzlerName, std::to_string(cell.Value()));
        Core::RunGroup(clickAction);
    }
    Check();
}

Engine::Vec3 PuzzleGrid::GetCellPosition(int index) const {
    const Elements::Cell* cell = GetCell(index);
    return cell ? cell->Rect().WorldPosition() : Engine::Vec3{};
}

void PuzzleGrid::Check() {
    // No answer, or one shorter than the cells: never solved.
    if (cells.empty() || answer.size() < cells.size()) return;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Answers are bytes, so a cell whose value is negative or above 255 can never match. Bytes
        // beyond the last cell are ignored.
        if (cells[i]->Value() != static_cast<int>(answer[i])) return;
    }
    SetEnable(false);
    Core::RunGroup(completeAction);
}

// --- PuzzleClicker --------------------------------------------------------------------------

void PuzzleClicker::OnClickCell(Elements::Cell& cell) {
    // The value is only read here, never advanced, and it is stored before the group runs so that
    // the group can use it.
    SetVariable(puzzlerName, std::to_string(cell.Value()));
    Core::RunGroup(clickAction);
}

// --- GridLooper -----------------------------------------------------------------------------

void GridLooper::Start() {
    PuzzleGrid::Start();
    // One mark per cell, so map is sized from the same cells that IndexOf and GetCell work on.
    map.assign(cells.size(), 0);
    current = start;
    correct = true;
    if (!GetCell(start)) {
        // Clicks, plays, changes and resets all return early once this is set, and nothing in the
        // class clears it.
        inert = true;
        Engine::Log::Warning("puzzles", "GridLooper [" + puzzlerName + "]: start " +
                                            std::to_string(start) + " names none of its " +
                                            std::to_string(cells.size()) +
                                            " cells; the path never begins.");
        return;
    }
    // The start cell plays by itself, without a tap; the ChangeCell it schedules then opens the
    // grid for the first one.
    Invoke("PlayCurrent", 2 * actionDuration);
}

void GridLooper::OnClickCell(Elements::Cell& cell) {
    if (inert) return;
    const int i = IndexOf(cell);
    if (i < 0 || width <= 0) return;  // without columns no cell has a neighbour
    const int w = width;
    // Row distance plus column distance must be 1. With width 4 and current 5, cells 1, 4, 6 and 9
    // pass and 10 gives 2. Cell 8 is no neighbour of 7, since it starts the next row (1 + 3), and
    // current itself gives 0.
    if (std::abs(i / w - current / w) + std::abs(i % w - current % w) != 1) {
        if (!refuseAction.empty()) {
            Core::RunGroup(refuseAction);
        } else if (Audio* audio = Game::GameAudio()) {
            audio->PlayAudio("locked", false);
        }
        return;
    }
    const std::size_t at = static_cast<std::size_t>(i);
    // Stepping on a cell already entered fails at once, without playing it.
    if (map[at] == 1) {
        Reset();
        return;
    }
    const Elements::Cell* here = GetCell(current);
    // Judged against the old current, so this must come before current moves on. With three
    // pictures, a cell showing 2 must be followed by one showing 0. The verdict waits in correct
    // until ChangeCell, so a wrong cell still plays like a right one.
    correct = here && cell.Value() == NextValue(here->Value(), sprites.size());
    map[at] = 1;
    current = i;
    PlayCurrent();
}

void GridLooper::PlayCurrent() {
    Elements::Cell* cell = GetCell(current);
    if (inert || !cell) return;
    Invoke("ChangeCell", actionDuration);
    // Taps stay locked out while the cell plays; ChangeCell unlocks the grid if the path goes on.
    SetEnable(false);
    // The variable gets the name of the cell's object here, not its value as in PuzzleGrid.
    SetVariable(puzzlerName, cell->Owner().Name());
    Core::RunGroup(playAction);
}

void GridLooper::ChangeCell() {
    Elements::Cell* cell = GetCell(current);
    if (inert || !cell) return;
    // A wrong cell gets its path picture too, just before Reset puts the plain ones back.
    ShowFrom(*cell, correctSprites);
    if (!correct) {
        Reset();
        return;
    }
    if (current != end) {
        SetEnable(true);
        return;
    }
    Core::RunGroup(completeAction);  // stays disabled for good
}

void GridLooper::Reset() {
    if (inert) return;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Only pictures and marks are restored; the values never changed, so the same path solves
        // the puzzle again.
        ShowFrom(*cells[i], sprites);
        // Reset can be called by name, perhaps before Start has sized map.
        if (i < map.size()) map[i] = 0;
    }
    Core::RunGroup(wrongAction);
    current = start;
    correct = true;
    // With durations 0.5 and 1.5 the start cell replays after 2 seconds, and the path goes on from
    // there as after Start.
    Invoke("PlayCurrent", actionDuration + wrongActionDuration);
}

// --- Registration ---------------------------------------------------------------------------

namespace {

// Field values the lint reports because they leave the path stuck.
void LintLooper(const Core::LintComponent& c, Core::LintFacts& out) {
    // A missing field reads as 0, so a missing width is reported and a missing start is not. A
    // start past the last cell is left to the warning in GridLooper::Start.
    if (c.Number("width").value_or(0) < 1)
        out.faults.emplace_back(c.Path("width"), "width is below 1; no cell has a neighbour");
    if (c.Number("start").value_or(0) < 0)
        out.faults.emplace_back(c.Path("start"), "start is below 0; the path never begins");
}

}  // namespace

void RegisterGridTypes() {
    auto& registry = Engine::TypeRegistry::Instance();
    if (!registry.Find("Puzzle.Puzzles.PuzzleGrid")) {
        registry.Register<PuzzleGrid>("Puzzle.Puzzles.PuzzleGrid")
            .Base<Core::Puzzler>()
            .Field("sprites", &PuzzleGrid::sprites)
            .Field("width", &PuzzleGrid::width)
            .Field("height", &PuzzleGrid::height)
            .Field("answerAsset", &PuzzleGrid::answerAsset)
            .Field("completeAction", &PuzzleGrid::completeAction)
            .Field("clickAction", &PuzzleGrid::clickAction)
            .Method("Check", &PuzzleGrid::Check);
    }
    if (!registry.Find("Puzzle.Puzzles.PuzzleClicker")) {
        registry.Register<PuzzleClicker>("Puzzle.Puzzles.PuzzleClicker")
            .Base<Core::Puzzler>()
            .Field("clickAction", &PuzzleClicker::clickAction);
    }
    // Each writes the variable of its puzzler's name (GridLooper as a PuzzleGrid).
    Core::DeclareLintFields("Puzzle.Puzzles.PuzzleGrid", {{"puzzlerName"}, {}});
    Core::DeclareLintFields("Puzzle.Puzzles.PuzzleClicker", {{"puzzlerName"}, {}});
    // Registered after PuzzleGrid, its base. The names PlayCurrent and ChangeCell must match the
    // strings given to Invoke.
    if (!registry.Find("Puzzle.Puzzles.GridLooper")) {
        Core::RegisterLintReader("Puzzle.Puzzles.GridLooper", LintLooper);
        registry.Register<GridLooper>("Puzzle.Puzzles.GridLooper")
            .Base<PuzzleGrid>()
            .Field("start", &GridLooper::start)
            .Field("end", &GridLooper::end)
            .Field("actionDuration", &GridLooper::actionDuration)
            .Field("wrongActionDuration", &GridLooper::wrongActionDuration)
            .Field("playAction", &GridLooper::playAction)
            .Field("wrongAction", &GridLooper::wrongAction)
            .Field("refuseAction", &GridLooper::refuseAction)
            .Field("correctSprites", &GridLooper::correctSprites)
            .Method("PlayCurrent", &GridLooper::PlayCurrent)
            .Method("ChangeCell", &GridLooper::ChangeCell)
            .Method("Reset", &GridLooper::Reset);
    }
}

}  // namespace Puzzles
}  // namespace Puzzle
