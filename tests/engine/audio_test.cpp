// Audio sources over a recording output: clip, loop, play, stop, one-shots, destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "widget_fixture.h"

namespace {

// Routes the world's sound into a recorder, so the tests compare the order of plays and stops as
// text.
class Audio : public WidgetTest::WidgetWorld {
protected:
    Audio() { world.SetAudioOutput(&output); }
    // Members of this class are destroyed before the base that holds the world, so the output is
    // detached here; otherwise the world would keep a pointer to a dead recorder.
    ~Audio() override { world.SetAudioOutput(nullptr); }

    // "play Sound/Music loop", "stop Sound/Music", ...
    std::vector<std::string> Heard() const {
        std::vector<std::string> lines;
        for (const auto& e : output.Events()) {
            lines.push_back(e.what + " " + e.clip + (e.loop ? " loop" : ""));
        }
        return lines;
    }

    Engine::RecordingAudioOutput output;
};

TEST_F(Audio, SourcePlaysLoopsStopsAndOneShotsPlayOnTop) {
    Engine::SceneObject& speaker = Load(R"({"name": "Speaker", "components": [
        {"type": "Engine.AudioSource", "clip": "Sound/Music", "loop": true,
         "playOnAwake": true, "volume": 0.5}]})");
    auto* source = speaker.GetComponent<Engine::AudioSource>();
    // playOnAwake takes effect during Load, before any step.
    EXPECT_EQ(Heard(), std::vector<std::string>{"play Sound/Music loop"});
    EXPECT_FLOAT_EQ(output.Events().back().volume, 0.5f);
    EXPECT_TRUE(source->IsPlaying());

    const Engine::AudioClip* click = world.GetResources().LoadAudioClip("Sound/Click");
    ASSERT_NE(click, nullptr);
    source->PlayOneShot(*click);
    // Play starts over: what played stops first. Stop leaves the one-shot alone.
    source->Play();
    // IsPlaying covers the source's own clip only, so it turns false here while the one-shot is
    // still sounding.
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(Heard(), (std::vector<std::string>{"play Sound/Music loop", "play Sound/Click",
                                                 "stop Sound/Music", "play Sound/Music loop",
                                                 "stop Sound/Music"}));
    EXPECT_EQ(output.Playing(), std::vector<std::string>{"Sound/Click"});

    // By name, as a movie's event would; then the object goes and takes its sound along.
    output.Clear();
    // The recorder adds " loop" only for looping plays, so the next play is expected without it.
    source->loop = false;
    EXPECT_TRUE(source->CallMethod("Play"));
    speaker.Destroy();
    // Destroy is carried out at the end of the frame, so the stops, the lingering one-shot's
    // included, need this step.
    world.Step(0.1f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"play Sound/Music", "stop Sound/Music",
                                                 "stop Sound/Click"}));
    EXPECT_TRUE(output.Playing().empty());
}

// Hiding through an ancestor and disabling the component must act alike: both silence the source,
// and playOnAwake alone decides whether it starts again.
TEST_F(Audio, AHiddenOrDisabledSourceFallsSilentAndPlaysOnAwakeWhenBack) {
    Engine::SceneObject& room = Load(R"({"name": "Room", "children": [{"name": "Speaker",
        "components": [{"type": "Engine.AudioSource", "clip": "Sound/Music", "loop": true,
                        "playOnAwake": true}]}]})");
    auto* source = room.FindChild("Speaker")->GetComponent<Engine::AudioSource>();
    const Engine::AudioClip* click = world.GetResources().LoadAudioClip("Sound/Click");
    ASSERT_NE(click, nullptr);
    source->PlayOneShot(*click);
    room.SetActive(false);  // an ancestor hidden
    EXPECT_TRUE(output.Playing().empty());
    EXPECT_FALSE(source->IsPlaying());
    // Only the source's own clip comes back; the one-shot cut off by hiding is not resumed.
    room.SetActive(true);
    EXPECT_EQ(output.Playing(), std::vector<std::string>{"Sound/Music"});

    output.Clear();
    source->SetEnabled(false);
    source->SetEnabled(true);
    // Clearing the flag does not stop the clip that is already playing. The stop comes from the
    // disable after it, which gives three events in all.
    source->playOnAwake = false;
    source->SetEnabled(false);
    source->SetEnabled(true);  // without playOnAwake it stays quiet
    EXPECT_EQ(Heard(), (std::vector<std::string>{"stop Sound/Music", "play Sound/Music loop",
                                                 "stop Sound/Music"}));
    EXPECT_TRUE(output.Playing().empty());

    // Asked to play while hidden or disabled, it stays silent.
    output.Clear();
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(*click);
    // A Play made while disabled is dropped and not saved for later: with playOnAwake now false,
    // enabling the source stays silent.
    source->SetEnabled(true);
    room.SetActive(false);
    source->Play();
    source->PlayOneShot(*click);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(output.Events().empty());
}

TEST_F(Audio, ASourceWithoutAClipPlaysNothing) {
    Engine::SceneObject& speaker = Load(R"({"name": "Speaker", "components": [
        {"type": "Engine.AudioSource", "clip": "Sound/Nothing", "playOnAwake": true}]})");
    auto* source = speaker.GetComponent<Engine::AudioSource>();
    EXPECT_EQ(source->clip, nullptr);  // a missing sound is not a load error
    // Both ways of starting, playOnAwake during the load and this explicit call, must do nothing
    // with a null clip.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(output.Events().empty());
}

}  // namespace
