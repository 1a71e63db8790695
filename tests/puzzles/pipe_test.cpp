// The pipe puzzle played through the engine: the fixture level under pipes/, and small
// grids built inline for the joining rules and the authoring mistakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "puzzles/pipe.h"
#include "support/fixture_level.h"

namespace {

using Puzzle::Elements::PipeCell;
using Puzzle::Puzzles::PipePuzzle;

// The fixture's groups: each cell's mask, rotation and joined flag land in variables
// mask<i>, dir<i> and joined<i>.
const std::string kScript = R"({"type": "scene_data", "execs": [
  {"name": "init", "execs": [{"cmds": [{"name": "SetData", "args": ["ready", "yes"]}]}]},
  {"name": "set", "execs": [{"cmds": [
    {"name": "SetData", "args": ["mask{{p}}", "{{pValue}}"]},
    {"name": "SetData", "args": ["dir{{p}}", "{{pDir}}"]}]}]},
  {"name": "turn", "execs": [{"cmds": [
    {"name": "SetData", "args": ["mask{{p}}", "{{pValue}}"]},
    {"name": "SetData", "args": ["dir{{p}}", "{{pDir}}"]}]}]},
  {"name": "status", "execs": [{"cmds": [
    {"name": "SetData", "args": ["joined{{p}}", "{{pValue}}"]}]}]},
  {"name": "done", "execs": [{"cmds": [{"name": "SetData", "args": ["done", "yes"]}]}]}
]})";

// The strings go into the level's JSON as they stand, without escaping, so they have to be names
// the PipeCell fields accept, such as "LPipe" and "North".
struct Piece {
    std::string type;
    std::string direction;
};

// A grid of 100 × 100 cells in rows from the top, row 0 at y 1500.
std::string Grid(int width, int height, int start, int end, const std::vector<Piece>& pieces) {
    // Cell i is named C followed by its index, which is how CellAt finds it again. The number of
    // pieces is not checked against width times height, so a test can build a grid that its cells
    // do not fill.
    std::string cells;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Cells run left to right and then down: with width 2, cell 3 lands in column 1 of row 1,
        // at x 200, y 1400. The max keeps a width of 0 from dividing by zero.
        const int column = static_cast<int>(i) % std::max(width, 1);
        const int row = static_cast<int>(i) / std::max(width, 1);
        if (i) cells += ",";
        cells += R"({"name": "C)" + std::to_string(i) +
                 R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
                 std::to_string(100 + column * 100) + ", " + std::to_string(1500 - row * 100) +
                 R"(]}, "components": [{"type": "Puzzle.Elements.PipeCell", "fields": {"type": ")" +
                 pieces[i].type + R"("}, "direction": ")" + pieces[i].direction + R"("}]})";
    }
    // The puzzler name "p" turns up in the expected log lines, the four action names are groups of
    // kScript, and start and end are written unchecked so that a test can put them outside the
    // grid.
    return R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Inline/script"}],
      "children": [{"name": "Grid", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Puzzle.Puzzles.PipePuzzle", "puzzlerName": "p", "width": )" +
           std::to_string(width) + R"(, "height": )" + std::to_string(height) + R"(, "start": )" +
           std::to_string(start) + R"(, "end": )" + std::to_string(end) +
           R"(, "setPipeAction": "set", "rotatePipeAction": "turn", "statusPipeAction": "status",
             "completeAction": "done"}],
        "children": [)" +
           cells + "]}]}";
}

class PipeTest : public PuzzleTest::FixtureLevel {
protected:
    // Opening a grid does not load it: the init group of kScript only sets "ready", so a test has
    // to call Update before cells turn or report.
    PipePuzzle& OpenGrid(int width, int height, int start, int end,
                         const std::vector<Piece>& pieces) {
        OpenText(Grid(width, height, start, end, pieces), kScript, "Inline/script");
        return *Object("Grid").GetComponent<PipePuzzle>();
    }
    PipeCell& CellAt(int i) { return *Object("C" + std::to_string(i)).GetComponent<PipeCell>(); }
    // Gives one character per cell, in index order. A cell that never reported reads as 0 just
    // like one that reported false, so a 0 alone does not prove that the status group ran.
    std::string Joined(int cells) {
        std::string out;
        for (int i = 0; i < cells; ++i)
            out += Var("joined" + std::to_string(i)) == "true" ? '1' : '0';
        return out;
    }
};

