// Sound through SDL_mixer: clips decoded on first play and kept in AudioClip::playerData,
// one mixer channel a voice, several voices at once.
#pragma once

#include <string>
#include <vector>

#include "engine/audio.h"

namespace Frontend {

class MixerAudioOutput final : public Engine::AudioOutput {
public:
    MixerAudioOutput() = default;
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    // Opens the audio device (SDL's audio subsystem must be up). False with error set when
    // there is none; the game then plays silently.
    bool Open(std::string* error);
    bool IsOpen() const { return open; }

    Voice Play(const Engine::AudioClip& clip, bool loop, float volume) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;

private:
    int ChannelOf(Voice voice) const;

    bool open = false;
    std::vector<Voice> channelVoice;  // the voice each channel plays, 0 for none
    Voice next = 1;
};

}  // namespace Frontend
