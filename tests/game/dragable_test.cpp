#include "elements/dragable.h"

#include <gtest/gtest.h>

#include "core/element.h"
#include "support/element_test_level.h"

namespace {

using ElementTest::Ran;
using ElementTest::TestLevel;
using Puzzle::Elements::Cell;
using Puzzle::Elements::Dragable;
using Direction = Puzzle::Elements::Dragable::Direction;

// Accepts a drop by snapping the piece onto a fixed slot.
class SnappingPuzzler : public Puzzle::Core::Puzzler {
public:
    bool accept = true;
    int drops = 0;
    bool OnDrop(Cell& cell) override {
        ++drops;
        if (accept) cell.Rect().SetWorldPosition({800, 800, 0});
        return accept;
    }
};

struct DragLevel {
    TestLevel level{{"home", {}}};
    Engine::SceneObject& tray;
    Engine::SceneObject& piece;
    Dragable& dragable;

    // withCell: the piece is a cell of the tray's puzzler.
    DragLevel(Direction direction, bool withCell)
        : tray(level.Add("tray", {540, 960}, {1080, 1920}, nullptr, false)),
          piece(level.Add("piece", {300, 500}, {100, 100}, &tray)),
          dragable(piece.AddComponent<Dragable>()) {
        dragable.direction = direction;
        dragable.duration = 0.5f;
        dragable.endAction = "home";
        if (withCell) {
            tray.AddComponent<SnappingPuzzler>();
            piece.AddComponent<Cell>();
        }
        level.Start();
    }
    Engine::Vec3 Where() const { return piece.Rect().WorldPosition(); }
    SnappingPuzzler& Puzzler() { return *tray.GetComponent<SnappingPuzzler>(); }
};

TEST(DragableTest, FollowsTheFingerAlongItsAxisWithoutJumping) {
    struct Case {
        Direction direction;
        Engine::Vec3 end;
    };
    // The drag begins with the finger 30 px right of and 10 px above the pivot; the grab
    // offset stays, so the piece moves by what the finger moves after that.
    const Case cases[] = {
        {Direction::Horizontal, {500, 500, 0}},
        {Direction::Vertical, {300, 690, 0}},
        {Direction::Both, {500, 690, 0}},
    };
    for (const Case& c : cases) {
        DragLevel d(c.direction, false);
        d.level.driver.Down({310, 510});
        d.level.driver.Move({330, 510});  // past the drag threshold: the drag begins here
        EXPECT_EQ(d.Where(), (Engine::Vec3{300, 500, 0}));
        d.level.driver.Move({450, 640});
        d.level.driver.Move({530, 700});
        d.level.driver.Up({530, 700});
        EXPECT_EQ(d.Where(), c.end) << static_cast<int>(c.direction);
        d.level.driver.StepFrames(60);  // no cell: it stays where it was released
        EXPECT_EQ(d.Where(), c.end);
        EXPECT_EQ(d.level.Count(Ran("home")), 0);
    }
}

TEST(DragableTest, BeginDragBringsThePieceAboveItsSiblings) {
    DragLevel d(Direction::Both, false);
    d.level.Add("other", {900, 1500}, {100, 100}, &d.tray);
    ASSERT_EQ(d.piece.SiblingIndex(), 0);
    d.level.driver.Drag({300, 500}, {400, 600});
    EXPECT_EQ(d.piece.SiblingIndex(), 1);
}

TEST(DragableTest, AcceptedDropStaysWhereThePuzzlePutIt) {
    DragLevel d(Direction::Both, true);
    d.level.driver.Drag({300, 500}, {600, 900});
    EXPECT_EQ(d.Puzzler().drops, 1);
    d.level.driver.StepFrames(60);
    EXPECT_EQ(d.Where(), (Engine::Vec3{800, 800, 0}));
    EXPECT_EQ(d.level.Count(Ran("home")), 0);
}

TEST(DragableTest, RefusedDropGlidesBackAndCannotBeCaughtInFlight) {
    DragLevel d(Direction::Both, true);
    d.Puzzler().accept = false;
    d.level.driver.Drag({300, 500}, {600, 900});
    ASSERT_TRUE(d.dragable.IsMoving());

    // A grab at the piece while it glides does nothing, and no second drop is asked for.
    const Engine::Vec3 inFlight = d.Where();
    d.level.driver.Drag({inFlight.x, inFlight.y}, {100, 100}, 0.1f);
    EXPECT_EQ(d.Puzzler().drops, 1);

    d.level.driver.Advance(0.5f);
    EXPECT_FALSE(d.dragable.IsMoving());
    EXPECT_EQ(d.Where(), (Engine::Vec3{300, 500, 0}));
    EXPECT_EQ(d.level.Count(Ran("home")), 1);
}

TEST(DragableTest, RefusedDropReturnsToTheSetStartPositionOrTheTarget) {
    {
        DragLevel d(Direction::Both, true);
        d.Puzzler().accept = false;
        d.dragable.SetStartPosition({50, 60, 0});
        d.dragable.StartMove();  // what a slot does to send its piece back
        d.level.driver.Advance(0.55f);
        EXPECT_EQ(d.Where(), (Engine::Vec3{50, 60, 0}));
    }
    {
        DragLevel d(Direction::Both, true);
        d.Puzzler().accept = false;
        Engine::SceneObject& home = d.level.Add("home", {700, 200}, {10, 10}, nullptr, false);
        d.dragable.target = &home;
        d.level.driver.Drag({300, 500}, {600, 900});
        d.level.driver.Advance(0.55f);
        EXPECT_EQ(d.Where(), (Engine::Vec3{700, 200, 0}));
    }
}

}  // namespace
