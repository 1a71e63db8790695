/*
 * Checks replays from text to played frames and back from recorded input to text. ParseReplay
 * turns each line into a command with its line number, or fails with a message in the caller's
 * error string. ReplayRecorder writes a file that LoadReplay must read back as the same input.
 * Points can be canvas pixels, which are flipped to and from screen space, or names, which are
 * looked up among the active objects of a world. ReplayPlayer runs the commands by calling a frame
 * hook.
 */
#include "frontend/replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/device.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

using Frontend::ParseReplay;
using Frontend::ReplayCommand;
using Kind = ReplayCommand::Kind;

TEST(ReplayParse, EveryCommand) {
    std::string error;
    const auto replay = ParseReplay(
        "# a comment\n"
        "\n"
        "wait 0.5\n"
        "tap 100 200   # trailing comment\n"
        "drag @Key 540.5 960 1.5\n"
        "drag 1 2 3 4\n"
        "down @A\r\n"
        "move 10 20\n"
        "up 10 20\n"
        "accel 0.25 -1 0\n"
        "screenshot shots/end.png\n"
        "back\n",
        "walk.replay", &error);
    ASSERT_TRUE(replay) << error;
    const auto& c = replay->commands;
    // An assertion rather than an expectation, because the indexing below would run past the end
    // if commands were missing.
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].seconds, 0.5f);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::Tap);
    EXPECT_EQ(c[1].points[0].pixel, (Engine::Vec2{100, 200}));
    EXPECT_EQ(c[2].kind, Kind::Drag);
    EXPECT_EQ(c[2].points[0].name, "Key");
    // The two ends of a drag are independent: here the first is a name and the second a pixel
    // position.
    EXPECT_EQ(c[2].points[1].pixel, (Engine::Vec2{540.5f, 960}));
    EXPECT_EQ(c[2].seconds, 1.5f);
    EXPECT_EQ(c[3].seconds, 0.3f) << "drag without seconds takes 0.3 s";
    EXPECT_EQ(c[4].kind, Kind::Down);
    EXPECT_EQ(c[4].points[0].name, "A");
    EXPECT_EQ(c[5].kind, Kind::Move);
    EXPECT_EQ(c[6].kind, Kind::Up);
    EXPECT_EQ(c[7].kind, Kind::Accel);
    EXPECT_EQ(c[7].acceleration, (Engine::Vec3{0.25f, -1, 0}));
    EXPECT_EQ(c[8].kind, Kind::Screenshot);
    EXPECT_EQ(c[8].file, "shots/end.png");
    EXPECT_EQ(c[9].kind, Kind::Back);
}

