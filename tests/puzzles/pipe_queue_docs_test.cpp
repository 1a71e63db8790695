// The template snippets of the pipe and queue sections of docs/puzzles.md, played as a level
// author would after copying them: the first JSON block of a section is the object, the
// second its level script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/script_lint.h"
#include "doc_snippets.h"
#include "game/register_types.h"
#include "player/player.h"
#include "support/fixture_level.h"
#include "support/lint_read.h"

namespace {

std::vector<std::string> JsonBlocks(const std::string& heading) {
    return DocSnippets::JsonBlocks(DocSnippets::Page("puzzles.md"), heading);
}

using DocSnippets::InLevel;

class PuzzleDocsTest : public PuzzleTest::FixtureLevel {};

TEST_F(PuzzleDocsTest, PipeSnippetPlaysToCompletion) {
    const auto blocks = JsonBlocks("Pipes");
    ASSERT_EQ(blocks.size(), 2u);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    driver.Advance(0.5f);  // the spare piece glides into the tray
    EXPECT_TRUE(Object("Slot0").ActiveSelf());
    EXPECT_EQ(Var("joined1"), "");
    driver.Drag(At("Slot0"), At("Pipe1"));
    EXPECT_EQ(Var("joined0"), "yes");
    EXPECT_EQ(Var("joined1"), "yes");
    EXPECT_FALSE(Object("Slot0").ActiveSelf());
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("pipes"));
}

TEST_F(PuzzleDocsTest, QueueSnippetPlaysToCompletion) {
    const auto blocks = JsonBlocks("The queue");
    ASSERT_EQ(blocks.size(), 2u);
    OpenText(InLevel(blocks[0]), blocks[1], "Doc/script");
    driver.Drag(At("Card0"), {100, 900});
    EXPECT_FLOAT_EQ(Object("Card0").Rect().WorldPosition().x, 300);
    EXPECT_FLOAT_EQ(Object("Card2").Rect().WorldPosition().x, 580);
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("cards"));
}

}  // namespace

namespace {

// The lint knows the groups these puzzles run and the variables they set: the fixture
// levels and the documentation snippets lint clean.
TEST(PipeQueueLintTest, FixturesAndSnippetsLintClean) {
    Puzzle::RegisterGameTypes();
    struct Level {
        std::string name, templateJson, scriptJson;
    };
    std::vector<Level> levels;
    for (const char* name : {"pipes", "queue"}) {
        levels.push_back(
            {name, PuzzleTest::ReadText(PuzzleTest::FixtureRoot() / name / "level.json"),
             PuzzleTest::ReadText(PuzzleTest::FixtureRoot() / name / "level.script.json")});
    }
    for (const char* heading : {"Pipes", "The queue"}) {
        const auto blocks = JsonBlocks(heading);
        ASSERT_EQ(blocks.size(), 2u);
        levels.push_back({heading, InLevel(blocks[0]), blocks[1]});
    }
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        std::string error;
        const auto read = LintRead::ReadTemplate(level.templateJson, level.name, &error);
        ASSERT_TRUE(read) << error;
        std::vector<OrdTool::JsonError> errors;
        const auto document = OrdTool::FromJson(OrdTool::Json::parse(level.scriptJson), errors);
        ASSERT_TRUE(document);
        const auto issues =
            Puzzle::Core::LintScript(std::get<Puzzle::Data::SceneData>(document->record), &*read);
        for (const auto& issue : issues)
            ADD_FAILURE() << issue.ToString();
    }
}

}  // namespace
