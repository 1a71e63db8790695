// A picture puzzle whose pieces the level script adds one by one ("AddPiece"). Each piece is
// a cell with a draggable, laid out at its home; released close enough to home it snaps
// there and locks. Which pieces were added, where, and which are home is kept in the
// player store under the puzzle's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/element.h"
#include "engine/math.h"
#include "records/pieces.h"

namespace Puzzle {
namespace Puzzles {

class Jigsaw : public Core::Puzzler {
public:
    // Authored.
    std::vector<std::int32_t> existingPieces;  // cells in place from the start
    float snapDistance = 0;                    // world units in the x-y plane, exclusive
    std::string completeAction;

    // Hides every piece but the fixed ones, then restores the saved pieces; Check follows
    // 0.5 s later, so a finished picture runs completeAction again at every start.
    void Start() override;
    // "AddPiece" INDEX; anything else is ignored.
    void CallPuzzler(const std::vector<std::string>& args) override;
    // A released piece: snaps it if it is close to home. Always true (never sent back).
    bool OnDrop(Elements::Cell& cell) override;

    // Shows the piece at the scene's last click position, saves, and snaps it if it is
    // already home. An index outside the cells, already added or fixed is ignored.
    void AddPiece(int index);
    void CheckPiece(int index);
    void Check();  // runs completeAction when every piece is fixed or home

    const Pieces& SavedPieces() const { return pieces; }
    // Where a cell belongs (its place at start), and whether it is fixed there.
    Engine::Vec3 Home(int index) const {
        return InRange(index) ? positions[static_cast<std::size_t>(index)] : Engine::Vec3{};
    }
    bool Fixed(int index) const { return IsFixed(index); }

private:
    bool InRange(int index) const;
    bool IsFixed(int index) const;
    bool IsAdded(int index) const;
    void Lock(Elements::Cell& cell);
    void Save();

    std::vector<Engine::Vec3> positions;  // home of every cell, taken at start
    std::vector<bool> fixed;              // by cell: one of the valid existingPieces
    std::size_t fixedCount = 0;
    Pieces pieces;
};

}  // namespace Puzzles
}  // namespace Puzzle
