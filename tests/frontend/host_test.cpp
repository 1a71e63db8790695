// The host headless: SDL events pushed as a window would send them become pointer events
// and device tilt, and the mixer plays several clips at once on SDL's dummy driver.
#include "frontend/host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "frontend/replay.h"

namespace {

namespace fs = std::filesystem;

// SDL events are pushed into SDL's queue, Host::PumpEvents turns them into input, and the tests
// read the effect from a click counter, the device's acceleration, a recorded replay or the
// canvas. The fixture starts one headless host and one world holding a single target with this
// probe on it. Input has to be pumped before the world steps, and a redraw is asked for after
// both. The mixer test needs no events and talks to the host's audio output directly.
class ClickProbe : public Engine::Component, public Engine::IPointerClickHandler {
public:
    void OnPointerClick(Engine::PointerEventData& event) override {
        ++clicks;
        pointer = event.pointerId;
    }
    int clicks = 0;
    // No click yet; the mouse is expected as 0 and the first finger as 1.
    int pointer = -1;
};

class HostTest : public testing::Test {
protected:
    void SetUp() override {
        Frontend::Host::Config config;
        config.headless = true;
        std::string error;
        ASSERT_TRUE(host.Start(config, &error)) << error;
        Engine::SceneObject& target = world.Root().AddChild("Target");
        // With both anchors in the bottom left corner, the size and position below are plain
        // canvas units.
        target.Rect().SetAnchorMin({0, 0});
        target.Rect().SetAnchorMax({0, 0});
        target.Rect().SetSizeDelta({200, 200});
        // On a canvas 1920 high, y 1620 from the bottom is 1920 - 1620 = 300 from the top, so the
        // target covers 200 to 400 on both axes in window pixels.
        target.Rect().SetAnchoredPosition({300, 1620});  // top-left quarter, y up
        target.AddComponent<Engine::Image>();
        // The scene object keeps the component; this pointer is only borrowed and is good as long
        // as the world is.
        probe = &target.AddComponent<ClickProbe>();
    }
    void Push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        // SDL_Event is a union, so a motion event needs its position written through its own
        // member.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        }
        // SDL copies the event into its queue, so the local may go out of scope. Nothing reacts
        // until the next pump.
        SDL_PushEvent(&e);
    }
    // A failed assertion here leaves only this helper, not the test that called it.
    void Frame() {
        ASSERT_TRUE(host.PumpEvents(world, nullptr));
        world.Step(1 / 60.0f);
    }
    Frontend::Host host;
    Engine::World world;
    ClickProbe* probe = nullptr;
};

TEST_F(HostTest, RefreshDrawsTheCanvasOnlyWhenTheSceneChanged) {
    probe->Owner().AddComponent<Engine::Text>().text = "Target";
    Frame();
    EXPECT_TRUE(host.Refresh(world));
    // Stepping the world alone must not count as a change.
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_FALSE(host.Refresh(world)) << "a still scene, frame " << i;
    }
    probe->Owner().Rect().SetAnchoredPosition({310, 1620});
    Frame();
    EXPECT_TRUE(host.Refresh(world));
    Frame();
    EXPECT_FALSE(host.Refresh(world));
    // A lost render target is drawn anew.
    SDL_Event reset{};
    // The scene itself stays as it was, so only this event can cause the redraw.
    reset.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&reset);
    Frame();
    EXPECT_TRUE(host.Refresh(world));
}

TEST_F(HostTest, MouseAndFingersBecomePointerEvents) {
    // Window pixels, y down: (300, 300) is the target's centre.
    Push(SDL_MOUSEBUTTONDOWN, 300, 300);
    Frame();
    Push(SDL_MOUSEBUTTONUP, 300, 300);
    Frame();
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_EQ(probe->pointer, 0);

    // A press that leaves the target is no click.
    Push(SDL_MOUSEBUTTONDOWN, 300, 300);
    Frame();
    // Far outside the target's 200 to 400, so the release that follows must leave the count at 1.
    Push(SDL_MOUSEMOTION, 700, 900);
    Frame();
    Push(SDL_MOUSEBUTTONUP, 700, 900);
    Frame();
    EXPECT_EQ(probe->clicks, 1);

    // A finger is a pointer of its own; its position is a fraction of the window.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL's own finger id is arbitrary; the probe must see pointer 1, not 77.
    finger.tfinger.fingerId = 77;
    // The fractions are of a 1080 by 1920 window, so this is again the target's centre at (300,
    // 300).
    finger.tfinger.x = 300 / 1080.0f;
    finger.tfinger.y = 300 / 1920.0f;
    SDL_PushEvent(&finger);
    Frame();
    // The same struct is reused, so the release keeps the finger's id and position and completes a
    // click.
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    Frame();
    EXPECT_EQ(probe->clicks, 2);
    EXPECT_EQ(probe->pointer, 1);
}

