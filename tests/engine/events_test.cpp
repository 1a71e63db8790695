// Hit testing and the pointer sequences: down, up, click, drags, presses released outside,
// bubbling to ancestors, disabled handlers and inactive objects, scroll-view clipping.
#include <gtest/gtest.h>

#include "engine/headless.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "probe.h"

namespace EngineTest {
namespace {

using Engine::HeadlessDriver;
using Engine::PointerEventData;
using Engine::SceneObject;
using Engine::Vec2;
using Engine::World;

// Records every pointer event it gets, with the position it carried.
class Catcher : public Engine::Component,
                public Engine::IPointerDownHandler,
                public Engine::IPointerUpHandler,
                public Engine::IPointerClickHandler,
                public Engine::IBeginDragHandler,
                public Engine::IDragHandler,
                public Engine::IEndDragHandler {
public:
    std::string label;
    Journal* journal = nullptr;
    const Engine::Camera* camera = reinterpret_cast<const Engine::Camera*>(1);
    Vec2 lastPosition;

    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }

private:
    void Note(const char* what, const PointerEventData& e) {
        camera = e.pressEventCamera;
        lastPosition = e.position;
        // Consecutive drags fold into one entry to keep the journals readable.
        const std::string entry = label + "." + what;
        if (journal &&
            !(entry == label + ".drag" && !journal->empty() && journal->back() == entry)) {
            journal->push_back(entry);
        }
    }
};

// Only a click handler.
class ClickOnly : public Engine::Component, public Engine::IPointerClickHandler {
public:
    Journal* journal = nullptr;
    void OnPointerClick(PointerEventData&) override { journal->push_back("clickOnly.click"); }
};

class EventsTest : public ::testing::Test {
protected:
    EventsTest() : driver(world) {}

    // A 200x200 square centred at (x, y) on the canvas, with a hit-taking graphic.
    SceneObject& Square(SceneObject& parent, const std::string& name, Vec2 center) {
        SceneObject& object = parent.AddChild(name);
        object.Rect().SetAnchorMin({0, 0});
        object.Rect().SetAnchorMax({0, 0});
        object.Rect().SetSizeDelta({200, 200});
        object.Rect().SetWorldPosition({center.x, center.y, 0});
        object.AddComponent<Engine::Graphic>();
        return object;
    }
    Catcher& Catch(SceneObject& object, const std::string& label) {
        Catcher& catcher = object.AddComponent<Catcher>();
        catcher.label = label;
        catcher.journal = &journal;
        return catcher;
    }

