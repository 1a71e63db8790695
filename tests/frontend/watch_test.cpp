// --watch: an author edits the open level's script while the game runs in a window; the
// level reloads with the new script, and an edit that does not compile keeps it running
// and shows why over it.
#include <chrono>
#include <thread>

#include "support/game_run.h"

namespace {

using namespace GameRun;

class Watch : public LevelRun {
protected:
    // Waits (up to a few seconds of the run) until the log holds the text.
    bool WaitForLog(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (ReadText(dir / "log.txt").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Writes the file with a modification time later than any before.
    void Edit(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(++edits));
    }
    int edits = 0;
};

TEST_F(Watch, AnEditedScriptReloadsTheLevelAndABrokenEditKeepsItRunning) {
    const fs::path content = dir / "content";
    fs::copy(fs::path(PUZZLEBOX_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const fs::path script = content / "Scripts" / "Level_1.script.json";
    const std::string original = ReadText(script);
    const std::string init = R"({"name": "init", "execs": [)";
    const std::size_t at = original.find(init);
    ASSERT_NE(at, std::string::npos);

    Result run;
    std::thread game([&] {
        // The offscreen driver's GL keeps what it allocated until the process ends, which a
        // leak check would count against the game.
        run = RunGame({"env", "ASAN_OPTIONS=detect_leaks=0", Binary.string(), "--watch",
                       "--content", content.string(), "--data-dir", (dir / "data").string(),
                       "--log", (dir / "log.txt").string(), "--level", "Level_1", "--seconds", "6",
                       "--screenshot", (dir / "end.png").string()},
                      false);
    });
    const bool started = WaitForLog("[watch] Watching the files of Prefab/Level/Level_1.");
    if (started) {
        std::string edited = original;
        edited.insert(at + init.size(),
                      R"({"cmds": [{"name": "RunAction", "args": ["hotReloaded"]}]},)");
        Edit(script, edited);
    }
    const bool reloaded = started && WaitForLog("[watch] Reloaded Prefab/Level/Level_1.");
    if (reloaded) Edit(script, original.substr(0, at) + "{ broken");
    const bool refused = reloaded && WaitForLog("is not reloaded; it runs as it was.");
    // A template that no longer parses is refused the same way, with its place.
    const fs::path level = content / "Prefab" / "Level" / "Level_1.json";
    if (refused) {
        Edit(script, original);
        Edit(level, ReadText(level) + "}");
    }
    const bool templateRefused = refused && WaitForLog("[watch] Prefab/Level/Level_1.json:");
    game.join();

    const std::string log = ReadText(dir / "log.txt");
    ASSERT_TRUE(started) << log;
    ASSERT_TRUE(reloaded) << log;
    EXPECT_NE(log.find("Action [hotReloaded] not found."), std::string::npos)
        << "the new script runs: " << log;
    ASSERT_TRUE(refused) << log;
    EXPECT_NE(log.find("[watch] Scripts/Level_1.script.json:"), std::string::npos)
        << "the error names the file and its place: " << log;
    EXPECT_TRUE(templateRefused) << log;
    EXPECT_EQ(run.status, 0) << run.output;

    // The errors are drawn over the level in red near the top of the canvas.
    const Picture end(dir / "end.png");
    ASSERT_TRUE(end.Loaded());
    int red = 0;
    for (int y = 200; y < 320; ++y)
        for (int x = 40; x < 1040; ++x) {
            const Rgb p = end.At(x, y);
            red += p.r > 200 && p.g < 130 && p.b < 130;
        }
    EXPECT_GT(red, 50) << "no error text over the level";
}

}  // namespace