// A held key turns the device all the way to its side (gravity is 1 g on any axis at most),
// so that the tilt puzzles can be played with the keys; releasing it rests the device.
TEST_F(HostTest, ArrowKeysTiltTheDeviceAndAreRecorded) {
    const fs::path file =
        fs::temp_directory_path() / ("puzzlebox_host_" + std::to_string(::getpid()) + ".replay");
    Frontend::ReplayRecorder recorder;
    ASSERT_TRUE(recorder.Open(file.string(), ""));
    // Sends one key change and reads the tilt right after the pump, with no world step. Held keys
    // carry over from call to call, so the order of the calls below matters.
    const auto press = [&](SDL_Keycode sym, bool down) {
        SDL_Event key{};
        key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        key.key.keysym.sym = sym;
        SDL_PushEvent(&key);
        EXPECT_TRUE(host.PumpEvents(world, &recorder));
        return Engine::Device::Acceleration();
    };
    // At rest the device reads (0, -1, 0). Left only sets x to -1, while Up turns y from -1 to 1,
    // and each release puts back its own axis alone.
    EXPECT_EQ(press(SDLK_LEFT, true), (Engine::Vec3{-1, -1, 0}));
    EXPECT_EQ(press(SDLK_UP, true), (Engine::Vec3{-1, 1, 0})) << "turned over, top down";
    EXPECT_EQ(press(SDLK_LEFT, false), (Engine::Vec3{0, 1, 0}));
    EXPECT_EQ(press(SDLK_UP, false), (Engine::Vec3{0, -1, 0}));
    // The recording has to be closed before it is read back.
    recorder.Close();
    std::string error;
    const auto replay = Frontend::LoadReplay(file.string(), &error);
    // Removed before the assertions, so a failing one leaves no file behind; the commands are
    // already in memory.
    fs::remove(file);
    ASSERT_TRUE(replay) << error;
    // Four key changes, four commands: one for each press and each release.
    ASSERT_EQ(replay->commands.size(), 4u);
    EXPECT_EQ(replay->commands[0].acceleration, (Engine::Vec3{-1, -1, 0}));
    EXPECT_EQ(replay->commands[1].acceleration, (Engine::Vec3{-1, 1, 0}));
    EXPECT_EQ(replay->commands[3].acceleration, (Engine::Vec3{0, -1, 0}));
}

TEST_F(HostTest, EscapeAndThePhonesBackKeyAreOneBackPressEachAndAreRecorded) {
    const fs::path file =
        fs::temp_directory_path() / ("puzzlebox_back_" + std::to_string(::getpid()) + ".replay");
    Frontend::ReplayRecorder recorder;
    ASSERT_TRUE(recorder.Open(file.string(), ""));
    EXPECT_FALSE(host.TakeBackKey());
    for (const SDL_Keycode sym : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = sym;
        SDL_PushEvent(&key);
        key.key.repeat = 1;  // held down: still one press
        SDL_PushEvent(&key);
        key.type = SDL_KEYUP;
        key.key.repeat = 0;
        SDL_PushEvent(&key);
        ASSERT_TRUE(host.PumpEvents(world, &recorder)) << "Back does not close the window itself";
        // Taking the press also clears it, so the second call finds nothing even though a repeat
        // was queued as well.
        EXPECT_TRUE(host.TakeBackKey()) << sym;
        EXPECT_FALSE(host.TakeBackKey()) << sym;
    }
    recorder.Close();
    std::string error;
    const auto replay = Frontend::LoadReplay(file.string(), &error);
    fs::remove(file);
    ASSERT_TRUE(replay) << error;
    int backs = 0;
    for (const Frontend::ReplayCommand& command : replay->commands)
        backs += command.kind == Frontend::ReplayCommand::Kind::Back;
    // One for each of the two keys; counting the repeats too would give 4.
    EXPECT_EQ(backs, 2);
}

TEST_F(HostTest, MixerPlaysSeveralClipsLoopsAndStops) {
    ASSERT_TRUE(host.HasSound()) << "the dummy driver always opens";
    // Has to exist before the first Play, or the line checked at the end would be missed.
    Engine::LogCapture log;
    Engine::AudioOutput& out = host.Audio();
    Engine::Resources resources(fs::path(PUZZLEBOX_SOURCE_DIR) / "content");
    const Engine::AudioClip* click = resources.LoadAudioClip("Sounds/click");  // 40 ms
    const Engine::AudioClip* win = resources.LoadAudioClip("Sounds/win");
    ASSERT_TRUE(click && win);
    const auto once = out.Play(*click, false, 1);
    const auto loop = out.Play(*win, true, 0.5f);
    const auto other = out.Play(*win, false, 1);
    // Play returns a number for the voice, and 0 stands for none.
    ASSERT_NE(once, 0);
    ASSERT_NE(loop, 0);
    EXPECT_NE(once, loop);
    // Both voices play the same clip, so a voice is told apart by its number and not by its clip.
    EXPECT_TRUE(out.IsPlaying(loop) && out.IsPlaying(other));
    out.Stop(other);
    EXPECT_FALSE(out.IsPlaying(other));
    EXPECT_TRUE(out.IsPlaying(loop)) << "stopping one voice leaves the others";
    // The dummy driver mixes in real time; a loaded machine may take a while.
    for (int i = 0; i < 300 && out.IsPlaying(once); ++i) {
        // At most 300 waits of 10 ms, about 3 seconds for a clip of 40 ms; the loop ends as soon
        // as the clip does.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(out.IsPlaying(once)) << "a one-shot ends by itself";
    EXPECT_TRUE(out.IsPlaying(loop)) << "a loop goes on";
    out.Stop(loop);
    EXPECT_FALSE(out.IsPlaying(loop));
    out.Stop(loop);  // twice is harmless
    EXPECT_FALSE(out.IsPlaying(0));
    EXPECT_TRUE(log.Contains("Playing Sounds/win (loop)"));
}

}  // namespace
