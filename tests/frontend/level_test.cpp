// The puzzlebox executable run headless, as CI and bug reports run it: the bundled first
// level played through by its replay, its outcome read from the log, the save file and the
// screenshot, and the command line's failures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

// What the first level's walkthrough leaves in the completed list: the marks of the steps it
// keeps for a return (the painting moved, the safe opened, the key taken), then the level.
const std::vector<std::string> kLevel1Done = {"Level_1_painting", "Level_1_safe", "Level_1_key",
                                              "Level_1"};

using namespace GameRun;

TEST_F(LevelRun, ReplayPlaysTheFirstLevelToItsEnd) {
    const Result run =
        Play({"--level", "Level_1", "--replay", (Content / "Replays" / "Level_1.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;

    // The groups ran in the order of the walkthrough, the wrong tries included.
    std::vector<std::string> script;
    bool won = false;
    for (const std::string& line : Lines(ReadText(dir / "log.txt"))) {
        if (line.starts_with("[script] Run action [")) script.push_back(line.substr(21));
        won = won || line == "[audio] Playing Sounds/win";
    }
    // The door: locked, then a tap with the key in the bar, then the key dragged onto it;
    // then the next level starts.
    const std::vector<std::string> expected = {"init]", "door]", "painting]", "paintingLanded]",
                                               "safe]", "lamp]", "safe]",     "key]",
                                               "door]", "door]", "init]"};
    EXPECT_EQ(script, expected);
    EXPECT_TRUE(won) << "the winning sound plays after the door opens";

    // The level is saved as completed.
    const std::string bytes = ReadText(dir / "data" / "save.bin");
    ASSERT_FALSE(bytes.empty());
    const auto save = SaveOf(bytes);
    EXPECT_EQ(save.puzzles, kLevel1Done);

    // A second visit finds the level solved.
    const Result again = Play({"--level", "Level_1", "--seconds", "0.1"});
    ASSERT_EQ(again.status, 0) << again.output;
}

TEST_F(LevelRun, ShellReplayGoesFromTheMenuThroughTheFirstLevelAndBack) {
    // The last Back, on the main menu, closes the game: a line after it is never run.
    const fs::path replay = dir / "shell.replay";
    std::ofstream(replay) << ReadText(Content / "Replays" / "Shell.replay") << "tap @Nothing\n";
    const Result run = Play({"--replay", replay.string(), "--seconds", "60"});
    ASSERT_EQ(run.status, 0) << run.output;

    // One line per template loaded, in the order of the walk: the menu, Level_1 by Continue,
    // Level_2 after it was solved, Level_1 from the list (Back from Level_2 shows it), and
    // the menu after Back from the list.
    std::vector<std::string> flow;
    for (const std::string& line : Lines(ReadText(dir / "log.txt"))) {
        if (!line.starts_with("[shell] ")) continue;
        // Each switch comes with its time: "Loaded Prefab/Level/Level_1 in 3.2 ms".
        const std::size_t in = line.rfind(" in ");
        ASSERT_NE(in, std::string::npos) << line;
        double ms = -1;
        EXPECT_EQ(std::sscanf(line.c_str() + in, " in %lf ms", &ms), 1) << line;
        EXPECT_TRUE(line.ends_with(" ms") && ms >= 0) << line;
        flow.push_back(line.substr(8, in - 8));
    }
    const std::vector<std::string> expected = {
        "Loaded Prefab/Level/Level_0", "Loaded Prefab/Level/Level_1", "Loaded Prefab/Level/Level_2",
        "Loaded Prefab/Level/Level_1", "Loaded Prefab/Level/Level_0",
    };
    EXPECT_EQ(flow, expected);
    // It closed there, well before the 60 s of the time limit.
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_EQ(log.find("Ran 3600 frames"), std::string::npos) << log;

    // Solved and saved; the key was used up on the door.
    const std::string bytes = ReadText(dir / "data" / "save.bin");
    ASSERT_FALSE(bytes.empty());
    const auto save = SaveOf(bytes);
    EXPECT_EQ(save.puzzles, kLevel1Done);
    EXPECT_TRUE(save.items.empty());
}

TEST_F(LevelRun, SecondsLimitTheRunInGameTime) {
    const auto ranLine = [this] {
        for (const std::string& line : Lines(ReadText(dir / "log.txt"))) {
            if (line.starts_with("[app] Ran ")) return line;
        }
        return std::string();
    };
    ASSERT_EQ(Play({"--seconds", "1"}).status, 0);
    EXPECT_EQ(ranLine(), "[app] Ran 60 frames, 1.000 s of game time.");
    fs::remove(dir / "log.txt");

    // A replay is cut short: the walkthrough's first tap comes after 0.5 s.
    ASSERT_EQ(
        Play({"--seconds", "0.25", "--replay", (Content / "Replays" / "Level_1.replay").string()})
            .status,
        0);
    EXPECT_EQ(ranLine(), "[app] Ran 15 frames, 0.250 s of game time.");
    EXPECT_EQ(ReadText(dir / "log.txt").find("Run action [door]"), std::string::npos);
    fs::remove(dir / "log.txt");

    // Without a replay or a limit the game runs its first frame, at the main menu.
    ASSERT_EQ(Play({}).status, 0);
    EXPECT_EQ(ranLine(), "[app] Ran 1 frame, 0.017 s of game time.");
    const std::vector<std::string> lines = Lines(ReadText(dir / "log.txt"));
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.starts_with("[shell] Loaded Prefab/Level/Level_0 in ");
                           }),
              lines.end());
}

