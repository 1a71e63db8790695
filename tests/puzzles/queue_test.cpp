// The queue played through the engine: the fixture level under queue/, and rows built
// inline for the vertical layout, ties and a row without a start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/dragable.h"
#include "player/player.h"
#include "puzzles/queue.h"
#include "support/fixture_level.h"

namespace {

using Puzzle::Puzzles::Queue;

class QueueTest : public PuzzleTest::FixtureLevel {
protected:
    // The cells' names in the queue's current order.
    std::string Order(const Queue& queue) {
        std::string out;
        for (const auto* cell : queue.Cells())
            out += (out.empty() ? "" : " ") + cell->Owner().Name();
        return out;
    }
    float X(const std::string& name) { return Object(name).Rect().WorldPosition().x; }
    float Y(const std::string& name) { return Object(name).Rect().WorldPosition().y; }
};

TEST_F(QueueTest, FixtureSortsOnEveryReleaseAndCompletesInValueOrder) {
    Open("queue");
    const Queue& queue = *Object("Row").GetComponent<Queue>();
    EXPECT_EQ(Order(queue), "Two Zero One");

    driver.Drag(At("Zero"), {100, 1000});  // the narrow value-0 cell to the far left
    EXPECT_EQ(Order(queue), "Zero Two One");
    EXPECT_EQ(Count(Ran("queueDropped")), 1);
    EXPECT_EQ(Count(Ran("queueDone")), 0);
    // Laid out touching but for the spacing, from the start marker at x 200.
    EXPECT_FLOAT_EQ(X("Zero"), 225);
    EXPECT_FLOAT_EQ(X("Two"), 310);
    EXPECT_FLOAT_EQ(X("One"), 420);
    EXPECT_FLOAT_EQ(Y("Zero"), 1000);

    driver.Drag(At("One"), {250, 1000});  // between the others
    EXPECT_EQ(Order(queue), "Zero One Two");
    EXPECT_FLOAT_EQ(X("One"), 310);
    EXPECT_FLOAT_EQ(X("Two"), 420);
    EXPECT_EQ(Count(Ran("queueDropped")), 2);
    EXPECT_EQ(Count(Ran("queueDone")), 1);
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("queue"));

    // The complete group switched the queue off, draggable elements included.
    EXPECT_FALSE(Object("Two").GetComponent<Puzzle::Elements::Dragable>()->IsEnabled());
    driver.Drag(At("Two"), {100, 1000});
    EXPECT_FLOAT_EQ(X("Two"), 420);
    EXPECT_EQ(Count(Ran("queueDropped")), 2);
}

// Three cells at x 300 stacked from y 400; the row starts at y 100.
std::string Column(const std::string& direction, const std::string& start,
                   const std::vector<int>& ys) {
    std::string cells;
    const char* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < ys.size(); ++i) {
        if (i) cells += ",";
        cells +=
            R"({"name": ")" + std::string(names[i]) +
            R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, )" +
            std::to_string(ys[i]) +
            R"(], "size": [100, 100]}, "components": [{"type": "Engine.Image"},
                 {"type": "Puzzle.Elements.Cell", "value": )" +
            std::to_string(i) + R"(}, {"type": "Puzzle.Elements.Dragable", "direction": "Both"}]})";
    }
    return R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Inline/script"}],
      "children": [
        {"name": "Start", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 100]}},
        {"name": "Row", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Puzzle.Puzzles.Queue", "puzzlerName": "q", "direction": ")" +
           direction + R"(", "spacing": 20, "startObject": )" + start +
           R"(, "dropAction": "dropped", "completeAction": "done"}],
         "children": [)" +
           cells + "]}]}";
}

const std::string kScript = R"({"type": "scene_data", "execs": [
  {"name": "init", "execs": [{"cmds": [{"name": "SetData", "args": ["ready", "yes"]}]}]},
  {"name": "dropped", "execs": [{"cmds": [{"name": "SetData", "args": ["dropped", "yes"]}]}]},
  {"name": "done", "execs": [{"cmds": [{"name": "SetData", "args": ["done", "yes"]}]}]}]})";

