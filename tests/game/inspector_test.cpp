// The inspector's view of a running level: which rectangles it outlines and how it marks
// them, and the panel of variables and log lines.
#include "ui/inspector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "elements/clicker.h"
#include "elements/dropper.h"
#include "support/element_test_level.h"

namespace {

using Puzzle::UI::InspectorBox;

// Returns the first box of that name, or null when the object has no outline. The pointer leads
// into view.boxes, so the view must outlive it.
const InspectorBox* Find(const Puzzle::UI::InspectorView& view, const std::string& name) {
    for (const InspectorBox& box : view.boxes)
        if (box.name == name) return &box;
    return nullptr;
}

// Compares whole lines, so the indent must be part of the expected text.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(InspectorTest, OutlinesActiveObjectsAndMarksTapsAndDrops) {
    ElementTest::TestLevel level{{"init", {{"SetData", "door", "open"}}}};
    Engine::SceneObject& shelf = level.Add("shelf", {500, 500}, {400, 200});
    shelf.AddComponent<Puzzle::Elements::Clicker>().clickAction = "shelf";
    shelf.AddComponent<Puzzle::Elements::Dropper>();
    level.Add("lamp", {200, 900}, {100, 100});
    // Without raycastTarget the caption still gets its outline but is not marked as catching taps.
    level.Add("caption", {200, 1200}, {300, 80}).GetComponent<Engine::Image>()->raycastTarget =
        false;
    Engine::SceneObject& parked = level.Add("parked", {800, 800}, {50, 50});
    // Active itself, but under a parent that is switched off, so it must be left out as well.
    level.Add("insideParked", {800, 800}, {20, 20}, &parked);
    parked.SetActive(false);
    level.Add("point", {10, 10}, {0, 0});  // an empty rectangle: nothing to outline
    level.Start();

    const Puzzle::UI::InspectorView view = Puzzle::UI::BuildInspector(level.world, {});
    const InspectorBox* box = Find(view, "shelf");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->acceptsDrops);
    EXPECT_TRUE(box->catchesTaps);
    // corners[0] is the corner with the lowest x and y and corners[2] the one opposite. Centre
    // (500, 500) and size (400, 200) give 500 - 200 = 300 and 500 - 100 = 400, then 700 and 600.
    EXPECT_FLOAT_EQ(box->corners[0].x, 300);
    EXPECT_FLOAT_EQ(box->corners[0].y, 400);
    EXPECT_FLOAT_EQ(box->corners[2].x, 700);
    EXPECT_FLOAT_EQ(box->corners[2].y, 600);
    ASSERT_NE(Find(view, "lamp"), nullptr);
    // The lamp has no Clicker: an object that stops a tap is marked even if nothing happens on it.
    EXPECT_TRUE(Find(view, "lamp")->catchesTaps);
    EXPECT_FALSE(Find(view, "lamp")->acceptsDrops);
    ASSERT_NE(Find(view, "caption"), nullptr);
    EXPECT_FALSE(Find(view, "caption")->catchesTaps);
    EXPECT_EQ(Find(view, "parked"), nullptr);
    EXPECT_EQ(Find(view, "insideParked"), nullptr);
    EXPECT_EQ(Find(view, "point"), nullptr);
    EXPECT_NE(Find(view, "Level"), nullptr) << "the level itself spans the canvas";

    EXPECT_TRUE(Has(view.lines, "  door = open")) << testing::PrintToString(view.lines);
}

TEST(InspectorTest, ThePanelEndsWithTheLastLogLines) {
    ElementTest::TestLevel level;
    level.Start();
    Puzzle::UI::LogTail tail;
    for (int i = 0; i < 20; ++i)
        tail.Add("line " + std::to_string(i));
    const Puzzle::UI::InspectorView view = Puzzle::UI::BuildInspector(level.world, tail);
    // Stops the test here if the panel is too short, since stepping back from end() would
    // otherwise leave the vector.
    ASSERT_GE(view.lines.size(), Puzzle::UI::LogTail::kept);
    const std::vector<std::string> last(view.lines.end() - Puzzle::UI::LogTail::kept,
                                        view.lines.end());
    EXPECT_EQ(last.front(), "  line 12");
    EXPECT_EQ(last.back(), "  line 19");
    EXPECT_TRUE(std::any_of(view.lines.begin(), view.lines.end(),
                            [](const std::string& l) { return l.starts_with("Held: "); }));
}

}  // namespace
