// The complete level of docs/templates.md, saved as an author would save it, lints clean and
// plays: a tap on the box opens the lid and completes the level.
#include "doc_snippets.h"
#include "support/game_run.h"

namespace {

using namespace GameRun;

TEST(TemplatesDoc, TheCompleteLevelLintsCleanAndPlays) {
    const fs::path dir =
        fs::temp_directory_path() / ("puzzlebox_doclevel_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path content = dir / "content";
    fs::copy(Content, content, fs::copy_options::recursive);
    const auto blocks =
        DocSnippets::JsonBlocks(DocSnippets::Page("templates.md"), "A complete level");
    ASSERT_EQ(blocks.size(), 2u);
    std::ofstream(content / "Prefab" / "Level" / "Level_21.json") << blocks[0];
    std::ofstream(content / "Scripts" / "Level_21.script.json") << blocks[1];

    const Result lint =
        RunGame({ORDTOOL_PATH, "lint", (content / "Scripts" / "Level_21.script.json").string(),
                 "--template", (content / "Prefab" / "Level" / "Level_21.json").string()},
                false);
    EXPECT_EQ(lint.status, 0) << lint.output;

    std::ofstream(dir / "tap.replay") << "wait 0.3\ntap @Box\nwait 0.3\n";
    const Result run =
        RunGame({"--headless", "--content", content.string(), "--data-dir", (dir / "data").string(),
                 "--log", (dir / "log.txt").string(), "--level", "Level_21", "--replay",
                 (dir / "tap.replay").string(), "--screenshot", (dir / "end.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_NE(log.find("[content] Compiled Scripts/Level_21.script.json (no .ord)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Run action [box]"), std::string::npos) << log;
    EXPECT_NE(log.find("Level_21"), std::string::npos);

    // Its images have no sprites: each fills its rectangle with its colour. The box is
    // 360 x 260 at 100 px below the centre, the open lid 170 px above the box.
    const Picture end(dir / "end.png");
    ASSERT_TRUE(end.Loaded());
    const auto at = [&](int x, int y) {
        return end.At(x * end.Width() / 1080, y * end.Height() / 1920);
    };
    ExpectNear(at(100, 700), {0x3b, 0x42, 0x52}, "the wall");
    ExpectNear(at(540, 1100), {0xb5, 0x83, 0x5a}, "the box");
    ExpectNear(at(540, 890), {0xd8, 0xa4, 0x7f}, "the open lid");
    fs::remove_all(dir);
}

}  // namespace
