// Sliding-block boards: rectangular pieces (Chess) slide one cell at a time under the
// finger, along the axes they allow and only into free cells. ChessBoard is solved when the
// pieces draw the layout its cells' values give; Escape when its main piece reaches the
// exit cell.
//
// Sections: BoardMatrix · ChessBoard · Escape · Chess.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/element.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "puzzles/grid.h"

namespace Util {
class ToggleButton;
}

namespace Puzzle {
namespace Elements {
class Chess;
}

namespace Puzzles {

// A rows × columns matrix of board entries indexed [row, column]. Reads and writes outside
// it do nothing, so no authored number can reach past its end.
class BoardMatrix {
public:
    BoardMatrix() = default;
    BoardMatrix(int rows, int columns, int fill);

    int Rows() const { return rows; }
    int Columns() const { return columns; }
    bool Contains(int row, int column) const {
        return row >= 0 && row < rows && column >= 0 && column < columns;
    }
    // The entry, or fallback outside the matrix.
    int At(int row, int column, int fallback = 0) const;
    void Set(int row, int column, int value);

    friend bool operator==(const BoardMatrix&, const BoardMatrix&) = default;

private:
    int rows = 0;
    int columns = 0;
    std::vector<int> entries;
};

class ChessBoard : public PuzzleGrid {
public:
    int block = 0;  // entry of a wall
    int empty = 0;  // entry of a free cell
    std::vector<Engine::Ref<Elements::Chess>> chesses;

    const BoardMatrix& Current() const { return matrixCurrent; }
    bool IsDragging() const { return dragging; }

    // The grid start, then the matrices and the pieces.
    void Start() override;
    // Every placed piece first, then the cells and the board itself.
    void SetEnable(bool enabled) override;
    // "Arrange": every piece at once on the cells its value marks, as the solved board
    // stands, with no group run; for a level that puts back a board solved on an earlier
    // visit. A piece whose value marks no footprint stays where it is.
    void CallPuzzler(const std::vector<std::string>& args) override;

    // Writes the piece's footprint at position, shows its selected look when it stands on
    // its target, and with checkComplete tests the board. Only the lifted piece (or any
    // piece while none is lifted) ends the board's dragging.
    virtual void AddChess(int position, Elements::Chess& chess, bool checkComplete);
    // Lifts the piece: its footprint at position becomes free and the board is dragging.
    virtual void RemoveChess(int position, Elements::Chess& chess);
    // Builds the matrices from the cells and places every piece that fits the board.
    virtual void InitChessBoard();
    // Runs clickAction; every piece calls it when the finger leaves it.
    void ReleaseChess();

    // Whether (row, column) is on the board, has a cell and holds `empty`.
    bool IsFree(int row, int column) const;
    // Whether the completion group has run (it runs once, on the solving move).
    bool IsCompleted() const { return completed; }

protected:
    // Writes chess.value over the footprint at position; true when every footprint entry
    // then equals the answer's.
    bool WriteFootprint(int position, const Elements::Chess& chess);
    // A matrix of the board's size, cut to the places its cells cover.
    BoardMatrix MakeMatrix(int fill) const;
    // False (after one log line) when the board's size leaves no matrix to play on.
    bool CheckSize();
    // False (after one log line naming the piece) when the piece cannot stand at its start.
    bool Fits(const Elements::Chess& chess) const;
    // Places every piece that fits: InitChess, then AddChess at its start.
    void PlacePieces(bool checkComplete);
    void LeaveOut(Elements::Chess& chess);
    void LeaveOutAll();
    bool IsLeftOut(const Elements::Chess& chess) const;
    // Ends dragging when chess is the lifted piece or none is lifted.
    void Land(Elements::Chess& chess);
    // Runs completeAction unless it already ran.
    void Complete();
    std::string Describe() const;

    BoardMatrix matrixAnswer;
    BoardMatrix matrixCurrent;
    bool dragging = false;
    Engine::Ref<Elements::Chess> lifted;
    std::vector<Engine::Ref<Elements::Chess>> placed;   // pieces on the board, in order
    std::vector<Engine::Ref<Elements::Chess>> leftOut;  // pieces refused at start
    bool completed = false;
    bool setUp = false;  // InitChessBoard has run once: later runs move the pieces home
};

class Escape : public ChessBoard {
public:
    int startPosition = 0;  // `start` of the main piece
    int exitPosition = 0;   // where the main piece must arrive

