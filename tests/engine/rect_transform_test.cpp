// UI rectangles: anchors, pivot, offsets, world placement with rotation and scale, corners,
// screen points, and cached world transforms following their ancestors.
#include <gtest/gtest.h>

#include "engine/world.h"

namespace EngineTest {
namespace {

using Engine::SceneObject;
using Engine::Vec2;
using Engine::Vec3;
using Engine::World;

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

class RectTransformTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    SceneObject& panel = world.Root().AddChild("panel");  // centred, 100x100 by default
    ExpectNear(panel.Rect().WorldPosition(), {540, 960, 0});

    // Stretched over the parent with a 10 px margin.
    SceneObject& fill = panel.AddChild("fill");
    fill.Rect().SetAnchorMin({0, 0});
    fill.Rect().SetAnchorMax({1, 1});
    fill.Rect().SetOffsetMin({10, 10});
    fill.Rect().SetOffsetMax({-10, -10});
    EXPECT_EQ(fill.Rect().Size(), (Vec2{80, 80}));
    EXPECT_EQ(fill.Rect().OffsetMin(), (Vec2{10, 10}));
    EXPECT_EQ(fill.Rect().OffsetMax(), (Vec2{-10, -10}));
    const auto corners = fill.Rect().WorldCorners();
    ExpectNear(corners[0], {500, 920, 0});   // bottom-left
    ExpectNear(corners[1], {500, 1000, 0});  // top-left
    ExpectNear(corners[2], {580, 1000, 0});  // top-right
    ExpectNear(corners[3], {580, 920, 0});   // bottom-right

    // Pinned to the parent's top-right corner with its own pivot there.
    SceneObject& badge = panel.AddChild("badge");
    badge.Rect().SetAnchorMin({1, 1});
    badge.Rect().SetAnchorMax({1, 1});
    badge.Rect().SetPivot({1, 1});
    badge.Rect().SetSizeDelta({20, 10});
    badge.Rect().SetAnchoredPosition({-5, 0});
    ExpectNear(badge.Rect().WorldPosition(), {585, 1010, 0});
    badge.Rect().SetSize({40, 40});
    EXPECT_EQ(badge.Rect().Size(), (Vec2{40, 40}));
    ExpectNear(badge.Rect().WorldPosition(), {585, 1010, 0});  // the pivot stays
}

TEST_F(RectTransformTest, RotationIsCounterClockwiseAndScaleCompounds) {
    SceneObject& arm = world.Root().AddChild("arm");
    arm.Rect().SetWorldPosition({500, 500, 3});
    arm.Rect().SetLocalRotation(90);
    arm.Rect().SetLocalScale({2, 2, 1});
    SceneObject& hand = arm.AddChild("hand");
    hand.Rect().SetLocalPosition({10, 0, 1});
    // +x of the arm points up on screen after a quarter turn counter-clockwise.
    ExpectNear(hand.Rect().WorldPosition(), {500, 520, 4});
    EXPECT_EQ(hand.Rect().WorldScale(), (Vec3{2, 2, 1}));
    EXPECT_FLOAT_EQ(hand.Rect().WorldRotation(), 90);

    // Moving an ancestor moves the cached descendants.
    arm.Rect().SetWorldPosition({100, 100, 0});
    ExpectNear(hand.Rect().WorldPosition(), {100, 120, 1});
    hand.Rect().SetWorldPosition({0, 0, 0});
    ExpectNear(hand.Rect().WorldPosition(), {0, 0, 0});

    // Reparenting keeps the world placement when asked to.
    hand.SetParent(world.Root(), true);
    ExpectNear(hand.Rect().WorldPosition(), {0, 0, 0});
    EXPECT_FLOAT_EQ(hand.Rect().WorldRotation(), 90);
    EXPECT_EQ(hand.Rect().WorldScale(), (Vec3{2, 2, 1}));
}

// A door swung on its hinge (the pivot's edge) narrows by the cosine, its children with it;
// the hinge stays where it is.
TEST_F(RectTransformTest, ASwingNarrowsAboutThePivot) {
    SceneObject& leaf = world.Root().AddChild("leaf");
    leaf.Rect().SetPivot({0, 0.5f});
    leaf.Rect().SetSizeDelta({200, 400});
    leaf.Rect().SetWorldPosition({300, 900, 0});
    SceneObject& knob = leaf.AddChild("knob");
    knob.Rect().SetLocalPosition({180, 0, 0});
    leaf.Rect().SetSwing(60);
    const auto corners = leaf.Rect().WorldCorners();
    ExpectNear(corners[0], {300, 700, 0});   // the hinge's edge
    ExpectNear(corners[2], {400, 1100, 0});  // the far edge, half as far at 60 degrees
    ExpectNear(knob.Rect().WorldPosition(), {390, 900, 0});
    leaf.Rect().SetSwing(0);
    ExpectNear(knob.Rect().WorldPosition(), {480, 900, 0});
}

TEST_F(RectTransformTest, ScreenPointsMeetTheRectanglePlane) {
    SceneObject& card = world.Root().AddChild("card");
    card.Rect().SetWorldPosition({300, 300, 5});
    card.Rect().SetLocalRotation(45);
    EXPECT_TRUE(card.Rect().ContainsScreenPoint({300, 365}, nullptr));   // the top diamond tip
    EXPECT_FALSE(card.Rect().ContainsScreenPoint({360, 360}, nullptr));  // a former corner
    std::optional<Vec3> p = card.Rect().ScreenPointToWorld({10, 20}, nullptr);
    ASSERT_TRUE(p);
    ExpectNear(*p, {10, 20, 5});

    Engine::Camera camera;
    camera.screenToWorld = Engine::Affine::Scale({2, 2});
    p = card.Rect().ScreenPointToWorld({10, 20}, &camera);
    ASSERT_TRUE(p);
    ExpectNear(*p, {20, 40, 5});

    card.Rect().SetLocalScale({0, 1, 1});  // collapsed to a line
    EXPECT_FALSE(card.Rect().ScreenPointToWorld({10, 20}, nullptr));
    EXPECT_FALSE(card.Rect().ContainsScreenPoint({300, 300}, nullptr));
}

}  // namespace
}  // namespace EngineTest
