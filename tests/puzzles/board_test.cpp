// Sliding-block boards played headless through the real engine: the boards.json template
// (an arrangement board and an escape board) driven with pointer drags and stepped frames,
// and small boards built inline for the authoring mistakes.
#include "puzzles/board.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "authoring/script_lint.h"
#include "core/game.h"
#include "doc_snippets.h"
#include "game/register_types.h"
#include "support/lint_read.h"
#include "support/template_level.h"
#include "ui/toggle_button.h"

namespace {

using Puzzle::Elements::Chess;
using Puzzle::Puzzles::ChessBoard;
using ScriptTest::Cmd;
using ScriptTest::Group;
using ScriptTest::SceneData;
using Look = Util::ToggleButton::State;

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PUZZLEBOX_SOURCE_DIR) + "/tests/puzzles/boards/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SceneData BoardScript() {
    SceneData data;
    data.execs = {Group("init", std::vector<ScriptTest::Command>{}),
                  Group("arranged", {Cmd("SetData", {"arranged", "yes"})}),
                  Group("escaped", {Cmd("SetData", {"escaped", "yes"})}),
                  Group("released", std::vector<ScriptTest::Command>{})};
    return data;
}

class BoardTest : public ScriptTest::TemplateLevel {
protected:
    Engine::SceneObject* Play(const std::string& json) {
        return Open(json, BoardScript(), "Test/Boards", "boards.json");
    }
    // Leaves the level and opens another in its place.
    Engine::SceneObject* Replay(const std::string& json) {
        Close();
        log.Clear();
        return Play(json);
    }

    Chess& Piece(const std::string& path) { return *root->FindChild(path)->GetComponent<Chess>(); }
    template <class Board = ChessBoard>
    Board& BoardAt(const std::string& path) {
        return *root->FindChild(path)->GetComponent<Board>();
    }
    static Engine::Vec3 Where(const Chess& chess) { return chess.Rect().WorldPosition(); }
    static Look LookOf(const Chess& chess) {
        return chess.Owner().GetComponent<Util::ToggleButton>()->CurrentState();
    }

    // One pointer event of finger id, then a frame.
    void Down(Engine::Vec2 at, int id = 0) {
        world.Events().PointerDown(at, id);
        driver.StepFrames(1);
    }
    void Move(Engine::Vec2 at, int id = 0) {
        world.Events().PointerMove(at, id);
        driver.StepFrames(1);
    }
    void Up(Engine::Vec2 at, int id = 0) {
        world.Events().PointerUp(at, id);
        driver.StepFrames(1);
    }
    // Presses at from, moves to `to` 10 px a frame and holds there for a few frames.
    void Hold(Engine::Vec2 from, Engine::Vec2 to, int id = 0) {
        Down(from, id);
        const Engine::Vec2 d = to - from;
        const int steps = std::max(1, static_cast<int>(std::hypot(d.x, d.y) / 10));
        for (int i = 1; i <= steps; ++i)
            Move(from + d * (static_cast<float>(i) / static_cast<float>(steps)), id);
        driver.StepFrames(10);
    }
    // A whole slide: hold, let go, and give the piece time to settle.
    void Slide(Engine::Vec2 from, Engine::Vec2 to) {
        Hold(from, to);
        Up(to);
        driver.StepFrames(10);
    }
    int Runs(const std::string& group) const { return Count(ScriptTest::Ran(group)); }
};

