// Grid puzzles on cells laid out by the level's author, cell i at row i / width and column
// i mod width:
//   PuzzleGrid    a tap advances a cell's picture; solved when every cell shows the answer.
//   PuzzleClicker a keypad: a tap writes the cell's value into the variable and runs a group.
//   GridLooper    a path of neighbouring cells, each one picture on from the last, from
//                 start to end; a wrong step or a used cell starts the path again.
// PuzzleGrid is also the base of the sliding-block boards (grid size, answer, positions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/element.h"
#include "engine/math.h"
#include "engine/resources.h"

namespace Puzzle {
namespace Puzzles {

class PuzzleGrid : public Core::Puzzler {
public:
    // Authored.
    std::vector<const Engine::Sprite*> sprites;  // picture i shows value i; the cycle's length
    int width = 0;
    int height = 0;
    const Engine::DataAsset* answerAsset = nullptr;  // byte i: the value cell i must show
    std::string completeAction;
    std::string clickAction;

    void Start() override;
    void OnClickCell(Elements::Cell& cell) override;
    // World position of cell index; the origin for an index outside the cells.
    Engine::Vec3 GetCellPosition(int index) const;
    // Solved when every cell shows its answer: locks the grid and runs completeAction.
    void Check();
    // The value the answer asks of a cell; -1 without one.
    int AnswerAt(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < answer.size()
                   ? answer[static_cast<std::size_t>(index)]
                   : -1;
    }

protected:
    // Index of a cell among this puzzle's own, or -1.
    int IndexOf(const Elements::Cell& cell) const;
    // Sets a cell's picture from a list, when the list has one for its value.
    static void ShowFrom(Elements::Cell& cell, const std::vector<const Engine::Sprite*>& list);

    std::vector<std::uint8_t> answer;
};

class PuzzleClicker : public Core::Puzzler {
public:
    std::string clickAction;  // authored

    void OnClickCell(Elements::Cell& cell) override;
};

class GridLooper : public PuzzleGrid {
public:
    // Authored.
    int start = 0;
    int end = 0;
    float actionDuration = 0;       // seconds a cell plays before the next tap
    float wrongActionDuration = 0;  // extra pause after a failed path
    std::string playAction;
    std::string wrongAction;
    // A tap on a cell that cannot come next (not beside the path's end, the end itself
    // included) runs this group; without one it plays the sound "locked".
    std::string refuseAction;
    std::vector<const Engine::Sprite*> correctSprites;  // a cell on the path shows these

    void Start() override;
    void OnClickCell(Elements::Cell& cell) override;
    // Called by name after a delay as well.
    void PlayCurrent();
    void ChangeCell();
    void Reset();
    // The path entered so far: its last cell and the cells on it.
    int Current() const { return current; }
    const std::vector<int>& Entered() const { return map; }

private:
    bool correct = true;
    int current = 0;
    std::vector<int> map;  // 1 for a cell entered on the current path
    bool inert = false;    // start names no cell: the path never begins
};

}  // namespace Puzzles
}  // namespace Puzzle
