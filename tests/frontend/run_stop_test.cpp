// One run a data directory, and a run asked to stop by a signal ends as at a normal end.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "records/byte_io.h"

#include "support/game_run.h"

namespace {

using namespace GameRun;

class RunStop : public LevelRun {
protected:
    // A headless run in the first level that would go on for a long time, up and running.
    pid_t StartLong(const fs::path& log, const fs::path& output) {
        fs::remove(log);  // the game appends to its log
        const pid_t pid = StartGame(
            {"--headless", "--content", Content.string(), "--data-dir", (dir / "data").string(),
             "--log", log.string(), "--level", "Level_1", "--seconds", "100000"},
            output);
        EXPECT_TRUE(WaitForText(log, "Started Level_1 headless.", 60)) << ReadText(output);
        return pid;
    }
};

TEST_F(RunStop, ASecondRunOnTheSameDataDirectoryIsRefusedAndSignalsEndRunsNormally) {
    struct Case {
        int signal;
        int status;
        const char* line;
    };
    for (const Case c : {Case{SIGTERM, 143, "[app] Stopped by SIGTERM."},
                         Case{SIGINT, 130, "[app] Stopped by SIGINT."}}) {
        SCOPED_TRACE(c.line);
        const fs::path log = dir / "first.log", output = dir / "first.out";
        const pid_t first = StartLong(log, output);
        const Result second = Play({"--level", "Level_2", "--seconds", "1"});
        EXPECT_EQ(second.status, 3) << second.output;
        EXPECT_EQ(second.output, "puzzlebox: the data directory " + (dir / "data").string() +
                                     " is in use by another run of the game (process " +
                                     std::to_string(first) +
                                     "); give each run its own --data-dir\n");
        // The first run saw nothing of the second, and ends as at a normal end.
        ASSERT_EQ(::kill(first, c.signal), 0);
        EXPECT_EQ(FinishGame(first, 30), c.status) << ReadText(output);
        const std::string text = ReadText(log);
        EXPECT_TRUE(Has(text, c.line)) << text;
        EXPECT_TRUE(Has(text, "[app] Ran ")) << text;
        // Its lock went with it.
        EXPECT_EQ(Play({"--level", "Level_2", "--seconds", "0.1"}).status, 0);
    }
}

// Two players share one data directory for a whole game, each playing every other level as
// runs of its own, a run that finds the directory in use trying again: every save.bin read
// meanwhile is whole, and at the end no level's completion was undone.
TEST_F(RunStop, TwoGamesOnOneDataDirectoryNeverTearOrUndoTheSave) {
    const fs::path data = dir / "data";
    std::atomic<bool> playing{true};
    std::atomic<long> reads{0}, torn{0};
    std::thread reader([&] {
        while (playing) {
            std::ifstream in(data / "save.bin", std::ios::binary);
            if (!in) continue;
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            Puzzle::Data::PlayerData save;
            VantorLib::Order::ByteReader reader(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            ++reads;
            if (!save.Unmarshal(reader) || reader.Remaining() != 0) ++torn;
        }
    });
    std::atomic<int> refused{0};
    auto player = [&](int first) {
        for (int n = first; n <= 20; n += 2) {
            const std::string level = "Level_" + std::to_string(n);
            const fs::path replay = Content / "Replays" / (level + ".replay");
            for (int attempt = 0;; ++attempt) {
                const Result run =
                    RunGame({"--headless", "--content", Content.string(), "--data-dir",
                             data.string(), "--level", level, "--replay", replay.string()});
                if (run.status != 3 || attempt == 2000) {
                    EXPECT_EQ(run.status, 0) << level << "\n" << run.output;
                    break;
                }
                ++refused;
                ::usleep(5000);
            }
        }
    };
    std::thread odd(player, 1), even(player, 2);
    odd.join();
    even.join();
    playing = false;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 0);
    const std::vector<std::string> completed = Completed(data / "save.bin");
    for (int n = 1; n <= 20; ++n) {
        const std::string level = "Level_" + std::to_string(n);
        EXPECT_NE(std::find(completed.begin(), completed.end(), level), completed.end())
            << level << " was undone (" << refused << " runs waited for the other)";
    }
}

}  // namespace