// Arrange (ChessBoard, 3 x 2, walls 9): cells at x 440, 540, 640 and y 1410 (row 0), 1310.
// Exit (Escape, 3 x 2): the same layout at y 610 and 510.
TEST_F(BoardTest, BothFixtureBoardsPlayToCompletionWithDrags) {
    ASSERT_NE(Play(ReadFixture("boards.json")), nullptr);
    Chess& bar = Piece("Arrange/Bar");
    Chess& box = Piece("Arrange/Box");
    ChessBoard& arrange = BoardAt("Arrange");
    EXPECT_EQ(LookOf(bar), Look::Normal);

    // The bar (2 x 1, horizontal) follows the finger's x only and lands on cell 1 once the
    // finger is beyond it; the begin of the drag plays its sound.
    Hold({490, 1410}, {620, 1450});
    EXPECT_EQ(Where(bar), (Engine::Vec3{540, 1410, 0}));
    EXPECT_EQ(bar.Position(), 1);
    EXPECT_TRUE(bar.OnNode());
    ASSERT_FALSE(audioOut.Events().empty());
    EXPECT_EQ(audioOut.Events().front().clip, "Sound/click");
    EXPECT_EQ(LookOf(bar), Look::Pressed) << "it stands on its target cells";
    Up({620, 1450});
    EXPECT_EQ(Runs("released"), 1);
    EXPECT_EQ(Runs("arranged"), 0);

    // The box (Both) dragged up and to the right prefers x, but the wall holds it: it goes up
    // and completes the layout.
    Slide({440, 1310}, {480, 1340});
    EXPECT_EQ(Where(box).y, 1310.0f) << "let go nearer its own cell, it went back";
    EXPECT_EQ(box.Position(), 3);
    Slide({440, 1310}, {470, 1460});
    EXPECT_EQ(box.Position(), 0);
    EXPECT_EQ(Where(box), (Engine::Vec3{440, 1410, 0}));
    EXPECT_EQ(Runs("arranged"), 1);
    EXPECT_EQ(Var("arranged"), "yes");
    EXPECT_EQ(LookOf(box), Look::Pressed);

    // Solved runs its group once: neither the free-way tests of later drags nor a finger
    // held on a landed piece run it again. A piece moving off its target loses its look.
    Hold({440, 1410}, {440, 1300});  // the box back down, held on its old cell
    EXPECT_EQ(box.Position(), 3);
    EXPECT_EQ(LookOf(box), Look::Normal);
    Up({440, 1300});
    Slide({440, 1310}, {440, 1470});
    EXPECT_EQ(box.Position(), 0);
    EXPECT_EQ(Runs("arranged"), 1);
    EXPECT_FALSE(arrange.IsDragging());

    // The escape board: the decoy landing on the exit cell does nothing, the runner does.
    Chess& runner = Piece("Exit/Runner");
    Slide({540, 510}, {540, 700});  // the stone up out of the way
    EXPECT_EQ(Piece("Exit/Stone").Position(), 1);
    Slide({640, 610}, {640, 420});  // the decoy down onto the exit
    EXPECT_EQ(Piece("Exit/Decoy").Position(), 5);
    EXPECT_EQ(Runs("escaped"), 0);
    Slide({640, 510}, {640, 700});  // and back up
    Slide({440, 510}, {550, 510});  // a finger moving on past the cell would go on to 5
    EXPECT_EQ(runner.Position(), 4);
    EXPECT_EQ(Runs("escaped"), 0);
    Slide({540, 510}, {720, 510});
    EXPECT_EQ(runner.Position(), 5);
    EXPECT_EQ(Runs("escaped"), 1);
    EXPECT_EQ(Var("escaped"), "yes");
    // Every release ran the click group once, whether the piece moved or not.
    EXPECT_EQ(Runs("released"), 10);
}

// A level putting back a board solved on an earlier visit: "Arrange" stands every piece on
// the cells its value marks at once, in its solved look, and runs no group; an escape board,
// which has no answer to go by, stays as it is. A tap that drags nothing plays the piece's
// sound.
TEST_F(BoardTest, ArrangeStandsThePiecesOnTheirTargetsAndATapAnswers) {
    ASSERT_NE(Play(ReadFixture("boards.json")), nullptr);
    Chess& bar = Piece("Arrange/Bar");
    Chess& box = Piece("Arrange/Box");
    BoardAt("Arrange").CallPuzzler({"Arrange"});
    EXPECT_EQ(bar.Position(), 1);
    EXPECT_EQ(Where(bar), (Engine::Vec3{540, 1410, 0}));
    EXPECT_EQ(box.Position(), 0);
    EXPECT_EQ(Where(box), (Engine::Vec3{440, 1410, 0}));
    EXPECT_EQ(LookOf(bar), Look::Pressed);
    EXPECT_EQ(LookOf(box), Look::Pressed);
    EXPECT_EQ(Runs("arranged"), 0);

    Chess& runner = Piece("Exit/Runner");
    const Engine::Vec3 before = Where(runner);
    BoardAt<Puzzle::Puzzles::Escape>("Exit").CallPuzzler({"Arrange"});
    EXPECT_EQ(Where(runner), before);
    EXPECT_EQ(Runs("escaped"), 0);

    audioOut.Clear();
    Down({540, 1410});
    Up({540, 1410});
    ASSERT_FALSE(audioOut.Events().empty());
    EXPECT_EQ(audioOut.Events().back().clip, "Sound/click");
    EXPECT_EQ(bar.Position(), 1);
}

