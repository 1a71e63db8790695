/*
 * Checks which dropper takes a drop at a point and what it then does. DropAt walks the scene below
 * a given object depth first and hands the drop to the first active dropper whose rectangle holds
 * the point. That dropper runs the click group of the clicker on the same object, without touching
 * the scene's click facts. The tests build overlapping, turned, hidden and disabled droppers and
 * read the outcome from the log.
 */
#include "elements/dropper.h"

#include <gtest/gtest.h>

#include "elements/clicker.h"
#include "support/element_test_level.h"

namespace {

using ElementTest::Ran;
using ElementTest::TestLevel;

// The group belongs to the clicker, since a dropper has no action of its own. The name goes to the
// dropper alone.
Puzzle::Elements::Dropper& AddDropper(Engine::SceneObject& object, std::string group,
                                      std::string name = "") {
    object.AddComponent<Puzzle::Elements::Clicker>().clickAction = std::move(group);
    auto& dropper = object.AddComponent<Puzzle::Elements::Dropper>();
    dropper.elementName = std::move(name);
    return dropper;
}

TEST(DropperTest, OverlappingDroppersOnlyTheFirstInDepthFirstOrderIsCalled) {
    TestLevel level{{"shelf", {}}, {"box", {}}, {"lid", {}}};
    // shelf holds box; lid is a later sibling of shelf drawn on top of both.
    Engine::SceneObject& shelf = level.Add("shelf", {500, 500}, {400, 400});
    AddDropper(shelf, "shelf");
    AddDropper(level.Add("box", {500, 500}, {100, 100}, &shelf), "box");
    AddDropper(level.Add("lid", {500, 500}, {100, 100}), "lid");
    level.Start();

    // The point lies in all three rectangles. The walk meets shelf, then its child box, then lid,
    // and the first hit ends it, whatever is drawn on top.
    Puzzle::Elements::DropAt(level.scene->Owner(), {500, 500, 0});
    EXPECT_EQ(level.Only({Ran("shelf"), Ran("box"), Ran("lid")}),
              std::vector<std::string>{Ran("shelf")});

    // Outside every dropper: nothing at all, not even a message.
    level.log.Clear();
    Puzzle::Elements::DropAt(level.scene->Owner(), {1000, 1800, 0});
    EXPECT_TRUE(level.log.Lines().empty());
}

TEST(DropperTest, LeftAndBottomEdgesAreInsideRightAndTopAreNot) {
    struct Case {
        Engine::Vec3 point;
        bool hit;
    };
    // The dropper spans x in [400, 600) and y in [200, 300).
    const Case cases[] = {
        {{400, 250, 0}, true},  {{599.9f, 250, 0}, true}, {{600, 250, 0}, false},
        {{500, 200, 0}, true},  {{500, 300, 0}, false},   {{399.9f, 250, 0}, false},
        {{500, 250, 77}, true},  // z is ignored
    };
    for (const Case& c : cases) {
        // A new level for each case, so a count of 1 cannot be left over from an earlier point.
        TestLevel level{{"hit", {}}};
        AddDropper(level.Add("target", {500, 250}, {200, 100}), "hit");
        level.Start();
        Puzzle::Elements::DropAt(level.scene->Owner(), c.point);
        EXPECT_EQ(level.Count(Ran("hit")), c.hit ? 1 : 0) << c.point.x << ", " << c.point.y;
    }
}

TEST(DropperTest, DropperTurnedHalfRoundSpansNothing) {
    // Its first corner lies up and right of its third: width and height are negative.
    TestLevel level{{"turned", {}}};
    Engine::SceneObject& target = level.Add("target", {500, 250}, {200, 100});
    // Turned about its centre, the rectangle has its first corner at {600, 300} and its third at
    // {400, 200}. No x is at least 600 and below 400, so even the centre misses.
    target.Rect().SetLocalRotation(180);
    AddDropper(target, "turned");
    level.Start();
    Puzzle::Elements::DropAt(level.scene->Owner(), {500, 250, 0});
    EXPECT_EQ(level.Count(Ran("turned")), 0);
}

TEST(DropperTest, HiddenDropperIsSkippedDisabledOneStillTakesTheDrop) {
    TestLevel level{{"hidden", {}}, {"disabled", {}}};
    Engine::SceneObject& hidden = level.Add("hidden", {500, 500}, {200, 200});
    AddDropper(hidden, "hidden");
    Engine::SceneObject& below = level.Add("below", {500, 500}, {200, 200});
    auto& button = below.AddComponent<Engine::Button>();
    AddDropper(below, "disabled", "below");
    level.Start();
    // Hidden comes first in the walk and would take the drop if inactive objects were not skipped.
    hidden.SetActive(false);

    // Switches off the button along with the dropper. That silences taps, but a drop asks only
    // whether the object is active.
    level.scene->SetElementEnable("below", false);
    EXPECT_FALSE(button.IsEnabled());
    Puzzle::Elements::DropAt(level.scene->Owner(), {500, 500, 0});

    EXPECT_EQ(level.Count(Ran("hidden")), 0);
    EXPECT_EQ(level.Count(Ran("disabled")), 1);
}

TEST(DropperTest, DropRunsTheClickGroupEvenWhenItIsEmptyAndLeavesClickFactsAlone) {
    TestLevel level{};
    AddDropper(level.Add("target", {500, 500}, {200, 200}), "");
    level.Start();
    level.scene->SetLastClickPosition({500, 500, 0});

    Puzzle::Elements::DropAt(level.scene->Owner(), {500, 500, 0});

    // The group is looked up even under an empty name, hence the line. A tap on a clicker with an
    // empty click action runs no group.
    EXPECT_EQ(level.Count("Action [] not found."), 1);
    // A tap would have set this; a drop is not a click.
    EXPECT_EQ(level.scene->ClickedObject(), nullptr);
    EXPECT_EQ(level.scene->LastClickPosition(), (Engine::Vec3{500, 500, 0}));
}

TEST(DropperTest, DropperWithoutClickerDoesNothing) {
    TestLevel level{};
    level.Add("target", {500, 500}, {200, 200}).AddComponent<Puzzle::Elements::Dropper>();
    level.Start();
    // Start-up lines are cleared, so the silence below belongs to the drop.
    level.log.Clear();

    Puzzle::Elements::DropAt(level.scene->Owner(), {500, 500, 0});
    EXPECT_TRUE(level.log.Lines().empty());
}

}  // namespace
