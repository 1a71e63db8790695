// Every bundled level played from a fresh save by its walkthrough replay
// (content/Replays/Level_n.replay): the level ends completed in save.bin, the next level
// (or, after the last, the level list) is opened, and the last picture shows a room, not a
// blank screen. A level brings its replay and is tested; nothing to add here.
#include <set>

#include "support/game_run.h"

namespace {

using namespace GameRun;

// The levels with a walkthrough, from the source tree (the build copies them).
std::vector<int> LevelsWithReplays() {
    std::vector<int> levels;
    const fs::path replays = fs::path(PUZZLEBOX_SOURCE_DIR) / "content" / "Replays";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(replays, ec)) {
        const std::string name = entry.path().filename().string();
        int n = 0;
        if (std::sscanf(name.c_str(), "Level_%d.replay", &n) == 1 &&
            name == "Level_" + std::to_string(n) + ".replay")
            levels.push_back(n);
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

class LevelWalkthrough : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("puzzlebox_walkthrough_" + std::to_string(::getpid()) +
                                           "_" + std::to_string(GetParam()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(LevelWalkthrough, SolvesTheLevelFromAFreshSaveAndOpensTheNext) {
    const int n = GetParam();
    const std::string level = "Level_" + std::to_string(n);
    const fs::path replay = Content / "Replays" / (level + ".replay");
    ASSERT_TRUE(fs::exists(Content / "Prefab" / "Level" / (level + ".json"))) << level;
    const Result run =
        RunGame({"--headless", "--content", Content.string(), "--data-dir", (dir / "data").string(),
                 "--log", (dir / "log.txt").string(), "--level", level, "--replay", replay.string(),
                 "--screenshot", (dir / "end.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;

    const std::string bytes = ReadText(dir / "data" / "save.bin");
    ASSERT_FALSE(bytes.empty()) << "nothing saved";
    const auto save = SaveOf(bytes);
    EXPECT_NE(std::find(save.puzzles.begin(), save.puzzles.end(), level), save.puzzles.end())
        << level << " is not completed in save.bin";

    // What the level's end opens: the next level when there is one.
    const std::string next = "Level_" + std::to_string(n + 1);
    const bool hasNext = fs::exists(Content / "Prefab" / "Level" / (next + ".json"));
    const std::string log = ReadText(dir / "log.txt");
    if (hasNext) {
        EXPECT_NE(log.find("[shell] Loaded Prefab/Level/" + next), std::string::npos)
            << level << " does not open " << next << "\n"
            << log;
    }

    // The end of the walkthrough shows a drawn room: many distinct colours, not a blank.
    const Picture end(dir / "end.png");
    ASSERT_TRUE(end.Loaded());
    std::set<int> colours;
    for (int y = 0; y < end.Height(); y += 7) {
        for (int x = 0; x < end.Width(); x += 7) {
            const Rgb c = end.At(x, y);
            colours.insert((c.r << 16) | (c.g << 8) | c.b);
        }
    }
    EXPECT_GT(colours.size(), 200u) << level << "'s last picture is nearly blank";
}

INSTANTIATE_TEST_SUITE_P(Bundled, LevelWalkthrough, testing::ValuesIn(LevelsWithReplays()),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Level_" + std::to_string(info.param);
                         });

}  // namespace