TEST_F(BoardTest, ReleasedBetweenCellsItFinishesToTheNearerCell) {
    // Speed 0.25: from halfway it goes on and lands in the second frame; from a quarter of
    // the way it goes back at once.
    struct Case {
        float x;  // where the finger holds the bar, between 440 (cell 0) and 540 (cell 1)
        float afterOneFrame;
        int lands;
    };
    const Case cases[] = {{490, 515, 1}, {465, 440, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_NE(Replay(ReadFixture("boards.json")), nullptr);
        Chess& bar = Piece("Arrange/Bar");
        Down({490, 1410});
        Move({510, 1410});
        Move({c.x, 1410});
        driver.StepFrames(5);
        ASSERT_EQ(Where(bar).x, c.x);
        Up({c.x, 1410});
        EXPECT_EQ(Where(bar).x, c.afterOneFrame);
        driver.StepFrames(1);
        EXPECT_TRUE(bar.OnNode());
        EXPECT_FALSE(bar.AutoMove());
        EXPECT_EQ(bar.Position(), c.lands);
        EXPECT_EQ(Where(bar).x, 440.0f + 100 * c.lands);
        EXPECT_FALSE(BoardAt("Arrange").IsDragging());
    }
}

TEST_F(BoardTest, ABoardDisabledUnderTheFingerFinishesTheMoveWhenEnabled) {
    ASSERT_NE(Play(ReadFixture("boards.json")), nullptr);
    Chess& bar = Piece("Arrange/Bar");
    ChessBoard& arrange = BoardAt("Arrange");
    Down({490, 1410});
    Move({510, 1410});
    Move({500, 1410});
    driver.StepFrames(3);
    ASSERT_FALSE(bar.OnNode());
    scene->SetPuzzlerEnable("arrange", false);
    Move({560, 1410});
    Up({560, 1410});  // the release never reaches the disabled piece
    driver.StepFrames(5);
    EXPECT_EQ(Where(bar).x, 500.0f) << "a disabled piece does not move";
    scene->SetPuzzlerEnable("arrange", true);
    driver.StepFrames(5);
    EXPECT_TRUE(bar.OnNode());
    EXPECT_EQ(bar.Position(), 1);
    EXPECT_FALSE(arrange.IsDragging());
    Slide({590, 1410}, {430, 1410});  // and the board plays on
    EXPECT_EQ(bar.Position(), 0);
}

TEST_F(BoardTest, BlockedDragsMoveNothingAndStillRunTheClickGroup) {
    ASSERT_NE(Play(ReadFixture("boards.json")), nullptr);
    const Puzzle::Puzzles::BoardMatrix before = BoardAt("Arrange").Current();
    struct Case {
        const char* piece;
        Engine::Vec2 from, to;
    };
    const Case cases[] = {
        {"Arrange/Bar", {420, 1410}, {300, 1410}},  // left: the board's edge
        {"Arrange/Box", {440, 1310}, {600, 1320}},  // right: the wall
        {"Arrange/Box", {440, 1310}, {450, 1450}},  // up: the bar
    };
    int releases = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        Chess& piece = Piece(c.piece);
        const Engine::Vec3 at = Where(piece);
        Hold(c.from, c.to);
        EXPECT_EQ(piece.Current(), Chess::MoveDirection::None);
        EXPECT_EQ(Where(piece), at);
        EXPECT_FALSE(BoardAt("Arrange").IsDragging());
        Up(c.to);
        driver.StepFrames(5);
        EXPECT_EQ(Where(piece), at);
        EXPECT_EQ(Runs("released"), ++releases);
    }
    EXPECT_TRUE(BoardAt("Arrange").Current() == before);
}

