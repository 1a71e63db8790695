// Sound: audio sources on scene objects play clips through an output the front end gives
// the world (SDL_mixer in a window, a recording one in tests, a silent one otherwise).
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"

namespace Engine {

class AudioOutput {
public:
    using Voice = int;  // 0 is no voice
    virtual ~AudioOutput() = default;
    // Starts a clip; returns a voice to stop it by, or 0 when it cannot play.
    virtual Voice Play(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual bool IsPlaying(Voice voice) const = 0;
};

class SilentAudioOutput final : public AudioOutput {
public:
    Voice Play(const AudioClip&, bool, float) override { return 0; }
    void Stop(Voice) override {}
    bool IsPlaying(Voice) const override { return false; }
};

// Keeps a list of what was asked of it; voices play until stopped.
class RecordingAudioOutput final : public AudioOutput {
public:
    struct Event {
        std::string what;  // "play", "stop"
        std::string clip;  // resource path
        bool loop = false;
        float volume = 1;
        Voice voice = 0;
    };
    Voice Play(const AudioClip& clip, bool loop, float volume) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    const std::vector<Event>& Events() const { return events; }
    // Resource paths of the voices playing now, oldest first.
    std::vector<std::string> Playing() const;
    void Clear() { events.clear(); }

private:
    std::vector<Event> events;
    std::vector<std::pair<Voice, std::string>> playing;
    Voice next = 1;
};

// Registered as "Engine.AudioSource": fields clip, loop, playOnAwake, volume.
// Hidden (its object or an ancestor deactivated) or disabled, a source falls silent, its
// one-shots included; with playOnAwake it plays its clip from the beginning each time it
// becomes active and enabled again, the first time included.
class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Play();                                 // restarts the clip from its beginning
    void Stop();                                 // the main voice; one-shots live out their time
    void PlayOneShot(const AudioClip& oneShot);  // on top of what plays, never looped
    bool IsPlaying() const;                      // the main voice

private:
    AudioOutput::Voice voice = 0;
    // Kept so that a hidden or destroyed source falls silent, one-shots included.
    std::vector<AudioOutput::Voice> oneShots;
    void Silence();
};

}  // namespace Engine
