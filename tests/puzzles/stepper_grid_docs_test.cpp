// The template snippets of the stepper and grid sections of docs/puzzles.md, played as a
// level author would after copying them: the first JSON block of a section is the object,
// the second its level script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/stepper.h"
#include "fixture_level.h"
#include "player/player.h"

namespace {

std::vector<std::string> JsonBlocks(const std::string& heading) {
    const std::string doc =
        PuzzleTest::ReadText(std::filesystem::path(PUZZLEBOX_SOURCE_DIR) / "docs" / "puzzles.md");
    std::size_t at = doc.find("\n## " + heading);
    const std::size_t end = at == std::string::npos ? at : doc.find("\n## ", at + 1);
    std::vector<std::string> blocks;
    while (at != std::string::npos) {
        at = doc.find("```json\n", at);
        if (at == std::string::npos || at > end) break;
        const std::size_t from = at + 8;
        const std::size_t to = doc.find("```", from);
        blocks.push_back(doc.substr(from, to - from));
        at = to + 3;
    }
    return blocks;
}

std::string InLevel(const std::string& snippet) {
    return R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Doc/script"}],
      "children": [)" +
           snippet + "]}";
}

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