TEST_F(BoardTest, OneLiftedPieceAtATimeWhateverTheOtherFingersDo) {
    ASSERT_NE(Play(ReadFixture("boards.json")), nullptr);
    Chess& stone = Piece("Exit/Stone");
    Chess& runner = Piece("Exit/Runner");
    auto& exit = BoardAt<Puzzle::Puzzles::Escape>("Exit");

    // Finger 0 lifts the stone onto cell 1 and stays there, just beyond the cell.
    Hold({540, 510}, {540, 620}, 0);
    ASSERT_EQ(stone.Position(), 1);
    // Finger 1 lifts the runner towards cell 4 and holds it halfway.
    Down({440, 510}, 1);
    Move({460, 510}, 1);
    Move({490, 510}, 1);
    ASSERT_FALSE(runner.OnNode());
    // The held stone re-lands on its cell every frame, but the runner is still lifted, so
    // the stone cannot start a second move into the cell the runner heads for.
    driver.StepFrames(3);
    EXPECT_TRUE(exit.IsDragging());
    Move({540, 560}, 0);
    Move({540, 400}, 0);
    driver.StepFrames(10);
    EXPECT_EQ(stone.Position(), 1);
    EXPECT_TRUE(stone.OnNode());
    EXPECT_EQ(Where(stone).y, 610.0f);

    Move({600, 510}, 1);
    driver.StepFrames(5);
    EXPECT_EQ(runner.Position(), 4);
    EXPECT_FALSE(exit.IsDragging());
    Up({600, 510}, 1);
    Up({540, 400}, 0);
    const auto& m = exit.Current();
    EXPECT_EQ(m.At(0, 1), 2);  // the stone
    EXPECT_EQ(m.At(1, 1), 1);  // the runner
    EXPECT_EQ(m.At(1, 0), 0);
    EXPECT_EQ(m.At(0, 2), 3);  // the decoy, untouched
}

TEST_F(BoardTest, APointerThePlatformCannotPlaceKeepsTheLastPoint) {
    ASSERT_NE(Play(ReadFixture("boards.json")), nullptr);
    Chess& bar = Piece("Arrange/Bar");
    Down({490, 1410});
    Move({510, 1410});
    Move({490, 1410});
    driver.StepFrames(3);
    ASSERT_EQ(Where(bar).x, 490.0f);
    // Collapsed to a line, the bar's plane cannot take the pointer.
    bar.Owner().Rect().SetLocalScale({0, 1, 1});
    Move({300, 1410});
    Move({250, 1410});
    driver.StepFrames(5);
    EXPECT_EQ(Where(bar).x, 490.0f) << "it keeps chasing the last point it could place";
    EXPECT_FALSE(bar.OnNode());
    bar.Owner().Rect().SetLocalScale({1, 1, 1});
    Up({250, 1410});
    driver.StepFrames(3);
    EXPECT_EQ(bar.Position(), 1);
}

struct InlinePiece {
    std::string fields;  // the Chess fields, without braces
    int at = 0;          // the cell it is drawn on
};

