// The whole game through the shell from a fresh save (content/Replays/Game.replay, made by
// scripts/make-game-replay.sh from the levels' walkthroughs): Continue opens Level_1, each
// level opens the next, and after Level_20 the level list shows all twenty solved.
#include <algorithm>

#include "game_run.h"
#include "records/player_data.h"
#include "records/serializer.h"

namespace {

using namespace GameRun;

// Runs the executable once, headless, on the replay, and after it has ended judges the run by what
// it left in the data directory and the log: the templates loaded and the screen shown last come
// from the log, the solved levels from the save file. A failed status check returns before the
// final removal, so the directory then stays on disk.
TEST(GameReplay, PlaysAllTwentyLevelsInOrderAndEndsOnTheLevelList) {
    const fs::path dir =
        fs::temp_directory_path() / ("puzzlebox_game_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Result run = RunGame({"--headless", "--content", Content.string(), "--data-dir",
                                (dir / "data").string(), "--log", (dir / "log.txt").string(),
                                "--replay", (Content / "Replays" / "Game.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::string> loaded;
    bool listAtEnd = false;
    for (const std::string& line : Lines(ReadText(dir / "log.txt"))) {
        if (line.starts_with("[shell] Loaded Prefab/Level/")) {
            loaded.push_back(line.substr(28));
            // Each later load clears the flag, so it ends true only if the list was shown after
            // the last load.
            listAtEnd = false;
        }
        if (line.find("showing the level list") != std::string::npos) listAtEnd = true;
    }
    std::vector<std::string> expected;
    for (int n = 0; n <= 20; ++n)
        expected.push_back("Level_" + std::to_string(n));
    EXPECT_EQ(loaded, expected) << "the menu, then every level once, in order";
    EXPECT_TRUE(listAtEnd) << "the last level leads to the level list";

    const std::string bytes = ReadText(dir / "data" / "save.bin");
    const auto save = VantorLib::Order::Serializer::DeserializeBinary<Puzzle::Data::PlayerData>(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Level_0 is the menu and is never solved, so the count starts at 1. The list also holds marks
    // of single steps, such as Level_1_safe, hence a search for each name instead of comparing
    // whole lists.
    for (int n = 1; n <= 20; ++n) {
        const std::string level = "Level_" + std::to_string(n);
        EXPECT_NE(std::find(save.puzzles.begin(), save.puzzles.end(), level), save.puzzles.end())
            << level << " is not solved";
    }
    fs::remove_all(dir);
}

}  // namespace
