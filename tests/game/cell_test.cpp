// The puzzler base and its cells: collection, lookup by index and position, clicks, drops.
#include <gtest/gtest.h>

#include "core/element.h"
#include "support/element_test_level.h"

namespace {

using ElementTest::TestLevel;
using Puzzle::Elements::Cell;

// Counts the clicks its cells report.
class CountingPuzzler : public Puzzle::Core::Puzzler {
public:
    std::vector<Cell*> clicked;
    void OnClickCell(Cell& cell) override { clicked.push_back(&cell); }
};

// A level that is built but not started, so a test can still reorder, disable or add cells before
// the puzzler collects them. Each test calls level.Start() itself.
struct Board {
    TestLevel level;
    CountingPuzzler* puzzler = nullptr;
    std::vector<Cell*> cells;  // in the order they were added

    // Three cells in a row under the puzzler's object, 100 wide, centred at x 200, 300, 400.
    Board() {
        Engine::SceneObject& board = level.Add("board", {300, 500}, {400, 200}, nullptr, false);
        puzzler = &board.AddComponent<CountingPuzzler>();
        for (int i = 0; i < 3; ++i) {
            // The cells touch without a gap: they span x 150 to 250, 250 to 350 and 350 to 450,
            // all from y 450 to 550. The edge checks by position rely on this.
            Engine::SceneObject& object =
                level.Add("cell" + std::to_string(i), {200.0f + 100 * i, 500}, {100, 100}, &board);
            cells.push_back(&object.AddComponent<Cell>());
        }
    }
};

TEST(CellTest, PuzzlerCollectsCellsOfActiveObjectsInSiblingOrder) {
    Board b;
    b.cells[0]->Owner().SetSiblingIndex(2);  // now cell1, cell2, cell0
    b.cells[1]->SetEnabled(false);           // a disabled cell still belongs
    Engine::SceneObject& hidden =
        b.level.Add("hidden", {700, 500}, {100, 100}, &b.puzzler->Owner());
    hidden.AddComponent<Cell>();
    // Hiding the object, unlike disabling the component on cell1, keeps its cell out of the
    // collection.
    hidden.SetActive(false);
    b.level.Start();

    EXPECT_EQ(b.puzzler->Cells(), (std::vector<Cell*>{b.cells[1], b.cells[2], b.cells[0]}));
    EXPECT_EQ(b.puzzler->GetCell(0), b.cells[1]);
    EXPECT_EQ(b.puzzler->GetCell(2), b.cells[0]);
    // Three cells give indices 0 to 2; one past the end and a negative index both return null
    // instead of reading outside the list.
    EXPECT_EQ(b.puzzler->GetCell(3), nullptr);
    EXPECT_EQ(b.puzzler->GetCell(-1), nullptr);
}

TEST(CellTest, GetCellByPositionKeepsTheRectanglesOfTheFirstCall) {
    Board b;
    b.level.Start();

    EXPECT_EQ(b.puzzler->GetCellByPosition({310, 520, 0}), b.cells[1]);
    // x 250 is also the right edge of cell0, so the shared edge goes to the cell on its right:
    // left and bottom edges belong to a cell, right ones do not.
    EXPECT_EQ(b.puzzler->GetCellByPosition({250, 450, 0}), b.cells[1]);  // left, bottom edges
    EXPECT_EQ(b.puzzler->GetCellByPosition({450, 500, 0}), nullptr);     // right edge of the last
    EXPECT_EQ(b.puzzler->GetCellByPosition({300, 700, 0}), nullptr);

    // The lookups above have already fixed the rectangles, so the moved cell is still found at its
    // old place and not at its new one.
    b.cells[1]->Rect().SetWorldPosition({900, 1500, 0});
    EXPECT_EQ(b.puzzler->GetCellByPosition({300, 500, 0}), b.cells[1]);
    EXPECT_EQ(b.puzzler->GetCellByPosition({900, 1500, 0}), nullptr);
}

TEST(CellTest, ClicksReachThePuzzlerUntilItIsDisabled) {
    Board b;
    b.level.Start();

    b.level.driver.Tap({400, 500});
    EXPECT_EQ(b.puzzler->clicked, std::vector<Cell*>{b.cells[2]});

    // Disabling the puzzler passes down to its cells, so the tap below adds nothing to the one
    // click recorded so far.
    b.puzzler->SetEnable(false);
    EXPECT_FALSE(b.puzzler->IsEnabled());
    for (Cell* cell : b.cells)
        EXPECT_FALSE(cell->IsEnabled());
    b.level.driver.Tap({200, 500});
    EXPECT_EQ(b.puzzler->clicked.size(), 1u);

    b.puzzler->SetEnable(true);
    b.level.driver.Tap({200, 500});
    EXPECT_EQ(b.puzzler->clicked, (std::vector<Cell*>{b.cells[2], b.cells[0]}));
}

TEST(CellTest, BasePuzzlerRefusesDropsAndCellWithoutPuzzlerToo) {
    Board b;
    TestLevel& level = b.level;
    Cell& loose = level.Add("loose", {800, 800}, {100, 100}).AddComponent<Cell>();
    level.Start();

    EXPECT_FALSE(b.cells[0]->Drop());
    EXPECT_FALSE(loose.Drop());
    level.driver.Tap({800, 800});  // a cell without puzzler ignores its click
}

TEST(CellTest, CloneCopiesTheValueAndViewSetsTheImageSprite) {
    Board b;
    b.level.Start();
    Engine::Sprite sprite;
    sprite.path = "Sprites/Star";

    b.cells[0]->SetValue(7);
    // The copy goes from the argument into the cell it is called on: cell1 takes the 7 of cell0.
    b.cells[1]->Clone(*b.cells[0]);
    EXPECT_EQ(b.cells[1]->Value(), 7);

    b.cells[2]->SetView(&sprite);
    EXPECT_EQ(b.cells[2]->Owner().GetComponent<Engine::Image>()->sprite, &sprite);

    // The last argument, false, makes Add leave out the image that the board's cells have; SetView
    // must not create one.
    Cell& bare = b.level.Add("bare", {800, 800}, {100, 100}, nullptr, false).AddComponent<Cell>();
    bare.SetView(&sprite);  // no image: ignored
    EXPECT_EQ(bare.Owner().GetComponent<Engine::Image>(), nullptr);
}

}  // namespace