TEST_F(LevelRun, WindowedReplayEndsWithTheReplay) {
    // The offscreen video driver gives the windowed loop a window without a display. Its
    // GL driver keeps what it allocated until the process ends, which a leak check would
    // count against the game.
    std::ofstream(dir / "short.replay") << "wait 0.2\ntap @Door\nwait 0.2\n";
    const Result run = RunGame({"env", "ASAN_OPTIONS=detect_leaks=0", "timeout", "60",
                                Binary.string(), "--content", Content.string(), "--data-dir",
                                (dir / "data").string(), "--log", (dir / "log.txt").string(),
                                "--level", "Level_1", "--replay", (dir / "short.replay").string()},
                               false);
    ASSERT_EQ(run.status, 0) << "still running when the replay had ended? " << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_NE(log.find("Run action [door]"), std::string::npos) << log;
    EXPECT_NE(log.find("First frame shown "), std::string::npos) << log;
}

TEST_F(LevelRun, ScreenshotsShowTheRoomAsAPlayerSeesIt) {
    // Screenshots from the replay land in the working directory, so run from a scratch one.
    const fs::path replay = dir / "shots.replay";
    // The shell opens the level in the first frame; the last picture is taken while the
    // banner is up, before the walkthrough goes on to the next level.
    const std::string walkthrough = ReadText(Content / "Replays" / "Level_1.replay");
    const std::size_t drag = walkthrough.find("drag @Slot_0 @Door");
    ASSERT_NE(drag, std::string::npos) << walkthrough;
    std::ofstream(replay) << "wait 0.02\nscreenshot start.png\n"
                          << walkthrough.substr(0, walkthrough.find('\n', drag) + 1)
                          << "wait 1.5\n";
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const Result run = Play({"--level", "Level_1", "--replay", replay.string(), "--screenshot",
                             (dir / "end.png").string()});
    fs::current_path(cwd);
    ASSERT_EQ(run.status, 0) << run.output;

    const Picture start(dir / "start.png");
    const Picture end(dir / "end.png");
    ASSERT_TRUE(start.Loaded() && end.Loaded());
    EXPECT_EQ(end.Width(), 1080);
    EXPECT_EQ(end.Height(), 1920);

    // In the dark at the start the wall is dim; at the end the lamp is on.
    const Rgb darkWall = start.At(1020, 420);
    const Rgb litWall = end.At(1020, 420);
    ExpectNear(litWall, {228, 209, 172}, "the wall in lamplight");
    EXPECT_LT(darkWall.r + darkWall.g + darkWall.b, (litWall.r + litWall.g + litWall.b) / 2);
    // The painting hung over the safe at the start and lies on the floor at the end.
    ExpectNear(start.At(320, 560), {60, 77, 102}, "the painting's sky, in the dark");
    ExpectNear(end.At(500, 1390), {255, 226, 122}, "the painting's sun, on the floor");
    ExpectNear(end.At(320, 620), {43, 44, 42}, "the open, empty safe in lamplight");
    // The door swung open onto the bright doorway; the banner says the level is won.
    ExpectNear(end.At(900, 1150), {252, 210, 98}, "the light through the open door");
    ExpectNear(end.At(210, 830), {192, 57, 43}, "the banner");
    ExpectNear(end.At(540, 1700), {145, 53, 45}, "the rug");
}