TEST(ReplayParse, ErrorsNameTheLine) {
    // Out-of-range times are quoted as written, such as 1e30, while a negative one gets the
    // general message. Unknown commands are made printable: byte 1 appears as \x01, and 500 bytes
    // are cut to 120 with the full length added. When two lines are bad, the first is the one
    // reported.
    const std::pair<std::string, std::string> cases[] = {
        {"jump 1 2", "r:1: unknown command 'jump'"},
        {"wait", "r:1: 'wait' expects a number of seconds"},
        {"wait -1", "r:1: 'wait' expects a number of seconds"},
        {"wait 1 2", "r:1: 'wait' expects a number of seconds"},
        {"\n\ntap 1", "r:3: 'tap' expects a point: X Y or @NAME"},
        {"tap @", "r:1: 'tap' expects a point: X Y or @NAME"},
        {"tap 1 2 3", "r:1: 'tap' expects a point: X Y or @NAME"},
        {"tap x y", "r:1: 'tap' expects a point: X Y or @NAME"},
        {"drag 1 2", "r:1: 'drag' expects two points and optional seconds"},
        {"drag 1 2 3 4 five", "r:1: 'drag' expects two points and optional seconds"},
        {"accel 0 -1", "r:1: 'accel' expects X Y Z"},
        {"back @Door", "r:1: 'back' expects nothing after it"},
        {"wait 1e30", "r:1: 'wait' time 1e30 is out of range (0 to 3600 seconds)"},
        {"wait 3600.5", "r:1: 'wait' time 3600.5 is out of range (0 to 3600 seconds)"},
        {"drag 1 2 3 4 4e9", "r:1: 'drag' time 4e9 is out of range (0 to 3600 seconds)"},
        {"\x01\n" + std::string(500, 'v'), "r:1: unknown command '\\x01'"},
        {std::string(500, 'v'),
         "r:1: unknown command '" + std::string(120, 'v') + "... (500 bytes)'"},
        {"screenshot", "r:1: 'screenshot' expects one file name"},
        {"key", "r:1: 'key' expects F1, F2 or F3"},
        {"key F4", "r:1: 'key' expects F1, F2 or F3"},
        {"screenshot /etc/out.png",
         "r:1: screenshot file must be a relative path ending in .png, without '..'"},
        {"screenshot ../out.png",
         "r:1: screenshot file must be a relative path ending in .png, without '..'"},
        {"screenshot a/../../out.png",
         "r:1: screenshot file must be a relative path ending in .png, without '..'"},
        {"screenshot out.txt",
         "r:1: screenshot file must be a relative path ending in .png, without '..'"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseReplay(text, "r", &error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

// Canvas y runs down and screen y runs up on a height of 1920, so y becomes 1920 - y and x stays.
// The same step undoes itself: 44 gives 1876, which gives 44 again.
TEST(ReplayPoints, CanvasPixelsAreFlippedToScreenSpace) {
    EXPECT_EQ(Frontend::CanvasToScreen({100, 0}), (Engine::Vec2{100, 1920}));
    EXPECT_EQ(Frontend::CanvasToScreen({0, 1920}), (Engine::Vec2{0, 0}));
    EXPECT_EQ(Frontend::ScreenToCanvas(Frontend::CanvasToScreen({33, 44})), (Engine::Vec2{33, 44}));
}

TEST(ReplayRecorder, WritesWhatPlaysBack) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "puzzlebox_recorder_test.replay";
    {
        // The inner scope destroys the recorder before the file is loaded, so the reading does not
        // depend on a recorder that is still open.
        Frontend::ReplayRecorder recorder;
        ASSERT_TRUE(recorder.Open(file.string(), "Level_1"));
        // The recorder takes screen space but the file holds canvas pixels, so (100, 200) is
        // expected back unchanged below.
        recorder.Down(Frontend::CanvasToScreen({100, 200}), 1.0f);
        recorder.Move(Frontend::CanvasToScreen({150, 200}), 1.0f + 1 / 60.0f);
        recorder.Move(Frontend::CanvasToScreen({150, 200}), 1.0f + 2 / 60.0f);  // no change
        recorder.Up(Frontend::CanvasToScreen({150, 200}), 1.5f);
        recorder.Accel({0.5f, -1, 0}, 1.5f);
        recorder.Back(1.5f);
    }
    std::string error;
    const auto replay = Frontend::LoadReplay(file.string(), &error);
    // Removed before the first assertion on the result, so a failure does not leave the file
    // behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(replay) << error;
    const auto& c = replay->commands;
    // Wait, down, move, wait, up, accel, back. The repeated move is dropped, and the last three
    // share the time 1.5, so no wait stands between them.
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].seconds, 1.0f);
    EXPECT_EQ(c[1].kind, Kind::Down);
    EXPECT_EQ(c[1].points[0].pixel, (Engine::Vec2{100, 200}));
    EXPECT_EQ(c[2].kind, Kind::Move);
    EXPECT_EQ(c[3].kind, Kind::Wait);
    // Up comes 0.5 s after Down, but the wait is two sixtieths shorter, about 0.467 s. The
    // tolerance allows for rounding of the times.
    EXPECT_NEAR(c[3].seconds, 0.5f - 2 / 60.0f, 1e-3);
    EXPECT_EQ(c[4].kind, Kind::Up);
    EXPECT_EQ(c[4].points[0].pixel, (Engine::Vec2{150, 200}));
    EXPECT_EQ(c[5].kind, Kind::Accel);
    EXPECT_EQ(c[6].kind, Kind::Back);
}

// The search goes down a branch before moving to the next sibling, so the Target under A and B
// wins over the one directly under the root, although that one is nearer.
TEST(ReplayNames, FirstActiveObjectDepthFirst) {
    Engine::World world;
    Engine::SceneObject& a = world.Root().AddChild("A");
    Engine::SceneObject& hidden = a.AddChild("Target");
    hidden.SetActive(false);
    Engine::SceneObject& deep = a.AddChild("B").AddChild("Target");
    world.Root().AddChild("Target");
    EXPECT_EQ(Frontend::FindActiveByName(world.Root(), "Target"), &deep);
    // Switches off B, not the Target itself: an object under an inactive parent must be passed
    // over too. The search then falls through to the root's second child.
    deep.Parent()->SetActive(false);
    EXPECT_EQ(Frontend::FindActiveByName(world.Root(), "Target"), &world.Root().Child(1));
    EXPECT_EQ(Frontend::FindActiveByName(world.Root(), "Nothing"), nullptr);
}

}  // namespace

// A wait runs whole frames until at least its time has passed, however short it is.
TEST(ReplayPlayer, AWaitRunsAtLeastItsTime) {
    Engine::World world;
    // A frame lasts 1/60 s, about 0.01667 s, so 0.016 fits in one frame and 0.017 needs two. A
    // wait of 1 must give exactly 60, so rounding in the summed frame times may not add a 61st.
    const struct {
        const char* text;
        int frames;
    } cases[] = {{"wait 0\n", 0},     {"wait 0.00001\n", 1}, {"wait 0.016\n", 1},
                 {"wait 0.017\n", 2}, {"wait 1\n", 60},      {"wait 0.5\nwait 0.5\n", 60}};
    for (const auto& c : cases) {
        int frames = 0;
        Frontend::ReplayPlayer::Hooks hooks;
        // Counts the frame, then returns true through the comma operator. The other hooks stay
        // unset, as these replays contain nothing but waits.
        hooks.stepFrame = [&] { return ++frames, true; };
        std::string error;
        const auto replay = Frontend::ParseReplay(c.text, "test", &error);
        ASSERT_TRUE(replay) << error;
        Frontend::ReplayPlayer player(world, hooks, 1.0f / 60.0f);
        ASSERT_TRUE(player.Play(*replay, &error)) << error;
        EXPECT_EQ(frames, c.frames) << c.text;
    }
}