TEST_F(QueueTest, AVerticalRowSortsBottomFirstAndGrowsUpward) {
    // A (value 0) on top, C (value 2) at the bottom: upside down.
    OpenText(Column("Vertical", "\"Start\"", {800, 600, 400}), kScript, "Inline/script");
    const Queue& queue = *Object("Row").GetComponent<Queue>();
    driver.Drag(At("C"), {300, 1000});  // the bottom cell to the top
    EXPECT_EQ(Order(queue), "B A C");
    EXPECT_FLOAT_EQ(Y("B"), 150);
    EXPECT_FLOAT_EQ(Y("A"), 270);
    EXPECT_FLOAT_EQ(Y("C"), 390);
    EXPECT_FLOAT_EQ(X("C"), 300);
    EXPECT_EQ(Var("done"), "");
    driver.Drag(At("A"), {300, 50});
    EXPECT_EQ(Order(queue), "A B C");
    EXPECT_EQ(Var("done"), "yes");
}

// A level putting back a row solved on an earlier visit: "Arrange" from init lays the cells
// out in value order at once, bottom first, and runs neither the drop nor the complete group.
TEST_F(QueueTest, ArrangeFromInitLaysTheRowOutInValueOrderAndRunsNoGroup) {
    const std::string script = R"({"type": "scene_data", "execs": [
      {"name": "init", "execs": [{"cmds": [{"name": "CallPuzzler", "args": ["q", "Arrange"]}]}]},
      {"name": "dropped", "execs": [{"cmds": [{"name": "SetData", "args": ["dropped", "yes"]}]}]},
      {"name": "done", "execs": [{"cmds": [{"name": "SetData", "args": ["done", "yes"]}]}]}]})";
    OpenText(Column("Vertical", "\"Start\"", {400, 800, 600}), script, "Inline/script");
    const Queue& queue = *Object("Row").GetComponent<Queue>();
    EXPECT_EQ(Order(queue), "A B C");
    EXPECT_FLOAT_EQ(Y("A"), 150);
    EXPECT_FLOAT_EQ(Y("B"), 270);
    EXPECT_FLOAT_EQ(Y("C"), 390);
    EXPECT_EQ(Var("dropped"), "");
    EXPECT_EQ(Var("done"), "");
}

TEST_F(QueueTest, TiedCellsKeepTheirOrderAndLeftSortIsAStrictOrder) {
    OpenText(Column("Horizontal", "\"Start\"", {800, 600, 400}), kScript, "Inline/script");
    const Queue& queue = *Object("Row").GetComponent<Queue>();
    const auto* a = queue.Cells()[0];
    const auto* b = queue.Cells()[1];
    EXPECT_EQ(Queue::LeftSort::Compare(a, b), 0);  // same x: neither comes first
    EXPECT_EQ(Queue::LeftSort::Compare(b, a), 0);
    EXPECT_EQ(Queue::LeftSort::Compare(a, a), 0);
    EXPECT_EQ(Queue::LeftSort::Compare(nullptr, a), -1);
    EXPECT_EQ(Queue::LeftSort::Compare(a, nullptr), 1);
    EXPECT_FALSE(Queue::LeftSort()(a, b));
    EXPECT_FALSE(Queue::LeftSort()(b, a));

    // Moved only upward, the dragged cell still ties with the others: the row keeps its
    // order and is laid out from the start in it, solved.
    driver.Drag(At("B"), {300, 900});
    EXPECT_EQ(Order(queue), "A B C");
    EXPECT_FLOAT_EQ(X("A"), 350);
    EXPECT_FLOAT_EQ(X("B"), 470);
    EXPECT_FLOAT_EQ(X("C"), 590);
    EXPECT_EQ(Var("done"), "yes");

    EXPECT_GT(Y("B"), Y("A"));
    EXPECT_EQ(Queue::TopSort::Compare(queue.Cells()[0], queue.Cells()[1]), 1);  // A is lower
    EXPECT_EQ(Queue::TopSort::Compare(queue.Cells()[1], queue.Cells()[0]), -1);
}

TEST_F(QueueTest, WithoutAStartTheReleasedCellGoesBackAndNothingRuns) {
    OpenText(Column("Horizontal", "null", {800, 600, 400}), kScript, "Inline/script");
    const Engine::Vec2 home = At("B");
    driver.Drag(home, {700, 600});
    driver.Drag(At("B"), {700, 650});  // still gliding back: ignored
    driver.Advance(1);
    EXPECT_EQ(At("B"), home);
    EXPECT_EQ(Var("dropped"), "");
    EXPECT_EQ(Count("Queue \"q\": no startObject to lay the row out from; released cells go "
                    "back."),
              1);
}

}  // namespace