// A headless run without --data-dir plays in a directory of its own: the player's save is
// never touched by a test or a bug report's replay.
TEST(GameCommandLine, HeadlessWithoutDataDirLeavesThePlayersSaveAlone) {
    const fs::path home =
        fs::temp_directory_path() / ("puzzlebox_home_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path replay = fs::path(PUZZLEBOX_SOURCE_DIR) / "content/Replays/Level_1.replay";
    const Result run =
        RunGame({"env", "HOME=" + home.string(), "XDG_DATA_HOME=", Binary.string(), "--headless",
                 "--content", Content.string(), "--level", "Level_1", "--replay", replay.string()},
                false);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(home / ".local")) << run.output;
    const std::string said = "No --data-dir: progress goes to ";
    const std::size_t at = run.output.find(said);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::size_t end = run.output.find(", removed at the end.", at);
    ASSERT_NE(end, std::string::npos) << run.output;
    const fs::path used = run.output.substr(at + said.size(), end - at - said.size());
    EXPECT_FALSE(fs::exists(used)) << used;
    fs::remove_all(home);
}

TEST(GameCommandLine, FailuresExitWithOneClearMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    const fs::path data =
        fs::temp_directory_path() / ("puzzlebox_cli_" + std::to_string(::getpid()));
    const fs::path badReplay = data / "bad.replay";
    fs::create_directories(data);
    std::ofstream(badReplay) << "wait 0.1\ntap @Nothing\n";
    std::ofstream(data / "plain") << "a file";
    const Case cases[] = {
        {{"--bogus"}, 2, "puzzlebox: unknown option '--bogus' (see puzzlebox --help)\n"},
        {{"--headless", "--content", Content.string(), "--data-dir", (data / "plain/sub").string()},
         2,
         "puzzlebox: cannot make the data directory " + (data / "plain/sub").string() +
             ": Not a directory\n"},
        {{"--headless", "--content", (data / "none").string()},
         2,
         "puzzlebox: content directory " + (data / "none").string() + " does not exist\n"},
        {{"--headless", "--content", Content.string(), "--data-dir", data.string(), "--replay",
          (data / "missing.replay").string()},
         2,
         "puzzlebox: cannot read replay " + (data / "missing.replay").string() + "\n"},
        {{"--headless", "--content", Content.string(), "--data-dir", data.string(), "--replay",
          badReplay.string()},
         2,
         "puzzlebox: " + badReplay.string() + ":2: no active object named 'Nothing'\n"},
    };
    for (const Case& c : cases) {
        const Result run = RunGame(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.front();
        // Only the last line: the game logs its own start on the way.
        const std::vector<std::string> lines = Lines(run.output);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back() + "\n", c.output);
    }
    const Result unknownLevel = RunGame({"--headless", "--content", Content.string(), "--data-dir",
                                         data.string(), "--level", "Level_99"});
    EXPECT_EQ(unknownLevel.status, 2);
    EXPECT_NE(unknownLevel.output.find("puzzlebox: cannot load level Level_99"), std::string::npos)
        << unknownLevel.output;
    // Without a display, a windowed run stops at once instead of running unseen.
    const Result noDisplay =
        RunGame({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                 Binary.string(), "--content", Content.string(), "--data-dir", data.string()},
                false);
    EXPECT_EQ(noDisplay.status, 1);
    ASSERT_FALSE(Lines(noDisplay.output).empty());
    EXPECT_TRUE(
        Lines(noDisplay.output).back().starts_with("puzzlebox: no display to open a window"))
        << noDisplay.output;
    const Result help = RunGame({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: puzzlebox [options]")) << help.output;
    fs::remove_all(data);
}

}  // namespace
