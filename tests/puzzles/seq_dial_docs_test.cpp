// The template snippets of the sequencer, jigsaw, dial and tilt sections of docs/puzzles.md,
// played as a level author would after copying them: the first JSON block of a section is
// the objects, the second their level script, further ones the animation controllers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "doc_snippets.h"
#include "engine/animator.h"
#include "engine/device.h"
#include "engine/widgets.h"
#include "player/player.h"
#include "support/fixture_level.h"

namespace {

// The headings passed in name sections of puzzles.md, and the blocks come back in page order. The
// tests index them by position, so each asserts the block count before using them.
std::vector<std::string> JsonBlocks(const std::string& heading) {
    return DocSnippets::JsonBlocks(DocSnippets::Page("puzzles.md"), heading);
}

using DocSnippets::InLevel;

class SeqDialDocsTest : public PuzzleTest::FixtureLevel {
protected:
    void TearDown() override {
        // The acceleration is set through a static call and belongs to no level, so a tilt left by
        // one test would still be there for the next.
        Engine::Device::SetAcceleration({0, -1, 0});
        FixtureLevel::TearDown();
    }
    // Drags the object so that its centre is let go at `to`.
    void DragTo(const std::string& path, Engine::Vec2 to) {
        const Engine::Vec2 from = At(path);
        // The pointer is kept 30 px to the right of the centre. The helper counts on this first
        // move only starting the drag, so that letting go at `to + grab` leaves the centre at
        // `to`.
        const Engine::Vec2 grab{30, 0};
        driver.Down(from);
        driver.Move(from + grab);
        driver.Move(to + grab);
        driver.Up(to + grab);
    }
    // Turns the knob by `degrees` clockwise (negative: anticlockwise) and lets go.
    void Turn(const std::string& knob, float degrees) {
        const Engine::Vec2 centre = At(knob);
        auto around = [&](float a) {
            const float r = a * 3.1415927f / 180.0f;
            // Sine gives x and cosine gives y, so 0 degrees is straight above the knob and growing
            // angles run clockwise on a circle of 120 px.
            return centre + Engine::Vec2{std::sin(r) * 120, std::cos(r) * 120};
        };
        float at = 10;
        driver.Down(around(0));
        driver.Move(around(at));  // takes hold
        const float end = at + degrees;
        // The pointer goes round in steps of at most 10 degrees, because whole turns end where
        // they began and one jump would lose them. Turning by 1080 makes 108 moves, from 10 to
        // 1090 degrees.
        while (std::fabs(end - at) > 1e-3f) {
            at += std::clamp(end - at, -10.0f, 10.0f);
            driver.Move(around(at));
        }
        driver.Up(around(at));
        driver.Advance(0.5f);
    }
};

TEST_F(SeqDialDocsTest, LockSnippetOpensOnTwoZeroOne) {
    const auto blocks = JsonBlocks("Sequencers");
    ASSERT_EQ(blocks.size(), 2u);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    // The second tap breaks the order and the answer starts over, so only the last three taps
    // remain in "pressed".
    for (const char* button : {"B2", "B1", "B2", "B0", "B1"})
        driver.Tap(At(button));
    EXPECT_EQ(Var("pressed"), "201");
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("lock"));
}

TEST_F(SeqDialDocsTest, JigsawSnippetFindsAndPlacesItsPieces) {
    const auto blocks = JsonBlocks("The jigsaw");
    ASSERT_EQ(blocks.size(), 2u);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    // The homes are read before any tap, because a found piece is moved to where it was hidden and
    // At would then give that place.
    const Engine::Vec2 home1 = At("Piece1"), home2 = At("Piece2");
    EXPECT_FALSE(Object("Piece1").ActiveSelf());
    driver.Tap(At("Drawer"));
    driver.Tap(At("Vase"));
    EXPECT_EQ(At("Piece1"), At("Drawer"));
    // Both pieces are let go beside their homes, about 22 and 27 px away, and must still count as
    // placed.
    DragTo("Piece1", home1 + Engine::Vec2{20, 10});
    DragTo("Piece2", home2 - Engine::Vec2{10, 25});
    EXPECT_EQ(At("Piece2"), home2);
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("picture"));
}

TEST_F(SeqDialDocsTest, ClockAndSafeSnippetOpenBoth) {
    const auto blocks = JsonBlocks("Dials");
    ASSERT_EQ(blocks.size(), 2u);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    Turn("ClockKnob", 3 * 360);   // 3:00
    // One turn of the knob is one hour, so three turns forward and two back end on 1.
    Turn("ClockKnob", -2 * 360);  // 1:00
    EXPECT_EQ(Var("clock"), "1");
    driver.Tap(At("Left"));
    driver.Advance(1);
    for (int tap = 0; tap < 2; ++tap) {
        driver.Tap(At("Right"));
        driver.Advance(1);
    }
    driver.Tap(At("Handle"));
    EXPECT_EQ(Var("safe"), "0");
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("clock"));
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("safe"));
}

TEST_F(SeqDialDocsTest, TiltSnippetRollsThreeHoursAndSwingsFaster) {
    const auto blocks = JsonBlocks("Level-specific");
    ASSERT_EQ(blocks.size(), 4u);
    // The two controllers are added as text resources before the level whose animators use them is
    // opened.
    world.GetResources().AddText("Anim/TiltClock", blocks[2]);
    world.GetResources().AddText("Anim/Weight", blocks[3]);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    Engine::Device::SetAcceleration({0, 1.3f, 0});
    driver.Advance(6);
    EXPECT_EQ(Object("TiltClock/Face").GetComponent<Engine::Text>()->text, "三");
    EXPECT_EQ(Object("TiltClock/Progress").GetComponent<Engine::Slider>()->Value(), 1.0f);
    EXPECT_EQ(Count(Ran("complete")), 1);
    EXPECT_FLOAT_EQ(Object("Weight").GetComponent<Engine::Animator>()->speed, 5.0f);
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("tilt"));
}

}  // namespace