// A board "B" of `cells` cells 100 px apart, `columns` to a row, the top-left one at
// (440, 1060), with pieces P0, P1, ... over them.
std::string InlineBoard(const std::string& type, const std::string& fields, int cells, int columns,
                        const std::vector<InlinePiece>& pieces) {
    auto place = [&](int i) {
        return "[" + std::to_string(-100 + 100 * (i % columns)) + ", " +
               std::to_string(100 - 100 * (i / columns)) + "]";
    };
    std::string json = R"({"name": "Boards", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
      "sizeDelta": [0, 0]}, "components": [{"type": "Puzzle.Core.Scene",
      "configAsset": "Test/Boards"}], "children": [{"name": "B", "components": [{"type": ")" +
                       type + R"(", "puzzlerName": "b", "clickAction": "released", )" + fields +
                       R"(, "chesses": [)";
    for (std::size_t i = 0; i < pieces.size(); ++i)
        json += (i ? ", " : "") + std::string("\"B/P") + std::to_string(i) + "\"";
    json += R"(]}], "children": [)";
    for (int i = 0; i < cells; ++i) {
        json += (i ? ", " : "") + std::string(R"({"name": "C)") + std::to_string(i) +
                R"(", "rect": {"anchoredPosition": )" + place(i) +
                R"(}, "components": [{"type": "Puzzle.Elements.Cell"}]})";
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        json +=
            R"(, {"name": "P)" + std::to_string(i) + R"(", "rect": {"anchoredPosition": )" +
            place(pieces[i].at) +
            R"(}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Chess", )" +
            pieces[i].fields + "}]}";
    }
    return json + "]}]}";
}

TEST_F(BoardTest, PiecesAndBoardsThatCannotStandAreLeftOutWithOneLine) {
    const InlinePiece good{R"("width": 1, "height": 1, "start": 0, "value": 7, "speed": 0.5)", 0};
    struct Case {
        const char* type;
        const char* board;
        int cells;
        InlinePiece bad;
        const char* line;  // the one line logged, naming the piece or the board
        bool boardPlays;
        const char* sizeLine = nullptr;  // the board's line about its cell count
    };
    const Case cases[] = {
        {"Puzzle.Puzzles.ChessBoard",
         R"("width": 3, "height": 2)",
         6,
         {R"("width": 2, "height": 1, "start": 2, "value": 5)", 2},
         "piece \"P0\" on board \"b\": its 2 x 1 footprint at 2 leaves the 3 x 2 board; the "
         "piece is left out.",
         true},
        {"Puzzle.Puzzles.Escape",
         R"("width": 3, "height": 2)",
         6,
         {R"("width": 1, "height": 2, "start": 3, "value": 5)", 3},
         "piece \"P0\" on board \"b\": its 1 x 2 footprint at 3 leaves the 3 x 2 board; the "
         "piece is left out.",
         true},
        {"Puzzle.Puzzles.ChessBoard",
         R"("width": 3, "height": 2)",
         6,
         {R"("width": 1, "height": 1, "start": -1, "value": 5)", 0},
         "piece \"P0\" on board \"b\": its 1 x 1 footprint at -1 leaves the 3 x 2 board; the "
         "piece is left out.",
         true},
        {"Puzzle.Puzzles.ChessBoard",
         R"("width": 3, "height": 2)",
         6,
         {R"("width": 0, "height": 1, "start": 1, "value": 5)", 1},
         "piece \"P0\" on board \"b\": width 0 and height 1 cover no cell; the piece is left "
         "out.",
         true},
        {"Puzzle.Puzzles.ChessBoard",
         R"("width": 3, "height": 2)",
         6,
         {R"("width": 1, "height": 1, "start": 6, "value": 5)", 0},
         "piece \"P0\" on board \"b\": its 1 x 1 footprint at 6 leaves the 3 x 2 board; the "
         "piece is left out.",
         true},
        // Five cells for six places: the missing one is no place to stand or move to.
        {"Puzzle.Puzzles.Escape",
         R"("width": 3, "height": 2)",
         5,
         {R"("width": 2, "height": 1, "start": 4, "value": 5)", 4},
         "piece \"P0\" on board \"b\": its footprint at 4 covers cell 5, but the board has 5 "
         "cells; the piece is left out.",
         true,
         "board \"b\": 5 cells for a 3 x 2 board; only cells inside it are played."},
        {"Puzzle.Puzzles.Escape",
         R"("width": 0, "height": 2)",
         6,
         {R"("width": 1, "height": 1, "start": 1, "value": 5)", 1},
         "board \"b\": width 0 and height 2 leave no board; no piece is placed.",
         false},
        // A mistyped size: the board is cut to the places its cells cover.
        {"Puzzle.Puzzles.ChessBoard",
         R"("width": 100000, "height": 100000)",
         6,
         {R"("width": 1, "height": 1, "start": 6, "value": 5)", 0},
         "piece \"P0\" on board \"b\": its footprint at 6 covers cell 6, but the board has 6 "
         "cells; the piece is left out.",
         true,
         "board \"b\": 6 cells for a 100000 x 100000 board; only cells inside it are played."},
        // Extra cells past width x height are not part of the board.
        {"Puzzle.Puzzles.ChessBoard",
         R"("width": 2, "height": 2)",
         6,
         {R"("width": 1, "height": 1, "start": 4, "value": 5)", 4},
         "piece \"P0\" on board \"b\": its 1 x 1 footprint at 4 leaves the 2 x 2 board; the "
         "piece is left out.",
         true,
         "board \"b\": 6 cells for a 2 x 2 board; only cells inside it are played."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NE(Replay(InlineBoard(c.type, c.board, c.cells, 3, {c.bad, good})), nullptr);
        ChessBoard& board = BoardAt("B");
        int lines = 0;
        for (const std::string& line : log.Lines()) {
            if (line.find("piece \"P0\"") != std::string::npos ||
                line.find("board \"b\": width") != std::string::npos)
                ++lines;
        }
        EXPECT_EQ(lines, 1) << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(log.Contains(c.line)) << ::testing::PrintToString(log.Lines());
        if (c.sizeLine) {
            EXPECT_EQ(Count(c.sizeLine), 1);
        }
        EXPECT_FALSE(Piece("B/P0").IsEnabled());
        for (int r = 0; r < board.Current().Rows(); ++r) {
            for (int col = 0; col < board.Current().Columns(); ++col)
                EXPECT_NE(board.Current().At(r, col), 5);
        }
        // The good piece plays (or, with no board, is left out as well).
        Slide({440, 1060}, {560, 1060});
        EXPECT_EQ(Piece("B/P1").Position(), c.boardPlays ? 1 : 0);
        EXPECT_EQ(Piece("B/P1").IsEnabled(), c.boardPlays);
        // Enabling the board again leaves the refused piece out.
        board.SetEnable(false);
        board.SetEnable(true);
        EXPECT_FALSE(Piece("B/P0").IsEnabled());
    }
}

TEST_F(BoardTest, ASpeedNotAboveZeroMovesACellAFrame) {
    ASSERT_NE(Play(InlineBoard("Puzzle.Puzzles.ChessBoard", R"("width": 3, "height": 1)", 3, 3,
                               {{R"("width": 1, "height": 1, "start": 0, "value": 1)", 0}})),
              nullptr);
    EXPECT_EQ(Count("piece \"P0\": speed 0 would never arrive; it moves a whole cell a "
                    "frame instead."),
              1);
    Chess& piece = Piece("B/P0");
    Down({440, 1060});
    Move({470, 1060});
    Move({490, 1060});
    EXPECT_EQ(Where(piece).x, 490.0f);
    Up({490, 1060});  // halfway: on to cell 1 in the same frame
    EXPECT_TRUE(piece.OnNode());
    EXPECT_EQ(piece.Position(), 1);
    EXPECT_EQ(Where(piece).x, 540.0f);
}

TEST_F(BoardTest, ADragOnAPieceFinishingItsMoveIsIgnoredButItsReleaseCounts) {
    ASSERT_NE(Play(InlineBoard("Puzzle.Puzzles.ChessBoard", R"("width": 3, "height": 1)", 3, 3,
                               {{R"("width": 1, "height": 1, "start": 0, "value": 1,
                                    "speed": 0.05)",
                                 0}})),
              nullptr);
    Chess& piece = Piece("B/P0");
    Down({440, 1060});
    for (float x = 450; x <= 500; x += 10)
        Move({x, 1060});
    driver.StepFrames(10);
    Up({500, 1060});
    ASSERT_TRUE(piece.AutoMove());
    // Pulled back towards cell 0 while it glides on to cell 1: the drag is not taken.
    Down({Where(piece).x, 1060});
    Move({Where(piece).x - 40, 1060});
    Move({380, 1060});
    Up({380, 1060});
    EXPECT_EQ(Runs("released"), 2);
    driver.StepFrames(20);
    EXPECT_TRUE(piece.OnNode());
    EXPECT_EQ(piece.Position(), 1);
}

TEST_F(BoardTest, LintKnowsTheGroupsBoardsRun) {
    Puzzle::RegisterGameTypes();  // the lint reads kinds from the registry
    std::string error;
    const auto level = LintRead::ReadTemplate(ReadFixture("boards.json"), "boards.json", &error);
    ASSERT_TRUE(level.has_value()) << error;
    EXPECT_TRUE(Puzzle::Core::LintScript(BoardScript(), &*level).empty());

    SceneData missing = BoardScript();
    missing.execs.erase(missing.execs.begin() + 1);  // no "arranged"
    const auto issues = Puzzle::Core::LintScript(missing, &*level);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].ToString(),
              "/children/0/components/0/completeAction: group \"arranged\" is not defined in the "
              "script");

    // A board writes its own variable (a cell tap, as on a grid); a piece writes none.
    SceneData reads = BoardScript();
    reads.execs[0].execs[0].cmds = {Cmd("SetData", {"seen", "{{arrange}} {{bar}}"})};
    const auto notes = Puzzle::Core::LintScript(reads, &*level);
    ASSERT_EQ(notes.size(), 1u) << notes.front().ToString();
    EXPECT_TRUE(notes[0].warning);
    EXPECT_NE(notes[0].message.find("reads variable \"bar\""), std::string::npos)
        << notes[0].ToString();
}

