// The grid puzzles played through the engine: the fixture level under grids/ (a picture
// grid, a keypad and a path puzzle), and small levels built inline for authoring mistakes.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets.h"
#include "player/player.h"
#include "puzzles/grid.h"
#include "support/fixture_level.h"

namespace {

using Puzzle::Puzzles::GridLooper;
using Puzzle::Puzzles::PuzzleGrid;

class GridLevel : public PuzzleTest::FixtureLevel {
protected:
    // The picture a cell shows, by its file name; empty for none.
    std::string Picture(const std::string& cell) {
        const auto* image = Object(cell).GetComponent<Engine::Image>();
        if (!image || !image->sprite) return {};
        const std::string& path = image->sprite->path;
        return path.substr(path.rfind('/') + 1);
    }
    int Value(const std::string& cell) {
        return Object(cell).GetComponent<Puzzle::Elements::Cell>()->Value();
    }
    void Tap(const std::string& cell, int times = 1) {
        for (int i = 0; i < times; ++i)
            driver.Tap(At(cell));
    }
};

TEST_F(GridLevel, PictureGridCyclesEachTappedCellAndLocksOnceSolved) {
    Open("grids");
    Tap("G0");
    Tap("G2", 2);
    EXPECT_EQ(Value("G2"), 2);
    EXPECT_EQ(Picture("G2"), "p2");
    Tap("G2");  // past the last picture: back to the first
    EXPECT_EQ(Value("G2"), 0);
    EXPECT_EQ(Picture("G2"), "p0");
    Tap("G1", 2);
    EXPECT_EQ(Count(Ran("gridDone")), 0);
    Tap("G3");  // answer 1, 2, 0, 1
    EXPECT_EQ(Count(Ran("gridDone")), 1);
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("grid"));
    EXPECT_EQ(Var("taps"), "1120121");  // the new value after every tap

    Tap("G3");
    Tap("G0");
    EXPECT_EQ(Count(Ran("gridDone")), 1);
    EXPECT_EQ(Value("G3"), 1);
    EXPECT_EQ(Count(Ran("gridTap")), 7);
}

TEST_F(GridLevel, KeypadWritesEachTappedValueAndRunsItsGroup) {
    Open("grids");
    Tap("K3");
    Tap("K1");
    Tap("K2");
    Tap("K2");
    EXPECT_EQ(Var("keypad"), "2");
    EXPECT_EQ(Var("code"), "3122");
    EXPECT_EQ(Value("K3"), 3);  // a keypad keeps its values
}

TEST_F(GridLevel, PathPlaysEachStepRestartsAfterAWrongOneAndCompletesAtTheEnd) {
    Open("grids");
    driver.Advance(1.05f);  // two action durations: the start cell plays
    EXPECT_EQ(Var("path"), "P0");
    Tap("P1");  // taken only once the cell has played
    driver.Advance(0.5f);
    EXPECT_EQ(Picture("P0"), "q0");
    EXPECT_EQ(Var("played"), " P0");

    Tap("P4");  // diagonal
    Tap("P0");  // itself
    EXPECT_EQ(Var("played"), " P0");

    Tap("P3");  // holds 2 where 1 follows 0: played, turned, then the path starts over
    EXPECT_EQ(Var("path"), "P3");
    driver.Advance(0.4f);
    EXPECT_EQ(Var("played"), " P0 P3");
    driver.Advance(0.2f);
    EXPECT_EQ(Var("played"), " P0 P3 wrong");
    EXPECT_EQ(Picture("P3"), "p2");
    EXPECT_EQ(Picture("P0"), "p0");
    Tap("P1");  // waiting for the start cell: disabled since P3 played
    driver.Advance(1.0f);
    EXPECT_EQ(Var("played"), " P0 P3 wrong P0");
    driver.Advance(0.55f);

    for (const char* cell : {"P1", "P2", "P5", "P8"}) {
        Tap(cell);
        driver.Advance(0.55f);
    }
    EXPECT_EQ(Var("played"), " P0 P3 wrong P0 P1 P2 P5 P8");
    EXPECT_EQ(Count(Ran("pathDone")), 1);
    EXPECT_EQ(Picture("P8"), "q1");
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("path"));
    Tap("P7");
    driver.Advance(2.0f);
    EXPECT_EQ(Count(Ran("play")), 7);
    EXPECT_EQ(Count(Ran("pathDone")), 1);
}