    void Start() override;
    void AddChess(int position, Elements::Chess& chess, bool checkComplete) override;
    // No walls and no answer: every entry starts at 0.
    void InitChessBoard() override;
    // No answer to lay the pieces out by: "Arrange" changes nothing.
    void CallPuzzler(const std::vector<std::string>& /*args*/) override {}

    Elements::Chess* Main() const { return main.Get(); }

private:
    Engine::Ref<Elements::Chess> main;
};

}  // namespace Puzzles

namespace Elements {

class Chess : public Core::Element,
              public Engine::IBeginDragHandler,
              public Engine::IDragHandler,
              public Engine::IEndDragHandler,
              public Engine::IPointerClickHandler {
public:
    enum class Direction { Horizontal = 0, Vertical = 1, Both = 2 };
    enum class MoveDirection { None = 0, Up = 1, Right = 2, Down = 3, Left = 4 };

    int width = 0;   // footprint in cells
    int height = 0;  // footprint in cells
    int start = 0;   // cell index of the top-left footprint cell at the beginning
    int value = 0;   // entry written over the footprint
    Direction direction = Direction::Horizontal;
    float speed = 0;    // part of a cell-to-cell distance per frame; <= 0 counts as 1
    std::string sound;  // played when a drag begins; empty means none (a tap plays "slide")

    // (row step, column step) of each direction but None.
    static const std::map<MoveDirection, std::pair<int, int>>& Movement();

    // Joins the board and rests at `start`; called by the board when it starts.
    void InitChess(Puzzles::ChessBoard& owner);
    // The Pressed look of a toggle button on the same object, if there is one.
    void SetSelected();
    // Whether the footprint could move one cell that way. Lifts and returns the piece; the
    // return runs the board's completion test.
    bool CanMove(MoveDirection dir);
    // The way the pointer asks for and the board allows; None while another piece is lifted.
    MoveDirection GetDirection();
    // Starts a move from the cell it rests on, if the pointer asks for a free way.
    void UpdateDirection();
    // Chases the pointer along the move's segment and lands past either end.
    void UpdateChess();

    void OnBeginDrag(Engine::PointerEventData& event) override;
    void OnDrag(Engine::PointerEventData& event) override;
    // A drag in which the piece found no free way plays "locked" as it is let go.
    void OnEndDrag(Engine::PointerEventData& event) override;
    // A tap that drags nothing answers with the piece's sound, so that it says it moves.
    void OnPointerClick(Engine::PointerEventData& event) override;
    void Update(float deltaTime) override;
    float NextWake() const override {
        return dragging || (autoMove && current != MoveDirection::None) ? 0 : NeverWake;
    }
    // A finger on it is let go, so that once enabled again it finishes its move on its own
    // instead of holding the board lifted for good (the finger's release never reaches it).
    void OnDisable() override;

    int Position() const { return position; }
    MoveDirection Current() const { return current; }
    bool OnNode() const { return onNode; }
    bool AutoMove() const { return autoMove; }
    bool IsDragging() const { return dragging; }
    Puzzles::ChessBoard* Board() const { return board.Get(); }
    std::string Describe() const;

private:
    // The pointer world point; a point the platform cannot compute keeps the last one.
    void TakePointer(const Engine::PointerEventData& event);
    void MoveAlong(float step);

    Engine::Ref<Puzzles::ChessBoard> board;
    MoveDirection current = MoveDirection::None;
    int position = 0;
    Engine::RectTransform* uiRect = nullptr;  // own object's rectangle; lives as long as we do
    bool onNode = true;
    bool autoMove = false;
    bool dragging = false;
    bool movedThisDrag = false;  // the drag lifted it at least once
    int position0 = 0;
    int position1 = 0;
    Engine::Vec3 point0;
    Engine::Vec3 point1;
    Engine::Ref<Util::ToggleButton> button;
    Engine::Vec3 globalMousePos;
    float pace = 1;  // speed as used: 1 when the authored speed is not above 0
};

}  // namespace Elements
}  // namespace Puzzle