TEST_F(PipeTest, FixtureLoadsReportsAndCompletesWhenTheMiddlePipeIsTurned) {
    Open("pipes");
    auto& pipes = *Object("Pipes").GetComponent<PipePuzzle>();
    // Loaded by "init": one set group per cell, then the status of every cell.
    EXPECT_EQ(Count(Ran("pipeSet")), 3);
    EXPECT_EQ(Count(Ran("pipeStatus")), 3);
    // A mask adds up the open sides: right 1, down 2, left 4, up 8. So 5 is open right and left,
    // 10 down and up, and 13 is 1 + 4 + 8.
    EXPECT_EQ(Var("mask0"), "5");
    EXPECT_EQ(Var("mask1"), "10");
    EXPECT_EQ(Var("mask2"), "13");  // a tee authored Count reads as North: right, left, up
    EXPECT_EQ(Var("dir2"), "0");
    EXPECT_EQ(Var("joined0"), "true");
    // Cell 1 stands upright with no opening towards cell 0, so the path from the start stops
    // there. Cell 2 is open to the left but stays unjoined because its neighbour was not reached.
    EXPECT_EQ(Var("joined1"), "false");
    EXPECT_EQ(Var("joined2"), "false");
    EXPECT_EQ(Count(Ran("pipesDone")), 0);
    EXPECT_TRUE(pipes.IsEnabled());

    driver.Tap(At("Turn"));  // RotatePipe 1: North to East
    EXPECT_EQ(Count(Ran("pipeTurned")), 1);
    EXPECT_EQ(Var("mask1"), "5");
    EXPECT_EQ(Var("dir1"), "1");
    EXPECT_EQ(Var("joined1"), "true");
    EXPECT_EQ(Var("joined2"), "true");
    EXPECT_EQ(Count(Ran("pipesDone")), 1);
    EXPECT_FALSE(pipes.IsEnabled());
    EXPECT_FALSE(Object("Cell1").GetComponent<PipeCell>()->IsEnabled());
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("pipes"));
}

// The whole loop of the fixture: a piece taken off the board into the tray, a refused drop
// that glides home, the drop onto the cleared cell, the turn that joins the row.
TEST_F(PipeTest, FixtureTakesAPieceIntoTheTrayAndDropsItBack) {
    Open("pipes");
    Engine::SceneObject& slot = Object("Slot0");
    EXPECT_FALSE(slot.ActiveSelf());
    EXPECT_FALSE(Object("Slot1").ActiveSelf());
    const Engine::Vec2 home = At("Slot0");

    driver.Tap(At("Take"));  // AddSlot 1, then RemovePipe 1
    EXPECT_TRUE(slot.ActiveSelf());
    EXPECT_FALSE(Object("Slot1").ActiveSelf());
    EXPECT_EQ(Var("slotCell"), "1");
    EXPECT_EQ(Var("slotDir"), "North");  // the tray names the rotation
    // The slot holds the pipe's values from before it was taken, while the cell itself already
    // reads 16. AddSlot therefore has to run before RemovePipe clears the cell.
    EXPECT_EQ(Var("slotValue"), "10");
    EXPECT_EQ(Var("mask1"), "16");
    EXPECT_EQ(Var("joined1"), "false");
    auto& piece = *slot.GetComponent<PipeCell>();
    EXPECT_EQ(piece.type, PipeCell::PipeType::IPipe);
    EXPECT_EQ(piece.direction, PipeCell::PipeDirection::North);
    // It starts on the board and glides into its slot.
    EXPECT_NE(At("Slot0"), home);
    driver.Advance(0.5f);
    EXPECT_EQ(At("Slot0"), home);

    driver.Drag(home, At("Cell0"));  // a cell that holds a pipe takes nothing
    EXPECT_EQ(Count(Ran("pipeDropped")), 0);
    driver.Advance(0.5f);
    EXPECT_EQ(At("Slot0"), home);
    EXPECT_TRUE(slot.ActiveSelf());

    // Loading the level and taking the piece have already run the set and status groups, so the
    // log is emptied to leave just the lines of this drop.
    log.Clear();
    driver.Drag(home, At("Cell1"));
    // The drop sets the one cell, then reports all three cells again, and only then runs the drop
    // group.
    const std::vector<std::string> order =
        Only({Ran("pipeSet"), Ran("pipeStatus"), Ran("pipeDropped")});
    EXPECT_EQ(order, (std::vector<std::string>{Ran("pipeSet"), Ran("pipeStatus"), Ran("pipeStatus"),
                                               Ran("pipeStatus"), Ran("pipeDropped")}));
    EXPECT_EQ(Var("mask1"), "10");
    EXPECT_EQ(Var("dropped"), "2");  // the drop group sees the last cell reported
    EXPECT_FALSE(slot.ActiveSelf());
    EXPECT_EQ(Count(Ran("pipesDone")), 0);

    driver.Tap(At("Turn"));
    EXPECT_EQ(Count(Ran("pipesDone")), 1);
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("pipes"));
}