    Journal journal;
    World world;
    HeadlessDriver driver;
};

TEST_F(EventsTest, TapGivesDownUpClick) {
    SceneObject& a = Square(world.Root(), "a", {300, 300});
    Catcher& c = Catch(a, "a");
    driver.Tap({310, 290});
    EXPECT_EQ(journal, (Journal{"a.down", "a.up", "a.click"}));
    EXPECT_EQ(c.camera, nullptr);  // the screen-space canvas
    EXPECT_EQ(c.lastPosition, (Vec2{310, 290}));
    EXPECT_EQ(world.Events().HitTest({300, 300}), &a);
    EXPECT_EQ(world.Events().HitTest({500, 300}), nullptr);
}

TEST_F(EventsTest, TopmostWinsLaterSiblingsAndChildrenDrawOnTop) {
    SceneObject& back = Square(world.Root(), "back", {300, 300});
    SceneObject& child = Square(back, "child", {350, 300});
    SceneObject& front = Square(world.Root(), "front", {250, 300});
    EXPECT_EQ(world.Events().HitTest({390, 300}), &child);
    EXPECT_EQ(world.Events().HitTest({300, 300}), &front);
    EXPECT_EQ(world.Events().HitTest({300, 390}), &front);
    front.GetComponent<Engine::Graphic>()->raycastTarget = false;
    EXPECT_EQ(world.Events().HitTest({300, 300}), &child);
    child.SetActive(false);
    EXPECT_EQ(world.Events().HitTest({300, 300}), &back);
    back.GetComponent<Engine::Graphic>()->SetEnabled(false);
    EXPECT_EQ(world.Events().HitTest({300, 300}), nullptr);
}

TEST_F(EventsTest, HitTestFollowsRotationAndScale) {
    SceneObject& bar = Square(world.Root(), "bar", {500, 500});
    bar.Rect().SetSizeDelta({400, 20});
    EXPECT_EQ(world.Events().HitTest({650, 500}), &bar);
    EXPECT_EQ(world.Events().HitTest({500, 650}), nullptr);
    bar.Rect().SetLocalRotation(90);  // counter-clockwise: now upright
    EXPECT_EQ(world.Events().HitTest({650, 500}), nullptr);
    EXPECT_EQ(world.Events().HitTest({500, 650}), &bar);
    bar.Rect().SetLocalScale({0.5f, 1, 1});
    EXPECT_EQ(world.Events().HitTest({500, 650}), nullptr);
    EXPECT_EQ(world.Events().HitTest({500, 590}), &bar);
}

TEST_F(EventsTest, PressReleasedOutsideGetsUpButNoClick) {
    SceneObject& a = Square(world.Root(), "a", {300, 300});
    SceneObject& b = Square(world.Root(), "b", {700, 300});
    Catch(a, "a");
    Catch(b, "b");
    driver.Down({300, 300});
    driver.Up({700, 300});  // released over b: the press belongs to a
    EXPECT_EQ(journal, (Journal{"a.down", "a.up"}));

    // Without a drag handler no drag begins: wandering off and back still clicks.
    journal.clear();
    SceneObject& c = Square(world.Root(), "c", {300, 800});
    c.AddComponent<ClickOnly>().journal = &journal;
    driver.Down({300, 800});
    driver.Move({700, 800});
    driver.Up({700, 800});
    EXPECT_TRUE(journal.empty());
    driver.Down({300, 800});
    driver.Move({700, 800});
    driver.Up({300, 800});
    EXPECT_EQ(journal, (Journal{"clickOnly.click"}));
}

TEST_F(EventsTest, DragPastTheThresholdCancelsTheClick) {
    SceneObject& a = Square(world.Root(), "a", {300, 300});
    Catch(a, "a");
    driver.Down({300, 300});
    driver.Move({305, 305});  // within the threshold
    driver.Up({305, 305});
    EXPECT_EQ(journal, (Journal{"a.down", "a.up", "a.click"}));

    journal.clear();
    driver.Drag({300, 300}, {330, 300});
    EXPECT_EQ(journal, (Journal{"a.down", "a.begin", "a.drag", "a.up", "a.end"}));
}

// Takes drags only, as a scroll view does.
class Dragger : public Engine::Component,
                public Engine::IBeginDragHandler,
                public Engine::IDragHandler,
                public Engine::IEndDragHandler {
public:
    Journal* journal = nullptr;
    Vec2 moved;
    void OnBeginDrag(PointerEventData&) override { journal->push_back("dragger.begin"); }
    void OnDrag(PointerEventData& e) override { moved = moved + e.delta; }
    void OnEndDrag(PointerEventData&) override { journal->push_back("dragger.end"); }
};

TEST_F(EventsTest, EventsBubbleToTheFirstHandlerOfTheirKind) {
    SceneObject& list = Square(world.Root(), "list", {500, 500});
    Dragger& dragger = list.AddComponent<Dragger>();
    dragger.journal = &journal;
    SceneObject& item = Square(list, "item", {500, 500});
    SceneObject& label = Square(item, "label", {500, 500});  // hit, but handles nothing
    Catcher& handler = Catch(item, "item");
    (void)label;

    driver.Tap({500, 500});
    EXPECT_EQ(journal, (Journal{"item.down", "item.up", "item.click"}));

    // A press on something that only clicks, inside a list that drags: the drag goes to
    // the list, and the click is cancelled. (The item's own handlers would come first.)
    journal.clear();
    handler.SetEnabled(false);
    SceneObject& pressOnly = Square(item, "pressOnly", {500, 500});
    pressOnly.AddComponent<ClickOnly>().journal = &journal;
    driver.Drag({500, 500}, {500, 560}, 0.1f);
    EXPECT_EQ(journal, (Journal{"dragger.begin", "dragger.end"}));
    // Moves within the threshold are the press's, not the drag's.
    EXPECT_EQ(dragger.moved, (Vec2{0, 50}));

    // With the drag handler disabled no drag begins, and the press clicks again.
    journal.clear();
    dragger.SetEnabled(false);
    driver.Drag({500, 500}, {500, 560}, 0.1f);
    EXPECT_EQ(journal, (Journal{"clickOnly.click"}));
}

TEST_F(EventsTest, InactiveAndDestroyedObjectsGetNothing) {
    SceneObject& a = Square(world.Root(), "a", {300, 300});
    Catch(a, "a");
    a.SetActive(false);
    driver.Tap({300, 300});
    EXPECT_TRUE(journal.empty());

    a.SetActive(true);
    driver.Down({300, 300});
    a.Destroy();  // gone at the end of the frame; the release finds nothing
    driver.StepFrames(1);
    driver.Up({300, 300});
    EXPECT_EQ(journal, (Journal{"a.down"}));
}

// Replaces its own object on click, as a button that switches scenes does.
class SelfReplacer : public Engine::Component, public Engine::IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override {
        Owner().Destroy();
        SceneObject& next = Owner().Parent()->AddChild("next");
        next.SetAsFirstSibling();
    }
};

