// Resource paths stay under the content root; refusals are logged on "resources".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/resources.h"

namespace EngineTest {
namespace {

namespace fs = std::filesystem;

// Builds a real content tree in the temp directory, with a sibling directory beside it, and points
// a Resources object at the tree. Resolve is checked alone first, for the file it picks and the
// one log line a refusal leaves. The load calls are then checked on top of it for caching, null
// results and text added in memory. The constructor has to lay out files and links before SetRoot,
// and the destructor removes the tree after each test.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest()
        : base(fs::temp_directory_path() / ("pb_resources_" + std::to_string(::getpid()))) {
        // The directory name is fixed for the process, so anything a past run with the same id
        // left behind is cleared first.
        fs::remove_all(base);
        fs::create_directories(base / "content" / "Help" / "Pic");
        // A sibling of the root with a real file in it: a path that climbs out would find
        // something, so a null result there can't be mistaken for a missing file.
        fs::create_directories(base / "outside");
        std::ofstream(base / "content" / "Help" / "Pic" / "L_7.png") << "png";
        std::ofstream(base / "content" / "Help" / "Pic" / "L_8.svg") << "<svg/>";
        std::ofstream(base / "content" / "Help" / "Pic" / "L_8.png") << "png";
        std::ofstream(base / "content" / "script.ord") << "ORD";
        std::ofstream(base / "outside" / "secret.png") << "secret";
        // One link leads out of the root and the next stays within it, so links are judged by
        // where they land and not refused as such.
        fs::create_directory_symlink(base / "outside", base / "content" / "escape");
        fs::create_directory_symlink(base / "content" / "Help", base / "content" / "alias");
        resources.SetRoot(base / "content");
    }
    ~ResourcesTest() override { fs::remove_all(base); }

    fs::path base;
    Engine::Resources resources;
};

TEST_F(ResourcesTest, ResolvesUnderTheRootWithEachKindsExtensions) {
    // Resolve returns paths with links followed, so the expected root must be canonical too, or
    // the comparison would fail where the temp directory is itself a link.
    const fs::path root = fs::canonical(base / "content");
    EXPECT_EQ(resources.Resolve("Help/Pic/L_7", {".svg", ".png"}), root / "Help/Pic/L_7.png");
    // L_8 exists with both extensions, so the order of the list decides and .svg wins; L_7 has
    // just a .png and falls through to the second entry.
    EXPECT_EQ(resources.Resolve("Help/Pic/L_8", {".svg", ".png"}), root / "Help/Pic/L_8.svg");
    EXPECT_EQ(resources.Resolve("./Help/Pic/L_7", {".png"}), root / "Help/Pic/L_7.png");
    // A link that stays inside is fine.
    EXPECT_EQ(resources.Resolve("alias/Pic/L_7", {".png"}), root / "Help/Pic/L_7.png");

    const Engine::Sprite* sprite = resources.LoadSprite("Help/Pic/L_7");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->path, "Help/Pic/L_7");
    EXPECT_EQ(resources.LoadSprite("Help/Pic/L_7"), sprite);  // cached
    const Engine::DataAsset* data = resources.LoadData("script");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Text(), "ORD");
}

TEST_F(ResourcesTest, RefusesPathsThatLeaveTheRoot) {
    struct Case {
        std::string path;
        std::string line;
    };
    // "Help/.." is refused even though it ends at the root itself. The NUL case passes its length,
    // 12 + 1 + 4 = 17, because a plain literal would be cut at the NUL.
    const Case cases[] = {
        {"../outside/secret",
         "Refused resource path \"../outside/secret\": it leaves the content root."},
        {"Help/../../outside/secret",
         "Refused resource path \"Help/../../outside/secret\": it leaves the content root."},
        {"Help/..", "Refused resource path \"Help/..\": it leaves the content root."},
        {(base / "outside" / "secret").string(), "Refused resource path \"" +
                                                     (base / "outside" / "secret").string() +
                                                     "\": it is absolute."},
        {"Help\\Pic\\L_7", "Refused resource path \"Help\\Pic\\L_7\": it holds a backslash."},
        {std::string("Help/Pic/L_7\0.txt", 17),
         "Refused resource path \"Help/Pic/L_7\\x00.txt\": it holds a NUL byte."},
        {"escape/secret",
         "Refused resource path \"escape/secret\": it leads out of the content root through a "
         "link."},
        {"", "Refused resource path \"\": it is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Engine::LogCapture log;
        // Two extensions are offered but one line is expected: the refusal concerns the path and
        // isn't repeated for each extension.
        EXPECT_EQ(resources.Resolve(c.path, {"", ".png"}), std::nullopt);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.line}));
    }
}

TEST_F(ResourcesTest, MissingAssetsAreNullWithOneLogLine) {
    Engine::LogCapture log;
    EXPECT_EQ(resources.LoadSprite("Help/Pic/L_99"), nullptr);
    // The repeated miss adds no line, while the refused path below adds two, one for the refusal
    // and one for the failed load.
    EXPECT_EQ(resources.LoadSprite("Help/Pic/L_99"), nullptr);
    EXPECT_EQ(resources.LoadSprite("../outside/secret"), nullptr);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "Sprite \"Help/Pic/L_99\" not found.",
                  "Refused resource path \"../outside/secret\": it leaves the content root.",
                  "Sprite \"../outside/secret\" not found.",
              }));
}

TEST_F(ResourcesTest, AddedDataKeepsItsAddress) {
    const Engine::DataAsset& first = resources.AddText("Gen/a", "one");
    // Adding under a path already in use replaces the text in place, so references and pointers
    // handed out earlier stay valid and see the new text.
    const Engine::DataAsset& second = resources.AddText("Gen/a", "two");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(resources.LoadData("Gen/a")->Text(), "two");
}

}  // namespace
}  // namespace EngineTest
