// The pipe puzzle: a grid of cells, each holding a pipe piece turned one of four ways, or
// nothing. Solved when an unbroken chain of pipes joins the start cell to the end cell.
// Pieces come from a tray (Slots) and are dropped onto cleared cells; the level script
// loads the grid ("Update"), clears cells ("RemovePipe") and draws everything itself from
// the scene variables the puzzle writes before each group it runs:
//
//   N, N"Dir", N"Value"  the changed cell's index, rotation (0-3) and openings mask (0-16)
//                        before setPipeAction and rotatePipeAction;
//   N, N"Value"          each cell's index and "true"/"false" (joined to the start)
//                        before each statusPipeAction.
//
// N is the puzzle's puzzlerName.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/element.h"

namespace Puzzle {
namespace Elements {
class PipeCell;
}

namespace Puzzles {

class PipePuzzle : public Core::Puzzler {
public:
    enum class PipeType { SPipe = 0, LPipe = 1, IPipe = 2, TPipe = 3, XPipe = 4, NPipe = 5 };
    // A pipe's rotation; each step is a quarter turn clockwise from the piece as drawn.
    enum class PipeDirection { North = 0, East = 1, South = 2, West = 3, Count = 4 };

    static constexpr int kTypeCount = 6;
    static constexpr int kDirectionCount = 4;
    // A cell without a pipe that accepts a dropped piece; it has no opening bits.
    static constexpr int Empty = 16;

    // Opening bits: bit i is open towards the grid step movement[i] (row step, column
    // step), with row 0 at the top: right, down, left, up.
    static constexpr int movement[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    // The bit a neighbour reached through bit i must have open to join.
    static constexpr int scan[4] = {2, 3, 0, 1};
    // The openings mask of each type in each rotation.
    static constexpr std::array<std::array<int, 4>, kTypeCount> pipeValues{{
        {8, 1, 2, 4},      // SPipe, a stub
        {9, 3, 6, 12},     // LPipe, an elbow
        {10, 5, 10, 5},    // IPipe, a straight
        {13, 11, 7, 14},   // TPipe, a tee
        {15, 15, 15, 15},  // XPipe, a cross
        {0, 0, 0, 0},      // NPipe, no pipe
    }};
    static const std::array<std::array<int, 4>, kTypeCount>& PipeValues() { return pipeValues; }

    // A rotation as 0-3: authored or scripted directions wrap, so Count reads as North.
    static int WrapDirection(int direction);
    // The mask of a type in a rotation; a type outside the table opens nothing.
    static int Mask(int type, int direction);
    static const char* DirectionName(int direction);  // "North" … "West", wrapped

    // Authored.
    int width = 0;
    int height = 0;
    int start = 0;
    int end = 0;
    std::string rotatePipeAction;  // after a pipe was turned
    std::string setPipeAction;     // after a cell's pipe was set or cleared
    std::string dropPipeAction;    // after a piece was dropped onto the grid
    std::string statusPipeAction;  // once per cell after each connection check
    std::string completeAction;    // when start and end are joined

    // Collects the cells and reports a broken layout once. The scene's "init" may call the
    // puzzle before the engine starts it, so every entry point collects first.
    void Start() override;
    // "Update" loads the grid; "RemovePipe n" clears cell n; anything else is ignored.
    void CallPuzzler(const std::vector<std::string>& args) override;
    // A tray piece released over the grid: taken when it lies over a cleared cell.
    bool OnDrop(Elements::Cell& cell) override;

    void UpdateAllPipes();
    void AddPipe(int position, int type, int direction, bool check);
    void RemovePipe(int position);
    void RotatePipe(int position);
    void CheckConnection();

    // The openings mask of a cell, or none before the first "Update" or outside the grid.
    const int* MaskAt(int position) const;

private:
    void Collect();
    // width × height cells, every one a PipeCell.
    bool GridFits() const;
    // start and end name cells of the grid.
    bool EndsFit() const;
    // The grid cell at position; null before the first "Update" or outside the grid.
    Elements::PipeCell* GridCell(int position) const;
    // The variables set before setPipeAction and rotatePipeAction.
    void Report(int position, int direction, int mask);

    bool collected = false;
    std::vector<int> matrix;  // row-major, height rows of width; empty until the first "Update"
};

}  // namespace Puzzles

namespace Elements {

class PipeCell : public Cell {
public:
    using PipeType = Puzzles::PipePuzzle::PipeType;
    using PipeDirection = Puzzles::PipePuzzle::PipeDirection;

    // Authored.
    PipeType type = PipeType::SPipe;
    PipeDirection direction = PipeDirection::North;

    // Copies value, type and direction from another pipe cell (only the value otherwise).
    void Clone(const Cell& cell) override;
    // Offers the piece to its puzzler; a tray piece the puzzle took leaves its slot.
    bool Drop() override;
};

}  // namespace Elements
}  // namespace Puzzle
