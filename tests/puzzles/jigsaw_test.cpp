// The jigsaw played headless from a template: pieces found by taps, dragged home, kept
// across restarts of the level, and the script's mistakes and damaged saves survived.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/game.h"
#include "elements/dragable.h"
#include "engine/widgets.h"
#include "puzzles/jigsaw.h"
#include "support/template_level.h"

namespace ScriptTest {
namespace {

using Puzzle::Puzzles::Jigsaw;
using Puzzle::Puzzles::Piece;
using Puzzle::Puzzles::Pieces;

// Four pieces of 100 x 100 around the canvas centre (540, 960); piece 0 is in place from the
// start, piece 3 has no draggable. Find1 and Find2 are on the floor; Find3 is right where
// piece 3 belongs.
const char* kLevel = R"({
  "name": "Level_9",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Jigsaw"}],
  "children": [
    {"name": "Find1", "rect": {"anchoredPosition": [-300, -700]},
     "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Clicker", "clickAction": "find1"}]},
    {"name": "Find2", "rect": {"anchoredPosition": [0, -700]},
     "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Clicker", "clickAction": "find2"}]},
    {"name": "Find3", "rect": {"anchoredPosition": [50, -50], "sizeDelta": [60, 60]},
     "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Clicker", "clickAction": "find3"}]},
    {"name": "Picture", "rect": {"sizeDelta": [200, 200]},
     "components": [{"type": "Puzzle.Puzzles.Jigsaw", "puzzlerName": "jig", "existingPieces": [0],
                     "snapDistance": 20, "completeAction": "done"}],
     "children": [
       {"name": "P0", "rect": {"anchoredPosition": [-50, 50]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Both"}]},
       {"name": "P1", "rect": {"anchoredPosition": [50, 50]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Both"}]},
       {"name": "P2", "rect": {"anchoredPosition": [-50, -50]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Both"}]},
       {"name": "P3", "rect": {"anchoredPosition": [50, -50]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}
     ]}
  ]
})";

// World places by piece index: the canvas centre plus the piece's anchored position, so P1 at (50,
// 50) gives (590, 1010). They have to be changed together with the template.
const Engine::Vec3 kHome[] = {{490, 1010, 0}, {590, 1010, 0}, {490, 910, 0}, {590, 910, 0}};

// Ties the template's action names to the puzzle: tapping Find1 runs "find1", which asks "jig" to
// add piece 1. "done" is the jigsaw's completeAction, so the tests count its runs to learn when,
// and how often, the picture was completed.
SceneData Script() {
    SceneData data;
    data.execs = {Group("find1", {Cmd("CallPuzzler", {"jig", "AddPiece", "1"})}),
                  Group("find2", {Cmd("CallPuzzler", {"jig", "AddPiece", "2"})}),
                  Group("find3", {Cmd("CallPuzzler", {"jig", "AddPiece", "3"})}),
                  Group("done", {Cmd("Complete", {"picture"})})};
    return data;
}

class JigsawTest : public TemplateLevel {
protected:
    // Hides the harness's Open with one that knows this level and script. The ASSERT needs a void
    // function and leaves only this helper, not the test that called it.
    void Open() {
        ASSERT_NE(TemplateLevel::Open(kLevel, Script(), "Test/Jigsaw", "Level_9.json"), nullptr);
        jigsaw = &Get<Jigsaw>("Picture");
    }
    // Leaves the level, restarts the game (memory gone, files kept) and opens it again.
    void Reopen() {
        Close();
        Restart();
        Open();
    }
    // Looks the piece up again at each call, so nothing refers to objects of a level that Reopen
    // has closed. The index must be 0 to 3, since a missing child would be a null dereference.
    Engine::SceneObject& Obj(int i) { return *root->FindChild("Picture/P" + std::to_string(i)); }
    Engine::Vec3 At(int i) { return Obj(i).Rect().WorldPosition(); }
    // Drags the piece so that its centre is released at `to`.
    void DragTo(int i, Engine::Vec2 to) {
        // The pointer goes down at the centre, moves 30 aside to begin the drag, and stays 30
        // ahead of the centre to the end. To bring a piece from (240, 260) to (602, 1015), it
        // passes (270, 260) and is released at (632, 1015).
        const Engine::Vec2 from = Engine::HeadlessDriver::CenterOf(Obj(i));
        const Engine::Vec2 grab{30, 0};  // past the drag threshold; the grab offset stays
        driver.Down(from);
        driver.Move(from + grab);
        driver.Move(to + grab);
        driver.Up(to + grab);
    }
    // Locked means that the piece can neither be dragged nor tapped. Piece 3 has no Dragable,
    // which counts as not draggable, so for it the image alone decides.
    bool Locked(int i) {
        auto* dragable = Obj(i).GetComponent<Puzzle::Elements::Dragable>();
        return (!dragable || !dragable->IsEnabled()) &&
               !Obj(i).GetComponent<Engine::Image>()->raycastTarget;
    }
    // Reads the stored save, not the puzzle on the screen. No save at all gives an empty list, the
    // same as a save without pieces.
    std::vector<Piece> Saved() {
        const auto saved = Puzzle::Player::LoadObject("jig");
        return saved ? saved->pieces : std::vector<Piece>{};
    }

    Jigsaw* jigsaw = nullptr;
};

// x and y are where the piece was added, which is not always where it lies: a piece that has
// snapped home keeps them and only turns ok.
Piece Made(int id, bool ok, float x, float y) {
    Piece p;
    p.id = id;
    p.ok = ok;
    p.x = x;
    p.y = y;
    return p;
}

TEST_F(JigsawTest, FoundPiecesSnapHomeAndThePictureSurvivesRestarts) {
    Open();
    EXPECT_TRUE(Obj(0).ActiveSelf());
    EXPECT_TRUE(Locked(0));
    for (int i : {1, 2, 3})
        EXPECT_FALSE(Obj(i).ActiveSelf()) << i;

    driver.Tap(Engine::HeadlessDriver::CenterOf(*root->FindChild("Find1")));
    ASSERT_TRUE(Obj(1).ActiveSelf());
    // Find1 is anchored at (-300, -700) from the centre (540, 960), hence (240, 260).
    EXPECT_EQ(At(1), (Engine::Vec3{240, 260, 0}));  // where the player tapped
    EXPECT_EQ(Saved(), (std::vector<Piece>{Made(1, false, 240, 260)}));

    // The offset from (590, 1010) is (12, 5), whose length is 13, below the snapDistance of 20.
    DragTo(1, {602, 1015});  // 13 from home: snaps and locks
    EXPECT_EQ(At(1), kHome[1]);
    EXPECT_TRUE(Locked(1));
    EXPECT_EQ(Saved(), (std::vector<Piece>{Made(1, true, 240, 260)}));

    driver.Tap(Engine::HeadlessDriver::CenterOf(*root->FindChild("Find2")));
    // Home is (490, 910), so the piece is 210 off on both axes, about 297 away.
    DragTo(2, {700, 700});  // far from home: stays, and is not saved there
    EXPECT_EQ(At(2), (Engine::Vec3{700, 700, 0}));
    EXPECT_FALSE(Locked(2));
    EXPECT_EQ(Count(Ran("done")), 0);

    Reopen();
    driver.Advance(0.6f);  // the check after the start finds the picture unfinished
    EXPECT_EQ(At(1), kHome[1]);
    EXPECT_TRUE(Locked(1));
    EXPECT_EQ(At(2), (Engine::Vec3{540, 260, 0})) << "back where it was added";
    EXPECT_FALSE(Locked(2));
    EXPECT_FALSE(Obj(3).ActiveSelf());

    // Found right at home, the piece snaps at once; the last snap completes the picture.
    driver.Tap(Engine::HeadlessDriver::CenterOf(*root->FindChild("Find3")));
    // Find3 lies at (590, 910), exactly at the home of piece 3, so the distance is 0 and no drag
    // is needed. Piece 2 is still loose, which is why "done" has not run yet.
    EXPECT_EQ(At(3), kHome[3]);
    EXPECT_TRUE(Locked(3));
    EXPECT_EQ(Count(Ran("done")), 0);
    // This is (5, 5) from home, about 7, so the last loose piece snaps and completes the picture.
    DragTo(2, {485, 905});
    EXPECT_EQ(Count(Ran("done")), 1);
    driver.Advance(1);
    EXPECT_EQ(Count(Ran("done")), 1);

    // A finished picture runs its group again half a second after every start.
    Reopen();
    // Drops the "done" from before the restart, so that the counts below belong to this start
    // alone.
    log.Clear();
    driver.Advance(0.4f);
    EXPECT_EQ(Count(Ran("done")), 0);
    driver.Advance(0.2f);
    EXPECT_EQ(Count(Ran("done")), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(At(i), kHome[i]) << i;
        EXPECT_TRUE(Locked(i)) << i;
    }
}

TEST_F(JigsawTest, SnapsOnlyCloserThanSnapDistanceInThePlane) {
    struct Case {
        Engine::Vec3 offset;
        bool snaps;
    };
    // The limit itself does not snap: 20 is out and 19.9 is in. (12, 16) is exactly 20 long
    // although each axis is below 20, so a check made axis by axis would fail here. The last row
    // is 500 off in depth only, which does not count.
    const Case cases[] = {
        {{20, 0, 0}, false}, {{19.9f, 0, 0}, true}, {{12, 16, 0}, false}, {{0, 0, 500}, true}};
    for (const Case& c : cases) {
        Open();
        // Sets the click directly instead of tapping, which allows exact fractions and a depth.
        // AddPiece puts the piece at this place.
        scene->SetLastClickPosition(kHome[3] + c.offset);
        scene->CallPuzzler("jig", {"AddPiece", "3"});
        // Compares all three coordinates, so the last row also requires the depth to be back at 0.
        EXPECT_EQ(At(3) == kHome[3], c.snaps)
            << c.offset.x << "," << c.offset.y << "," << c.offset.z;
        EXPECT_EQ(Locked(3), c.snaps);
        Close();
        // Clears the saved piece 3. Otherwise the next level would open with it already in the
        // puzzle, and AddPiece would be skipped.
        Puzzle::Player::Reset();
    }
}

TEST_F(JigsawTest, BadAddPieceCallsAreOneLineEachAndChangeNothing) {
    Open();
    scene->SetLastClickPosition({100, 100, 0});
    // In order: no number, not a number, past the last piece, below the first, the piece that is
    // in place from the start, a good call, and the same call again.
    const std::vector<Strings> calls = {{"AddPiece"},       {"AddPiece", "x"}, {"AddPiece", "4"},
                                        {"AddPiece", "-1"}, {"AddPiece", "0"}, {"AddPiece", "1"},
                                        {"AddPiece", "1"}};
    for (const Strings& args : calls) {
        log.Clear();
        scene->CallPuzzler("jig", args);
        // Compares addresses, not contents: the last two entries hold the same text, and only the
        // first of them is good.
        const bool good = &args == &calls[5];
        EXPECT_EQ(log.Lines().size(), good ? 0u : 1u) << ::testing::PrintToString(args);
    }
    EXPECT_EQ(Saved(), (std::vector<Piece>{Made(1, false, 100, 100)}));
    // The log was last cleared before the repeated call, so this is that call's line.
    EXPECT_EQ(log.Lines(), (Strings{"Jigsaw \"jig\" AddPiece 1: the piece is already in the "
                                    "puzzle; the call is skipped."}));

    // The count is intact: the rest of the picture still completes it.
    for (int i : {2, 3}) {
        scene->SetLastClickPosition(kHome[i]);
        scene->CallPuzzler("jig", {"AddPiece", std::to_string(i)});
    }
    // The last loose piece. Had one of the bad calls been counted as a piece, "done" would have
    // come at the wrong time or not at all.
    DragTo(1, {590, 1010});
    EXPECT_EQ(Count(Ran("done")), 1);
}

TEST_F(JigsawTest, SavedPiecesThatDoNotFitTheLayoutAreSkipped) {
    // Piece 7 does not exist, piece 0 is fixed, and the second entry for piece 1 comes after one
    // that was accepted. What remains is piece 1 locked and piece 2 loose at (100, 100).
    Pieces saved;
    saved.pieces = {Made(7, true, 0, 0), Made(0, false, 5, 5), Made(1, true, 9, 9),
                    Made(1, false, 300, 300), Made(2, false, 100, 100)};
    Puzzle::Player::SaveObject("jig", saved);
    Restart();
    Open();
    EXPECT_EQ(Count("Jigsaw \"jig\": saved piece 7 does not fit the puzzle (no such cell, fixed "
                    "or already placed); it is skipped."),
              1);
    EXPECT_EQ(Count("Jigsaw \"jig\": saved piece 0 does not fit the puzzle (no such cell, fixed "
                    "or already placed); it is skipped."),
              1);
    EXPECT_EQ(Count("Jigsaw \"jig\": saved piece 1 does not fit the puzzle (no such cell, fixed "
                    "or already placed); it is skipped."),
              1);
    EXPECT_EQ(At(0), kHome[0]);
    EXPECT_TRUE(Locked(1));
    // Its saved place was (9, 9), but a piece saved as ok goes to its home.
    EXPECT_EQ(At(1), kHome[1]);
    EXPECT_EQ(At(2), (Engine::Vec3{100, 100, 0}));

    scene->SetLastClickPosition(kHome[3]);
    scene->CallPuzzler("jig", {"AddPiece", "3"});
    DragTo(2, {490, 910});
    EXPECT_EQ(Count(Ran("done")), 1);
    // Pieces 1, 2 and 3. Piece 0 belongs to the layout and is not saved.
    EXPECT_EQ(Saved().size(), 3u);  // the stray entries are gone from the save as well
}

TEST_F(JigsawTest, SavedPlacesThatAreNoUsableNumbersLeaveTheLoosePieceAtHome) {
    const float inf = std::numeric_limits<float>::infinity();
    Pieces saved;
    // An infinity in x, a NaN in y, and a finite but huge x beside an infinite y: one unusable
    // coordinate is enough to reject the place.
    saved.pieces = {Made(1, false, inf, 100), Made(2, false, 100, std::nanf("")),
                    Made(3, false, 3e9f, -inf)};
    Puzzle::Player::SaveObject("jig", saved);
    Restart();
    Open();
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(At(i), kHome[i]) << i;
        EXPECT_TRUE(Obj(i).ActiveSelf()) << i;
        // Lying at home does not lock a piece that was saved as loose; it still has to be dropped
        // there.
        EXPECT_FALSE(Locked(i)) << i;
    }
    EXPECT_EQ(Count("Jigsaw \"jig\": saved piece 1 lies at (inf, 100), which is no place on "
                    "the screen; it is shown at its home, loose."),
              1);
    // Counted by the fixed part of the message, since the text printed for a NaN can differ
    // between C libraries.
    int lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("which is no place on the screen") != std::string::npos;
    EXPECT_EQ(lines, 3);

    // Still found: nudged, each snaps home, and the save holds numbers again.
    for (int i : {1, 2})
        DragTo(i, Engine::HeadlessDriver::CenterOf(Obj(i)) + Engine::Vec2{4, 0});
    for (const Piece& piece : Saved()) {
        EXPECT_TRUE(std::isfinite(piece.x) && std::isfinite(piece.y)) << piece.id;
        EXPECT_EQ(piece.ok, piece.id != 3) << piece.id;
    }
}

}  // namespace
}  // namespace ScriptTest
