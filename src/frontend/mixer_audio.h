// Sound through SDL_mixer: clips decoded on first play and kept in AudioClip::playerData,
// one mixer channel a voice, several voices at once.
#pragma once

#include <memory>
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

    // Closes the device once nothing has played for QuietSeconds (its thread wakes some 40
    // times a second even in silence); the next Play opens it again. Returns the seconds
    // until it should be asked again (infinity once closed, or while nothing can change).
    double Rest();
    static constexpr double QuietSeconds = 10;

    Voice Play(const Engine::AudioClip& clip, bool loop, float volume) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;

private:
    using Uint64Ms = unsigned long long;  // SDL_GetTicks64
    bool Reopen();
    // Long clips (music) decoded, whose samples go once they no longer play.
    static constexpr unsigned LongClipBytes = 512 * 1024;  // 12 s
    struct LongClip {
        const Engine::AudioClip* clip;
        std::weak_ptr<void> data;  // the clip's playerData when it was decoded
    };
    std::vector<LongClip> longClips;
    void ReleaseLongClips();
    int ChannelOf(Voice voice) const;

    bool open = false;     // a device was had: the game has sound
    bool resting = false;  // closed for quiet, opened again by the next Play
    Uint64Ms quietSince = 0;
    std::vector<Voice> channelVoice;  // the voice each channel plays, 0 for none
    Voice next = 1;
};

}  // namespace Frontend
