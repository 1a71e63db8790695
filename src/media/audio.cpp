/*
 * Plays named clips through the one audio source on the same object, so a new sound replaces the
 * old one; both methods read the player's sound setting afresh on each call.
 */
#include "media/audio.h"

#include "engine/audio.h"
#include "engine/scene_object.h"
#include "player/player.h"

namespace Puzzle {

void Audio::PlayAudio(const std::string& name, bool loop) {
    if (Player::GetSetting(Player::SettingSound) == 0) return;
    const AudioInstance* found = nullptr;
    for (const AudioInstance& instance : clips) {
        if (instance.name == name) {
            found = &instance;
            break;
        }
    }
    if (!found) return;
    auto* source = Owner().GetComponent<Engine::AudioSource>();
    if (!source) return;
    source->Stop();
    source->loop = loop;
    source->clip = found->clip;
    source->Play();
}

void Audio::StopAudio() {
    // With sound off a loop that was playing keeps playing until sound is on again.
    if (Player::GetSetting(Player::SettingSound) == 0) return;
    if (auto* source = Owner().GetComponent<Engine::AudioSource>()) {
        // PlayAudio sets loop again before each start, so clearing it here does not affect the
        // next sound.
        source->loop = false;
        source->Stop();
    }
}

}  // namespace Puzzle