// The snippet of docs/puzzles.md, copied into a level's children, plays as it says.
TEST_F(BoardTest, TheDocumentedSnippetWorksWhenCopied) {
    const std::vector<std::string> blocks =
        DocSnippets::JsonBlocks(DocSnippets::Page("puzzles.md"), "Sliding blocks");
    ASSERT_FALSE(blocks.empty());
    const std::string& snippet = blocks[0];

    SceneData script;
    script.execs = {Group("init", std::vector<ScriptTest::Command>{}),
                    Group("slideSolved", {Cmd("SetData", {"slide", "solved"})}),
                    Group("slideMoved", std::vector<ScriptTest::Command>{})};
    const std::string json = R"({"name": "Level_3", "rect": {"anchorMin": [0, 0],
      "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "components": [{"type": "Puzzle.Core.Scene",
      "configAsset": "Test/Level_3"}], "children": [)" +
                             snippet + "]}";
    ASSERT_NE(Open(json, script, "Test/Level_3", "Level_3.json"), nullptr);
    std::string error;
    const auto lint = LintRead::ReadTemplate(json, "Level_3.json", &error);
    ASSERT_TRUE(lint.has_value()) << error;
    EXPECT_TRUE(Puzzle::Core::LintScript(script, &*lint).empty());
    EXPECT_EQ(log.Lines(), (ScriptTest::Strings{ScriptTest::Ran("init")}));
    Slide({440, 960}, {680, 960});
    EXPECT_EQ(Piece("SlideBoard/Tile").Position(), 2);
    EXPECT_EQ(Var("slide"), "solved");
    EXPECT_EQ(Count(ScriptTest::Ran("slideSolved")), 1);
    EXPECT_EQ(Count(ScriptTest::Ran("slideMoved")), 1);
    EXPECT_FALSE(audioOut.Events().empty()) << "the drag played its sound";
}

