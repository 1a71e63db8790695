// The template snippets of the stepper and grid sections of docs/puzzles.md, played as a
// level author would after copying them: the first JSON block of a section is the object,
// the second its level script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_snippets.h"
#include "elements/stepper.h"
#include "player/player.h"
#include "support/fixture_level.h"

namespace {

std::vector<std::string> JsonBlocks(const std::string& heading) {
    return DocSnippets::JsonBlocks(DocSnippets::Page("puzzles.md"), heading);
}

using DocSnippets::InLevel;

class StepperGridDocsTest : public PuzzleTest::FixtureLevel {};

TEST_F(StepperGridDocsTest, DialSnippetCompletesOnItsSecondMark) {
    const auto blocks = JsonBlocks("Steppers and the knob");
    ASSERT_EQ(blocks.size(), 2u);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    const auto* dial = Object("Dial").GetComponent<Puzzle::Elements::Stepper>();
    for (int tap = 0; tap < 2; ++tap) {
        driver.Tap(At("Dial"));
        driver.Advance(1.0f);
        EXPECT_FALSE(dial->IsMoving());
    }
    EXPECT_EQ(Var("seen"), "1");
    EXPECT_EQ(Var("dial"), "2");
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("dial"));
}

TEST_F(StepperGridDocsTest, LightsAndKeypadSnippetPlaysToCompletion) {
    const auto blocks = JsonBlocks("Grids");
    ASSERT_EQ(blocks.size(), 2u);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    for (const char* key : {"Key3", "Key1", "Key2"})
        driver.Tap(At(key));
    EXPECT_EQ(Var("code"), "312");
    driver.Tap(At("L0"));
    driver.Tap(At("L3"));
    EXPECT_FALSE(log.Contains("Sprite \"Sprites/Grid/on\" not found."));
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("box"));
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("lights"));
}

}  // namespace
