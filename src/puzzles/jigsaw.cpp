/*
 * Tracks which pieces of a picture are fixed, loose or home, and runs a group once all are in
 * place. Start records every cell's home, locks the fixed pieces and rebuilds the rest from the
 * player store. After that a script call adds a piece and a drop releases one; both end in
 * CheckPiece, which snaps a piece near its home, saves and asks Check whether the picture is
 * complete. All of this rests on one rule: a cell is fixed or has a single entry in pieces, never
 * both, so that plain counting can tell when nothing is missing.
 */
#include "puzzles/jigsaw.h"

#include <cmath>
#include <sstream>

#include "core/game.h"
#include "core/lint_facts.h"
#include "core/scene.h"
#include "core/script_args.h"
#include "elements/dragable.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "player/player.h"
#include "puzzles/puzzle_types.h"
#include "ui/raycast.h"

namespace Puzzle {
namespace Puzzles {

namespace {

// The command word is listed as well, so positions here equal positions in args and the index is
// number 1.
const Core::ArgList kAddPieceArgs{{"command"}, {"index", Core::ArgType::Integer}};

void Warn(const std::string& text) {
    Engine::Log::Warning("puzzle", text);
}

}  // namespace

bool Jigsaw::InRange(int index) const {
    // Indices come from scripts, saves and authored lists. The sign is tested before the cast,
    // which would turn -1 into a huge number.
    return index >= 0 && static_cast<std::size_t>(index) < cells.size();
}

bool Jigsaw::IsFixed(int index) const {
    return InRange(index) && fixed[static_cast<std::size_t>(index)];
}

bool Jigsaw::IsAdded(int index) const {
    for (const Piece& piece : pieces.pieces) {
        if (piece.id == index) return true;
    }
    return false;
}

void Jigsaw::Lock(Elements::Cell& cell) {
    cell.SetEnable(false);
    // The draggable is optional; a cell without one is just disabled and taken out of raycasts.
    if (auto* dragable = cell.Owner().GetComponent<Elements::Dragable>())
        dragable->SetEnable(false);
    Util::Raycast::Disable(cell.Owner());
}

void Jigsaw::Save() {
    // The whole record is written each time under the puzzle's name, so two jigsaws with one name
    // would overwrite each other.
    Player::SaveObject(puzzlerName, pieces);
}

void Jigsaw::Start() {
    Puzzler::Start();
    positions.clear();
    for (Elements::Cell* cell : cells) {
        // Homes must be read before the restore below moves any cell, or a loose piece's saved
        // place would become its home.
        positions.push_back(cell->Rect().WorldPosition());
        cell->Owner().SetActive(false);
    }
    fixed.assign(cells.size(), false);
    fixedCount = 0;
    for (const std::int32_t index : existingPieces) {
        // A repeated index must not raise fixedCount twice: {0, 3, 3} counts 2. Otherwise the sum
        // in Check would be off.
        if (!InRange(index) || fixed[static_cast<std::size_t>(index)]) {
            Warn("Jigsaw \"" + puzzlerName + "\": existing piece " + std::to_string(index) +
                 " is not a free cell of the puzzle; it is skipped.");
            continue;
        }
        fixed[static_cast<std::size_t>(index)] = true;
        ++fixedCount;
        Elements::Cell& cell = *cells[static_cast<std::size_t>(index)];
        cell.Owner().SetActive(true);
        Lock(cell);
    }

    // A save from another layout (or one broken by a piece added twice) keeps only the
    // pieces that fit, so the count of pieces can still reach the count of cells.
    Pieces saved = Player::LoadObject(puzzlerName).value_or(Pieces{});
    // The list is rebuilt entry by entry so that IsAdded sees the pieces accepted so far: for
    // saved ids 2, 5, 2 the second 2 is dropped. Skipped entries stay in the store until the next
    // Save.
    pieces.pieces.clear();
    for (const Piece& piece : saved.pieces) {
        if (!InRange(piece.id) || IsFixed(piece.id) || IsAdded(piece.id)) {
            Warn("Jigsaw \"" + puzzlerName + "\": saved piece " + std::to_string(piece.id) +
                 " does not fit the puzzle (no such cell, fixed or already placed); it is "
                 "skipped.");
            continue;
        }
        pieces.pieces.push_back(piece);
        Elements::Cell& cell = *cells[static_cast<std::size_t>(piece.id)];
        cell.Owner().SetActive(true);
        // A piece that is home needs no move: the cell still stands where the layout put it, and
        // its saved x and y are not used.
        if (piece.ok) {
            Lock(cell);
        } else if (!Core::SaneCoordinate(piece.x) || !Core::SaneCoordinate(piece.y)) {
            // A damaged save: the piece stays found, shown where the layout has it.
            std::ostringstream place;
            place << piece.x << ", " << piece.y;
            Warn("Jigsaw \"" + puzzlerName + "\": saved piece " + std::to_string(piece.id) +
                 " lies at (" + place.str() +
                 "), which is no place on the screen; it is shown at "
                 "its home, loose.");
            const Engine::Vec3 home = cell.Rect().WorldPosition();
            pieces.pieces.back().x = home.x;  // the next save holds a usable place
            pieces.pieces.back().y = home.y;
        } else {
            // The record is given only x and y, so the cell keeps its own depth.
            const Engine::Vec3 at = cell.Rect().WorldPosition();
            cell.Rect().SetWorldPosition({piece.x, piece.y, at.z});
        }
    }
    Invoke("Check", 0.5f);
}

void Jigsaw::CallPuzzler(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "AddPiece") return;
    const std::string entry = "Jigsaw \"" + puzzlerName + "\" AddPiece";
    // Has to come before args[1] is read, since a call with the command alone has no such element.
    if (!Core::CheckArgCount(entry, kAddPieceArgs, args, "the call is skipped")) return;
    const std::optional<int> index = Core::ParseInt(args[1]);
    if (!index) {
        Core::LogBadArgument(entry, kAddPieceArgs, 1, args[1], "a whole number",
                             "the call is skipped");
        return;
    }
    AddPiece(*index);
}

void Jigsaw::AddPiece(int index) {
    const std::string who = "Jigsaw \"" + puzzlerName + "\" AddPiece " + std::to_string(index);
    if (!InRange(index)) {
        Warn(who + ": the puzzle has " + std::to_string(cells.size()) +
             " cells; the call is skipped.");
        return;
    }
    // A second entry for one cell could never be matched by the count of cells, and it
    // would be saved: the picture could never be finished.
    if (IsFixed(index) || IsAdded(index)) {
        Warn(who + ": the piece is already in the puzzle; the call is skipped.");
        return;
    }
    Core::Scene* scene = Game::ActiveScene();
    if (!scene) {
        Warn(who + ": no active scene to place it; the call is skipped.");
        return;
    }
    // The piece appears where the player last clicked in the scene, not at its home.
    const Engine::Vec3 at = scene->LastClickPosition();
    Elements::Cell& cell = *cells[static_cast<std::size_t>(index)];
    cell.Owner().SetActive(true);
    cell.Rect().SetWorldPosition(at);
    Piece piece;
    piece.id = index;
    piece.x = at.x;
    piece.y = at.y;
    // Stored before CheckPiece runs, which looks the piece up in this list to mark it as home. The
    // save in between keeps a piece that does not snap.
    pieces.pieces.push_back(piece);
    Save();
    CheckPiece(index);
}

void Jigsaw::CheckPiece(int index) {
    // positions is filled by Start, so before that there is no home to compare with.
    if (!InRange(index) || static_cast<std::size_t>(index) >= positions.size()) return;
    Elements::Cell& cell = *cells[static_cast<std::size_t>(index)];
    const Engine::Vec3 home = positions[static_cast<std::size_t>(index)];
    const Engine::Vec3 at = cell.Rect().WorldPosition();
    const float distance = std::hypot(home.x - at.x, home.y - at.y);
    // Written as a negation so that a NaN distance also leaves the piece loose. With home (100,
    // 200) and the piece at (103, 204) the distance is 5: a snapDistance of 6 snaps it, 5 does
    // not, and 0 never snaps anything.
    if (!(distance < snapDistance)) return;
    cell.Rect().SetWorldPosition(home);
    for (Piece& piece : pieces.pieces) {
        if (piece.id != index) continue;
        // x and y keep the place from before the snap, which does no harm because Start ignores
        // them once ok is set.
        piece.ok = true;
        Save();
        Util::Raycast::Disable(cell.Owner());
        if (auto* dragable = cell.Owner().GetComponent<Elements::Dragable>())
            dragable->SetEnable(false);
        break;
    }
    Check();
}

void Jigsaw::Check() {
    // With 9 cells and 2 fixed ones, 7 entries are needed before their ok marks are looked at.
    // Nothing records that the picture was finished, so each call on a complete one runs the group
    // again.
    if (pieces.pieces.size() + fixedCount != cells.size()) return;
    for (const Piece& piece : pieces.pieces) {
        if (!piece.ok) return;
    }
    Core::RunGroup(completeAction);
}

bool Jigsaw::OnDrop(Elements::Cell& cell) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == &cell) {
            // The result does not depend on whether the piece snapped; one too far from home stays
            // where it was released.
            CheckPiece(static_cast<int>(i));
            return true;
        }
    }
    return true;  // not one of ours: left where it was dropped
}

void RegisterJigsawTypes() {
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
    if (registry.Find("Puzzle.Puzzles.Jigsaw")) return;
    // Start invokes Check by this registered name, so the two strings have to change together.
    registry.Register<Jigsaw>("Puzzle.Puzzles.Jigsaw")
        .Base<Core::Puzzler>()
        .Field("existingPieces", &Jigsaw::existingPieces)
        .Field("snapDistance", &Jigsaw::snapDistance)
        .Field("completeAction", &Jigsaw::completeAction)
        .Method("AddPiece", &Jigsaw::AddPiece)
        .Method("CheckPiece", &Jigsaw::CheckPiece)
        .Method("Check", &Jigsaw::Check);
    Core::DeclareLintFields("Puzzle.Puzzles.Jigsaw", {});  // writes no variable
}

}  // namespace Puzzles
}  // namespace Puzzle
