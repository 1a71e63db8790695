// Audio sources and the recording output used by tests.
#include "engine/audio.h"

#include <algorithm>

#include "engine/world.h"

namespace Engine {

// Voice numbers count up from 1 and are not handed out twice, so 0 stays free to mean no voice.
// The event and the entry in the playing list carry the same number, which lets a later Stop find
// its clip.
AudioOutput::Voice RecordingAudioOutput::Play(const AudioClip& clip, bool loop, float volume) {
    const Voice voice = next++;
    events.push_back({"play", clip.path, loop, volume, voice});
    playing.emplace_back(voice, clip.path);
    return voice;
}

// A voice that is not in the list, 0 included, records nothing, so stopping the same voice twice
// leaves one "stop" event.
void RecordingAudioOutput::Stop(Voice voice) {
    const auto it = std::find_if(playing.begin(), playing.end(),
                                 [voice](const auto& p) { return p.first == voice; });
    if (it == playing.end()) return;
    // Recorded before the erase, because the clip path is read from the entry that the erase
    // removes.
    events.push_back({"stop", it->second, false, 1, voice});
    playing.erase(it);
}

bool RecordingAudioOutput::IsPlaying(Voice voice) const {
    return voice != 0 && std::any_of(playing.begin(), playing.end(),
                                     [voice](const auto& p) { return p.first == voice; });
}

std::vector<std::string> RecordingAudioOutput::Playing() const {
    std::vector<std::string> out;
    for (const auto& p : playing)
        out.push_back(p.second);
    return out;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Silence();
}

// Already silent when it was live, but Play may have been called while it was hidden.
void AudioSource::OnDestroy() {
    Silence();
}

void AudioSource::Silence() {
    AudioOutput& out = GetWorld().Audio();
    Stop();
    for (const AudioOutput::Voice shot : oneShots)
        out.Stop(shot);
    oneShots.clear();
}

// A hidden or disabled source is silent: playing it does nothing.
void AudioSource::Play() {
    // Comes before the checks, so a call with no clip or on a hidden source still ends the
    // previous voice.
    Stop();
    if (!clip || !IsActiveAndEnabled()) return;
    voice = GetWorld().Audio().Play(*clip, loop, volume);
}

void AudioSource::Stop() {
    if (voice != 0) GetWorld().Audio().Stop(voice);
    voice = 0;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot) {
    if (!IsActiveAndEnabled()) return;
    AudioOutput& out = GetWorld().Audio();
    // Forgets shots that have ended, so the list does not grow with every shot played.
    std::erase_if(oneShots, [&out](AudioOutput::Voice v) { return !out.IsPlaying(v); });
    if (const AudioOutput::Voice shot = out.Play(oneShot, false, volume)) {
        oneShots.push_back(shot);
    }
}

bool AudioSource::IsPlaying() const {
    // A clip can end by itself while its number is still held here, so the output has the last
    // word.
    return voice != 0 && GetWorld().Audio().IsPlaying(voice);
}

}  // namespace Engine