TEST_F(GridLevel, PathOntoAUsedCellStartsOverAtOnce) {
    Open("grids");
    driver.Advance(1.6f);
    for (const char* cell : {"P1", "P2", "P5", "P4"}) {
        Tap(cell);
        driver.Advance(0.55f);
    }
    EXPECT_EQ(Picture("P1"), "q1");
    Tap("P1");  // entered on this path already
    EXPECT_EQ(Count(Ran("wrong")), 1);
    EXPECT_EQ(Picture("P1"), "p1");
    EXPECT_EQ(Count(Ran("play")), 5);  // the start cell plays again only after the pause
}

// A level of one puzzle with cells in a row; fields and cells as JSON text.
std::string Row(const std::string& type, const std::string& fields, const std::string& cells) {
    return R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Inline/script"}],
      "children": [{"name": "Puzzle", "components": [{"type": ")" +
           type + R"(", "puzzlerName": "p", "completeAction": "done", )" + fields +
           R"(}], "children": [)" + cells + "]}]}";
}

std::string Cell(const std::string& name, int x, int value = 0) {
    return R"({"name": ")" + name + R"(", "rect": {"anchoredPosition": [)" + std::to_string(x) +
           R"(, 0], "sizeDelta": [100, 100]}, "components": [{"type": "Engine.Image"},
             {"type": "Puzzle.Elements.Cell", "value": )" +
           std::to_string(value) + "}]}";
}

const std::string kScript = R"({"type": "scene_data", "execs": [
  {"name": "done", "execs": [{"cmds": [{"name": "SetData", "args": ["done", "yes"]}]}]},
  {"name": "play", "execs": [{"cmds": [{"name": "SetData", "args": ["played", "yes"]}]}]}]})";

TEST_F(GridLevel, GridsOutOfStepWithTheirPicturesOrAnswerNeitherCrashNorComplete) {
    world.GetResources().AddData("Inline/short", {1});
    // A value past the pictures starts over; an answer shorter than the cells never solves.
    OpenText(
        Row("Puzzle.Puzzles.PuzzleGrid",
            R"("sprites": ["grids/Sprites/p0", "grids/Sprites/p1"], "answerAsset": "Inline/short")",
            Cell("A", -100, 5) + "," + Cell("B", 100, 1)),
        kScript, "Inline/script");
    Tap("A");
    EXPECT_EQ(Value("A"), 0);
    EXPECT_EQ(Picture("A"), "p0");
    Tap("A");  // cells now read 1, 1: the one answer byte matches, the second cell has none
    EXPECT_EQ(Value("A"), 1);
    EXPECT_EQ(Var("done"), "");
    Close();

    // No pictures: values still count up and no picture changes.
    OpenText(Row("Puzzle.Puzzles.PuzzleGrid", R"("sprites": [])", Cell("C", 0)), kScript,
             "Inline/script");
    Tap("C", 2);
    EXPECT_EQ(Value("C"), 2);
    EXPECT_EQ(Picture("C"), "");
}

TEST_F(GridLevel, PathWithoutAStartCellOrColumnsTakesNoStep) {
    const std::string cells = Cell("A", -100) + "," + Cell("B", 0, 1) + "," + Cell("C", 100);
    OpenText(Row("Puzzle.Puzzles.GridLooper",
                 R"("sprites": ["grids/Sprites/p0", "grids/Sprites/p1"], "width": 3, "start": 7,
                    "end": 1, "actionDuration": 0.1, "playAction": "play")",
                 cells),
             kScript, "Inline/script");
    const std::string line =
        "GridLooper [p]: start 7 names none of its 3 cells; the path never begins.";
    EXPECT_EQ(Count(line), 1);
    driver.Advance(0.5f);
    Tap("B");
    driver.Advance(0.5f);
    EXPECT_EQ(Var("played"), "");
    EXPECT_EQ(Count(line), 1);
    Close();

    // No columns: the start cell plays, and no cell is its neighbour.
    OpenText(Row("Puzzle.Puzzles.GridLooper",
                 R"("sprites": ["grids/Sprites/p0", "grids/Sprites/p1"], "width": 0, "start": 0,
                    "end": 1, "actionDuration": 0.1, "playAction": "play")",
                 cells),
             kScript, "Inline/script");
    driver.Advance(0.5f);
    EXPECT_EQ(Var("p"), "A");
    Tap("B");
    driver.Advance(0.5f);
    EXPECT_EQ(Var("p"), "A");
    EXPECT_EQ(Var("done"), "");
}

}  // namespace