TEST_F(PipeTest, AnElbowTurnsClockwiseAndComesBackAfterFourTurns) {
    PipePuzzle& grid = OpenGrid(1, 1, 0, 0, {{"LPipe", "North"}});
    grid.CallPuzzler({"Update"});
    EXPECT_EQ(Var("mask0"), "9");  // right and up
    // Each clockwise turn doubles the mask and brings the 8 round to 1: 9 is 8 + 1, which becomes
    // 1 + 2 = 3, then 6, 12 and 9 again.
    const char* masks[] = {"3", "6", "12", "9"};
    for (int turn = 0; turn < 4; ++turn) {
        grid.RotatePipe(0);
        EXPECT_EQ(Var("mask0"), masks[turn]) << "turn " << turn + 1;
        EXPECT_EQ(Var("dir0"), std::to_string((turn + 1) % 4));
        EXPECT_EQ(CellAt(0).Value(), std::stoi(masks[turn]));
    }
    EXPECT_EQ(CellAt(0).direction, PipeCell::PipeDirection::North);
}

TEST_F(PipeTest, PipesJoinOnlyThroughMatchingOpenings) {
    // The start is cell 0 in each case, and joined holds one digit per cell, so end must be a
    // valid index into that string.
    struct Case {
        const char* name;
        int width, height, end;
        std::vector<Piece> pieces;
        const char* joined;
    };
    // The start counts as joined even when it holds no pipe. Neighbours join only if both open
    // towards each other: "stub into an upright" fails because mask 10 has no left opening to meet
    // the stub's right one. In "round a corner" the elbow facing South has mask 6, down and left,
    // which links cell 0 to cell 3.
    const Case cases[] = {
        {"straights in a row",
         3,
         1,
         2,
         {{"IPipe", "East"}, {"IPipe", "East"}, {"IPipe", "East"}},
         "111"},
        {"middle straight upright",
         3,
         1,
         2,
         {{"IPipe", "East"}, {"IPipe", "North"}, {"IPipe", "East"}},
         "100"},
        {"stubs facing",
         3,
         1,
         2,
         {{"SPipe", "East"}, {"SPipe", "West"}, {"NPipe", "North"}},
         "110"},
        {"stub into an upright",
         3,
         1,
         2,
         {{"SPipe", "East"}, {"IPipe", "North"}, {"IPipe", "East"}},
         "100"},
        {"no pipe at the start",
         3,
         1,
         2,
         {{"NPipe", "North"}, {"IPipe", "East"}, {"IPipe", "East"}},
         "100"},
        {"cross and tee",
         3,
         1,
         2,
         {{"XPipe", "North"}, {"TPipe", "South"}, {"SPipe", "West"}},
         "111"},
        // Rows: right, then down through two elbows; the cross below the start is not reached.
        {"round a corner",
         2,
         2,
         3,
         {{"SPipe", "East"}, {"LPipe", "South"}, {"XPipe", "North"}, {"LPipe", "North"}},
         "1101"},
        // The right edge does not lead on to the next row's first cell.
        {"no wrap at the edge",
         2,
         2,
         3,
         {{"SPipe", "East"}, {"XPipe", "North"}, {"XPipe", "North"}, {"NPipe", "North"}},
         "1100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A solved case leaves "done" at yes and the next one expects it empty, so each case needs
        // a level of its own. On the first pass there is no grid open yet.
        Close();
        PipePuzzle& grid = OpenGrid(c.width, c.height, 0, c.end, c.pieces);
        grid.CallPuzzler({"Update"});
        EXPECT_EQ(Joined(static_cast<int>(c.pieces.size())), c.joined);
        // Completion depends on the end cell alone: "1101" with end 3 is solved although cell 2 is
        // not joined.
        const bool solved = c.joined[c.end] == '1';
        EXPECT_EQ(Var("done"), solved ? "yes" : "");
    }
}

TEST_F(PipeTest, RemovedCellsReportEmptyTurnNoMoreAndTakeNothingBeforeTheFirstUpdate) {
    PipePuzzle& grid =
        OpenGrid(3, 1, 0, 2, {{"IPipe", "East"}, {"IPipe", "East"}, {"LPipe", "West"}});
    // No layout yet: nothing turns, clears or reports.
    grid.RotatePipe(0);
    grid.RemovePipe(1);
    grid.CallPuzzler({"RemovePipe", "1"});
    EXPECT_FALSE(grid.OnDrop(CellAt(1)));
    // MaskAt gives null until a layout is loaded, so a caller must check the pointer before
    // reading through it.
    EXPECT_EQ(grid.MaskAt(1), nullptr);
    EXPECT_EQ(CellAt(0).direction, PipeCell::PipeDirection::East);
    EXPECT_EQ(Count(Ran("set")) + Count(Ran("turn")) + Count(Ran("status")), 0);
    EXPECT_EQ(Count("PipePuzzle \"p\": RemovePipe 1 before the first Update; nothing changes."), 1);

    grid.CallPuzzler({"Update"});
    EXPECT_EQ(Joined(3), "111");
    grid.CallPuzzler({"RemovePipe", "1"});
    EXPECT_EQ(Var("mask1"), "16");
    EXPECT_EQ(Var("dir1"), "0");
    // Only the reported rotation goes to 0; the component keeps its authored East. The two views
    // of an emptied cell differ as well: its own Value is 0 while the grid's mask is Empty.
    EXPECT_EQ(CellAt(1).direction, PipeCell::PipeDirection::East);
    EXPECT_EQ(CellAt(1).Value(), 0);
    EXPECT_EQ(*grid.MaskAt(1), PipePuzzle::Empty);
    EXPECT_EQ(Joined(3), "100");

    const int turns = Count(Ran("turn"));
    grid.RotatePipe(1);  // an emptied cell holds nothing to turn
    EXPECT_EQ(Count(Ran("turn")), turns);
    EXPECT_EQ(*grid.MaskAt(1), PipePuzzle::Empty);
}

TEST_F(PipeTest, BadRemovePipeArgumentsChangeNothingWithOneLineEach) {
    PipePuzzle& grid = OpenGrid(2, 1, 0, 1, {{"IPipe", "East"}, {"IPipe", "North"}});
    grid.CallPuzzler({"Update"});
    const int sets = Count(Ran("set"));
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The grid's indices are 0 and 1, so 2 is the first past the end. A -1 is read as a number and
    // refused as naming no cell, while 1.5 is refused as no index at all.
    const Case cases[] = {
        {{"RemovePipe"},
         "PipePuzzle \"p\": RemovePipe needs a cell index, got none; nothing changes."},
        {{"RemovePipe", "one"},
         "PipePuzzle \"p\": RemovePipe needs a cell index, got \"one\"; nothing changes."},
        {{"RemovePipe", "1.5"},
         "PipePuzzle \"p\": RemovePipe needs a cell index, got \"1.5\"; nothing changes."},
        {{"RemovePipe", "2"},
         "PipePuzzle \"p\": RemovePipe 2 names no cell of the grid; nothing changes."},
        {{"RemovePipe", "-1"},
         "PipePuzzle \"p\": RemovePipe -1 names no cell of the grid; nothing changes."},
    };
    for (const Case& c : cases) {
        grid.CallPuzzler(c.args);
        EXPECT_EQ(Count(c.line), 1) << c.line;
    }
    grid.CallPuzzler({});
    grid.CallPuzzler({"Rotate", "0"});
    EXPECT_EQ(Count(Ran("set")), sets);
    EXPECT_EQ(*grid.MaskAt(0), 5);
    EXPECT_EQ(*grid.MaskAt(1), 10);
}

TEST_F(PipeTest, ABrokenLayoutIsReportedOnceAndNeverJoinsOrCompletes) {
    {
        SCOPED_TRACE("three cells for a 2 x 1 grid");
        PipePuzzle& grid =
            OpenGrid(2, 1, 0, 1, {{"IPipe", "East"}, {"IPipe", "East"}, {"IPipe", "East"}});
        grid.CallPuzzler({"Update"});
        grid.CallPuzzler({"Update"});
        EXPECT_EQ(Count("PipePuzzle \"p\": 3 cells do not fill its 2 x 1 grid; the puzzle stays "
                        "unloaded."),
                  1);
        EXPECT_EQ(Count(Ran("set")) + Count(Ran("status")) + Count(Ran("done")), 0);
        EXPECT_EQ(grid.MaskAt(0), nullptr);
    }
    // Both halves count runs and log lines under the same names, so the first half's log must be
    // gone before the second starts.
    Close();
    log.Clear();
    {
        SCOPED_TRACE("end outside the grid");
        PipePuzzle& grid = OpenGrid(2, 1, 0, 5, {{"IPipe", "East"}, {"IPipe", "East"}});
        grid.CallPuzzler({"Update"});
        grid.CallPuzzler({"Update"});
        EXPECT_EQ(Count("PipePuzzle \"p\": end 5 is outside its 2 x 1 grid; nothing joins and it "
                        "never completes."),
                  1);
        // Unlike a wrong cell count, a wrong end still lets the cells load: two updates of two
        // cells give 4 sets. Not even the start cell joins, though.
        EXPECT_EQ(Count(Ran("set")), 4);
        EXPECT_EQ(Joined(2), "00");
        EXPECT_EQ(Count(Ran("done")), 0);
    }
}

TEST_F(PipeTest, AnInvalidTypeOpensNothingAndDirectionsWrap) {
    EXPECT_EQ(PipePuzzle::Mask(7, 0), 0);
    EXPECT_EQ(PipePuzzle::Mask(-1, 1), 0);
    EXPECT_EQ(PipePuzzle::Mask(1, 4), 9);    // Count is North
    EXPECT_EQ(PipePuzzle::Mask(1, -1), 12);  // a quarter turn back from North is West
    PipePuzzle& grid = OpenGrid(2, 1, 0, 1, {{"IPipe", "East"}, {"IPipe", "East"}});
    grid.CallPuzzler({"Update"});
    // Type 9 is unknown, so the cell opens nothing and is stored as NPipe, and direction 6 wraps
    // to 6 % 4 = 2. Cell 1 was joined through its left opening before this; now only the start
    // stays joined.
    grid.AddPipe(1, 9, 6, true);
    EXPECT_EQ(Var("mask1"), "0");
    EXPECT_EQ(Var("dir1"), "2");
    EXPECT_EQ(CellAt(1).type, PipeCell::PipeType::NPipe);
    EXPECT_EQ(Joined(2), "10");
}

}  // namespace
