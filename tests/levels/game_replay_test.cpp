// The whole game through the shell from a fresh save (content/Replays/Game.replay, made by
// scripts/make-game-replay.sh from the levels' walkthroughs): Continue opens Level_1, each
// level opens the next, and after Level_20 the level list shows all twenty solved.
#include <algorithm>

#include "support/game_run.h"

namespace {

using namespace GameRun;

class GameReplay : public LevelRun {};

TEST_F(GameReplay, PlaysAllTwentyLevelsInOrderAndEndsOnTheLevelList) {
    // After the game: Back to the main menu, and Continue there with every level solved
    // shows the level list and opens no level.
    std::ofstream(dir / "game.replay") << ReadText(Content / "Replays" / "Game.replay")
                                       << "\nback\nwait 1.4\ntap @Continue\nwait 1.4\n";
    const Result run = Play(
        {"--replay", (dir / "game.replay").string(), "--screenshot", (dir / "end.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::string> loaded;
    bool listAfterLast = false;
    for (const std::string& line : Lines(ReadText(dir / "log.txt"))) {
        if (line.starts_with("[shell] Loaded Prefab/Level/"))
            loaded.push_back(line.substr(28, line.find(" in ") - 28));
        if (!loaded.empty() && loaded.back() == "Level_20" &&
            line.find("showing the level list") != std::string::npos)
            listAfterLast = true;
    }
    std::vector<std::string> expected;
    for (int n = 0; n <= 20; ++n)
        expected.push_back("Level_" + std::to_string(n));
    expected.push_back("Level_0");  // Back to the menu; Continue there opens no level
    EXPECT_EQ(loaded, expected) << "the menu, then every level once, in order";
    EXPECT_TRUE(listAfterLast) << "the last level leads to the level list";
    const Picture end(dir / "end.png");
    ASSERT_TRUE(end.Loaded());
    const Rgb tile = end.At(130, 500);  // level 1's tile on the level list, beside its digit
    EXPECT_GT(tile.r + tile.g + tile.b, 500) << "not the level list after Continue";

    const std::string bytes = ReadText(dir / "data" / "save.bin");
    const auto save = SaveOf(bytes);
    for (int n = 1; n <= 20; ++n) {
        const std::string level = "Level_" + std::to_string(n);
        EXPECT_NE(std::find(save.puzzles.begin(), save.puzzles.end(), level), save.puzzles.end())
            << level << " is not solved";
    }
}

}  // namespace
