// The game in a real window on an Xvfb display of the test's own (skipped without Xvfb):
// each renderer draws the first level as the headless canvas shows it, and Xvfb's GL,
// always a software rasteriser, makes the default choose SDL's software renderer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/game_run.h"

extern char** environ;

namespace {

using namespace GameRun;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start &&
            ::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

class WindowRun : public LevelRun {
protected:
    void SetUp() override {
        LevelRun::SetUp();
        if (HasFatalFailure()) return;
        if (!OnPath("Xvfb")) GTEST_SKIP() << "no Xvfb";
        // Xvfb writes the display's number on the fd given once it is ready.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const std::string fd = std::to_string(ends[1]);
        const std::string log = (dir / "xvfb.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0644);
        std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                         "0",    "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        ASSERT_EQ(spawned, 0);
        std::string number;
        char c;
        while (::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        ASSERT_FALSE(number.empty()) << ReadText(log);
        display = ":" + number;
    }
    void TearDown() override {
        if (xvfb > 0) {
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
        }
        LevelRun::TearDown();
    }
    // The game in a window on this display; env are extra VARIABLE=value settings.
    Result Windowed(const std::vector<std::string>& extra, const std::string& log,
                    const std::vector<std::string>& env = {}) {
        std::vector<std::string> command = {"env", "-u", "SDL_RENDER_DRIVER"};
        for (const std::string& setting : WindowEnv())
            command.push_back(setting);
        command.insert(command.end(), env.begin(), env.end());
        for (const std::string& arg :
             {Binary.string(), std::string("--content"), Content.string(),
              std::string("--data-dir"), (dir / "data").string(), std::string("--log"), log})
            command.push_back(arg);
        command.insert(command.end(), extra.begin(), extra.end());
        return RunGame(command, false);
    }
    // The leak suppressions every windowed run under the sanitizer uses.
    static std::string Suppressions() { return PUZZLEBOX_WINDOWED_SUPPRESSIONS; }
    // The environment of a windowed run on this display.
    std::vector<std::string> WindowEnv() const {
        return {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                "XDG_CACHE_HOME=" + (dir / "cache").string(),
                "LSAN_OPTIONS=suppressions=" + Suppressions()};
    }
    pid_t xvfb = -1;
    std::string display;
};

std::string RendererLine(const std::string& log) {
    for (const std::string& line : Lines(log)) {
        if (line.starts_with("[window] Renderer: ")) return line;
    }
    return "";
}

TEST_F(WindowRun, EveryRendererDrawsTheLevelAsTheCanvasDoes) {
    const fs::path expected = dir / "headless.png";
    ASSERT_EQ(
        Play({"--level", "Level_1", "--seconds", "1", "--screenshot", expected.string()}).status,
        0);
    const Picture canvas(expected);
    ASSERT_TRUE(canvas.Loaded());

    struct Case {
        std::vector<std::string> flags;
        std::vector<std::string> env;
        const char* renderer;  // the log line's start, after "Renderer: "
    };
    const Case cases[] = {
        // The first start does not wait for the probe; its answer chooses the next.
        {{}, {}, "software, into the window's own framebuffer (GL is being probed"},
        {{}, {}, "software, into the window's own framebuffer (GL is a software rasteriser: "},
        {{"--renderer", "software"}, {}, "software, into the window's own framebuffer ("},
        {{}, {"SDL_RENDER_DRIVER=software"}, "software, into the window's own framebuffer ("},
        // Xvfb's GL, if it has any; else the software one says why. The GL driver keeps
        // what it allocated until the process ends.
        {{"--renderer", "gpu", "--size", "720x1280"}, {"ASAN_OPTIONS=detect_leaks=0"}, ""},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string name = "run" + std::to_string(++run);
        const fs::path shot = dir / (name + ".png");
        const std::string log = (dir / (name + ".log")).string();
        std::vector<std::string> flags = {"--level", "Level_1",      "--seconds",
                                          "1",       "--screenshot", shot.string()};
        flags.insert(flags.end(), c.flags.begin(), c.flags.end());
        const Result result = Windowed(flags, log, c.env);
        ASSERT_EQ(result.status, 0) << name << ": " << result.output;
        const std::string text = ReadText(log);
        const std::string line = RendererLine(text);
        EXPECT_TRUE(line.starts_with(std::string("[window] Renderer: ") + c.renderer))
            << name << ": " << line;
        EXPECT_NE(text.find("First frame shown"), std::string::npos) << name;

        // Sprites are rasterised at the window's scale, so the pictures differ a little.
        const Picture picture(shot);
        ASSERT_TRUE(picture.Loaded()) << name;
        ASSERT_EQ(picture.Width(), canvas.Width());
        ASSERT_EQ(picture.Height(), canvas.Height());
        long difference = 0, samples = 0;
        for (int y = 5; y < canvas.Height(); y += 37) {
            for (int x = 5; x < canvas.Width(); x += 37) {
                const Rgb a = picture.At(x, y), b = canvas.At(x, y);
                difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                ++samples;
            }
        }
        EXPECT_LT(difference / samples, 12) << name << ": mean difference per pixel";
    }
}

}  // namespace

namespace {

int FramesRun(const std::string& log) {
    for (const std::string& line : Lines(log)) {
        int frames = 0;
        if (std::sscanf(line.c_str(), "[app] Ran %d frame", &frames) == 1) return frames;
    }
    return -1;
}

// A second windowed game on the same data directory says the game is running and exits;
// the first, stopped by a signal, ends as at a normal end.
TEST_F(WindowRun, ASecondGameSaysTheGameIsRunningAndASignalEndsTheFirst) {
    const fs::path log = dir / "first.log", output = dir / "first.out";
    const std::vector<std::string> args = {
        "--content", Content.string(), "--data-dir", (dir / "data").string(),
        "--log",     log.string(),     "--seconds",  "600"};
    const pid_t first = StartGame(args, output, WindowEnv());
    ASSERT_TRUE(WaitForText(log, "First frame shown", 60)) << ReadText(output);
    const Result second = Windowed({"--seconds", "1"}, (dir / "second.log").string());
    EXPECT_EQ(second.status, 3) << second.output;
    EXPECT_TRUE(Has(second.output, "puzzlebox: the game is already running (its data directory " +
                                       (dir / "data").string() +
                                       " is in use by another run of the game (process " +
                                       std::to_string(first) + "))"))
        << second.output;
    // By now the menu is still and the window asleep in its wait for events: the signal
    // must end that wait.
    ::sleep(2);
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_EQ(FinishGame(first, 30), 143) << ReadText(output);
    const std::string text = ReadText(log);
    EXPECT_TRUE(Has(text, "[app] Stopped by SIGTERM.")) << text;
    EXPECT_TRUE(Has(text, "[app] Ran ")) << text;
    EXPECT_LT(FramesRun(text), 120) << "the window slept while still: " << text;
}

TEST_F(WindowRun, AStillWindowSleepsUntilItsNextTimer) {
    // A room that shows its lid by a command delayed 1.5 s, and nothing else that moves:
    // the window sleeps between the level's start and that timer, then until the end.
    const fs::path content = dir / "content";
    fs::copy(Content, content, fs::copy_options::recursive);
    std::ofstream(content / "Prefab" / "Level" / "Level_21.json") << R"({
      "name": "Level_21", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Scripts/Level_21"}],
      "children": [
        {"name": "Lid", "active": false, "rect": {"size": [380, 60]},
         "components": [{"type": "Engine.Image", "color": "#d8a47f"}]}]})";
    std::ofstream(content / "Scripts" / "Level_21.script.json") << R"({"type": "scene_data",
      "execs": [{"name": "init", "execs": [{"cmds": [
        {"name": "SetVisible", "args": ["Lid", "true"], "delay": 1.5}]}]}]})";
    const fs::path shot = dir / "still.png";
    const std::string log = (dir / "still.log").string();
    std::vector<std::string> command = {"env",
                                        "DISPLAY=" + display,
                                        "SDL_VIDEODRIVER=x11",
                                        "XDG_CACHE_HOME=" + (dir / "cache").string(),
                                        "LSAN_OPTIONS=suppressions=" + Suppressions(),
                                        Binary.string(),
                                        "--content",
                                        content.string(),
                                        "--data-dir",
                                        (dir / "data").string(),
                                        "--log",
                                        log,
                                        "--level",
                                        "Level_21",
                                        "--seconds",
                                        "3",
                                        "--screenshot",
                                        shot.string()};
    const Result result = RunGame(command, false);
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("[shell] Loaded Prefab/Level/Level_21 in "), std::string::npos) << text;
    // 180 frames at 60 a second; the overlay's fade and the level's start take a few dozen.
    const int frames = FramesRun(text);
    EXPECT_GT(frames, 0) << text;
    EXPECT_LT(frames, 90) << text;
    EXPECT_NE(text.find("3.000 s of game time"), std::string::npos) << text;
    const Picture picture(shot);
    ASSERT_TRUE(picture.Loaded());
    ExpectNear(picture.At(picture.Width() / 2, picture.Height() / 2), {0xd8, 0xa4, 0x7f},
               "the lid the timer showed");
}

}  // namespace