TEST_F(BoardTest, ABoardSetUpAgainByNameIsPlayedAgainFromItsStart) {
    ASSERT_NE(Play(ReadFixture("boards.json")), nullptr);
    Chess& bar = Piece("Arrange/Bar");
    Chess& box = Piece("Arrange/Box");
    ChessBoard& arrange = BoardAt("Arrange");
    const Engine::Vec3 barStart = Where(bar), boxStart = Where(box);
    const auto solve = [&] {
        Hold({490, 1410}, {620, 1450});
        Up({620, 1450});
        driver.StepFrames(10);
        Slide({440, 1310}, {470, 1460});
    };
    solve();
    ASSERT_EQ(Runs("arranged"), 1);
    ASSERT_EQ(bar.Position(), 1);
    // Set up again with the box half way between two cells: every piece is back on its
    // start cell, on screen as on the board.
    Hold({440, 1410}, {440, 1360});
    ASSERT_FALSE(box.OnNode());
    ASSERT_TRUE(arrange.CallMethod("InitChessBoard"));
    Up({440, 1360});
    driver.StepFrames(20);
    EXPECT_EQ(Where(bar), barStart);
    EXPECT_EQ(Where(box), boxStart);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(box.Position(), 3);
    EXPECT_EQ(LookOf(bar), Look::Normal);
    EXPECT_FALSE(arrange.IsDragging());

    solve();
    EXPECT_EQ(Runs("arranged"), 2) << "the second solve runs the group again";
    EXPECT_EQ(Where(box), (Engine::Vec3{440, 1410, 0}));
}

}  // namespace