TEST_F(EventsTest, HandlersMayChangeTheTreeDuringDispatch) {
    SceneObject& a = Square(world.Root(), "a", {300, 300});
    a.AddComponent<SelfReplacer>();
    Square(world.Root(), "b", {700, 300});
    driver.Tap({300, 300});
    ASSERT_EQ(world.Root().ChildCount(), 2u);
    EXPECT_EQ(world.Root().Child(0).Name(), "next");
    EXPECT_EQ(world.Root().Child(1).Name(), "b");
}

TEST_F(EventsTest, EventsCarryThePressCamera) {
    Engine::Camera camera;
    camera.screenToWorld = Engine::Affine::Translation({100, 0});
    world.Events().SetCamera(&camera);
    SceneObject& a = Square(world.Root(), "a", {300, 300});
    Catcher& c = Catch(a, "a");
    driver.Tap({200, 300});  // seen through the camera: (300, 300)
    EXPECT_EQ(journal, (Journal{"a.down", "a.up", "a.click"}));
    EXPECT_EQ(c.camera, &camera);
    EXPECT_EQ(c.lastPosition, (Vec2{200, 300}));
}

TEST_F(EventsTest, ScrollViewViewportClipsHits) {
    Engine::RegisterEngineTypes();
    SceneObject& view = Square(world.Root(), "view", {500, 500});
    view.GetComponent<Engine::Graphic>()->raycastTarget = false;
    SceneObject& viewport = view.AddChild("Viewport");
    viewport.Rect().SetAnchorMin({0, 0});
    viewport.Rect().SetAnchorMax({1, 1});
    viewport.Rect().SetSizeDelta({0, 0});
    auto scroll = Engine::TypeRegistry::Instance().Find("Engine.ScrollView")->Create();
    static_cast<Engine::ScrollView&>(*scroll).viewport = &viewport;
    view.AddComponent(std::move(scroll));
    // Content taller than the viewport: an item above it is out of sight.
    SceneObject& inside = Square(viewport, "inside", {500, 500});
    SceneObject& above = Square(viewport, "above", {500, 650});
    EXPECT_EQ(world.Events().HitTest({500, 450}), &inside);
    EXPECT_EQ(world.Events().HitTest({500, 650}), nullptr);
    EXPECT_EQ(world.Events().HitTest({500, 580}), &above);  // the part within the viewport
}

}  // namespace
}  // namespace EngineTest
