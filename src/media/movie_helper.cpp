/*
 * Small operations for a movie's animation events and controls. PlayMovie drives the referenced
 * animator, while the other animator and sound operations look up components on their own object
 * at each call and do nothing when one is missing. The sound setting is read only when a sound
 * starts.
 */
#include "media/movie_helper.h"

#include "engine/audio.h"
#include "engine/scene_object.h"
#include "player/player.h"

namespace Util {

namespace {

bool SoundOn() {
    return Puzzle::Player::GetSetting(Puzzle::Player::SettingSound) != 0;
}

}  // namespace

void MovieHelper::Deactive() {
    Owner().SetActive(false);
}

void MovieHelper::PlayMovie(const std::string& movie) {
    if (Engine::Animator* target = animator.Get()) target->SetTrigger(movie);
}

void MovieHelper::Stop() {
    if (auto* own = Owner().GetComponent<Engine::Animator>()) own->SetEnabled(false);
}

void MovieHelper::Pause() {
    // Pausing is the same as stopping: the animator is disabled, and Resume undoes either.
    Stop();
}

void MovieHelper::Resume() {
    if (auto* own = Owner().GetComponent<Engine::Animator>()) own->SetEnabled(true);
}

void MovieHelper::SetSpeed(float speed) {
    if (auto* own = Owner().GetComponent<Engine::Animator>()) own->speed = speed;
}

void MovieHelper::PlaySound() {
    if (!SoundOn()) return;
    if (auto* source = Owner().GetComponent<Engine::AudioSource>()) source->Play();
}

void MovieHelper::PlaySoundAt(int index) {
    if (!SoundOn()) return;
    // With three clips, 0 to 2 pass; an empty list refuses every index.
    if (index < 0 || static_cast<std::size_t>(index) >= audioClips.size()) return;
    const Engine::AudioClip* clip = audioClips[static_cast<std::size_t>(index)];
    auto* source = Owner().GetComponent<Engine::AudioSource>();
    // A null entry in the list is skipped silently.
    if (clip && source) source->PlayOneShot(*clip);
}

}  // namespace Util
