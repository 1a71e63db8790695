// SDL_mixer output. Sections: decoding a clip on first play · opening the mixer · voices on
// mixer channels: playing, stopping, asking.
#include "frontend/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "engine/log.h"
#include "engine/resources.h"

namespace Frontend {
namespace {

constexpr int Channels = 16;

// The bundled sounds and music are all 22,050 Hz mono, and SDL_mixer keeps a decoded clip
// in the mixer's format: mixed at CD rate in stereo every clip took four times its samples
// (a level's loop 5.6 MB instead of 1.4). SDL converts the mix for the device as it plays.
// 512 samples keep the latency of 1,024 at twice the rate.
bool OpenMixer() {
    return Mix_OpenAudioDevice(22050, AUDIO_S16SYS, 1, 512, nullptr, 0) == 0;
}

// Decoded on first play. Mix_FreeChunk is safe after the mixer has closed, so the clip may
// outlive the output.
Mix_Chunk* ChunkOf(const Engine::AudioClip& clip) {
    if (!clip.playerData) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(clip.file, ec);
        Mix_Chunk* chunk = nullptr;
        if (!ec && size > Engine::Limits::kSoundBytes) {
            Engine::Log::Warning("audio", "Cannot load sound " + clip.path + " (" +
                                              clip.file.string() + "): " + std::to_string(size) +
                                              " bytes, more than the " +
                                              std::to_string(Engine::Limits::kSoundBytes) +
                                              " a sound file may hold");
        } else if (!(chunk = Mix_LoadWAV(clip.file.string().c_str()))) {
            Engine::Log::Warning("audio", "Cannot load sound " + clip.path + " (" +
                                              clip.file.string() + "): " + Mix_GetError());
        }
        clip.playerData = std::shared_ptr<Mix_Chunk>(chunk, [](Mix_Chunk* c) {
            if (c) Mix_FreeChunk(c);
        });
    }
    return static_cast<Mix_Chunk*>(clip.playerData.get());
}

}  // namespace

MixerAudioOutput::~MixerAudioOutput() {
    if (open && !resting) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
}

bool MixerAudioOutput::Open(std::string* error) {
    if (open) return true;
    if (!OpenMixer()) {
        if (error) *error = Mix_GetError();
        return false;
    }
    Mix_AllocateChannels(Channels);
    channelVoice.assign(Channels, 0);
    open = true;
    return true;
}

bool MixerAudioOutput::Reopen() {
    if (!resting) return true;
    if (!OpenMixer()) {
        Engine::Log::Warning("audio",
                             std::string("Cannot open the sound device again: ") + Mix_GetError());
        return false;
    }
    Mix_AllocateChannels(Channels);
    resting = false;
    quietSince = 0;
    return true;
}

double MixerAudioOutput::Rest() {
    constexpr double never = std::numeric_limits<double>::infinity();
    if (!open || resting) return never;
    const Uint64Ms now = SDL_GetTicks64();
    if (Mix_Playing(-1) > 0) {
        quietSince = 0;
        return 1.0;  // looked at again to see it end
    }
    if (quietSince == 0) quietSince = now;
    const double quiet = static_cast<double>(now - quietSince) / 1000;
    if (quiet < QuietSeconds) return QuietSeconds - quiet;
    Mix_CloseAudio();
    std::fill(channelVoice.begin(), channelVoice.end(), 0);
    resting = true;
    return never;
}

void MixerAudioOutput::ReleaseLongClips() {
    // A level's music is some 5 MB of samples: kept while it plays, let go when another
    // clip is decoded after it has stopped, so that the levels played do not add up.
    std::erase_if(longClips, [this](const LongClip& held) {
        const std::shared_ptr<void> data = held.data.lock();
        if (!data || data != held.clip->playerData) return true;  // gone already
        const auto* chunk = static_cast<const Mix_Chunk*>(data.get());
        for (int channel = 0; channel < static_cast<int>(channelVoice.size()); ++channel) {
            if (!resting && Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) return false;
        }
        held.clip->playerData.reset();
        return true;
    });
}

int MixerAudioOutput::ChannelOf(Voice voice) const {
    // 0 marks idle channels in channelVoice, so searching for it would match one of them.
    if (voice == 0) return -1;
    auto it = std::find(channelVoice.begin(), channelVoice.end(), voice);
    return it == channelVoice.end() ? -1 : static_cast<int>(it - channelVoice.begin());
}

Engine::AudioOutput::Voice MixerAudioOutput::Play(const Engine::AudioClip& clip, bool loop,
                                                  float volume) {
    if (!open || !Reopen()) return 0;
    quietSince = 0;
    if (!clip.playerData) ReleaseLongClips();
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    if (chunk->alen > LongClipBytes) longClips.push_back({&clip, clip.playerData});
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelVoice.size())) {
        Engine::Log::Warning("audio", "No free channel for " + clip.path + ".");
        return 0;
    }
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    const Voice voice = next++;
    channelVoice[static_cast<std::size_t>(channel)] = voice;
    Engine::Log::Info("audio", "Playing " + clip.path + (loop ? " (loop)" : ""));
    return voice;
}

void MixerAudioOutput::Stop(Voice voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0 || resting) return;
    Mix_HaltChannel(channel);
    channelVoice[static_cast<std::size_t>(channel)] = 0;
}

bool MixerAudioOutput::IsPlaying(Voice voice) const {
    const int channel = ChannelOf(voice);
    return channel >= 0 && !resting && Mix_Playing(channel) != 0;
}

}  // namespace Frontend
