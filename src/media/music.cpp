/*
 * Turns a level template's path into a clip path and loops that clip on the owner's audio source.
 * PlayFor swaps the clip, while Refresh only stops or restarts the one already loaded. Both ask
 * Allowed before they start anything.
 */
#include "media/music.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "player/player.h"

namespace Puzzle {

// "Prefab/Level/Level_7" gives "Music/Level_7"; "Level_0", an empty path or one ending in a slash
// gives the menu clip.
std::string Music::ClipFor(std::string_view templatePath) {
    const std::size_t slash = templatePath.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? templatePath : templatePath.substr(slash + 1);
    if (name.empty() || name == "Level_0") return std::string(menuClip);
    return "Music/" + std::string(name);
}

bool Music::Allowed() {
    const bool music = !Player::HasSetting(SettingMusic) || Player::GetSetting(SettingMusic) != 0;
    return music && Player::GetSetting(Player::SettingSound) != 0;
}

void Music::PlayFor(std::string_view templatePath) {
    const std::string clip = ClipFor(templatePath);
    auto* source = Owner().GetComponent<Engine::AudioSource>();
    if (!source) return;
    if (clip == current && source->IsPlaying()) return;
    current = clip;
    Engine::Resources& resources = GetWorld().GetResources();
    // A room without a loop is quiet, without a line in the log for each visit.
    source->Stop();
    source->clip =
        resources.Resolve(clip, {".ogg", ".wav"}) ? resources.LoadAudioClip(clip) : nullptr;
    source->loop = true;
    // The clip stays assigned even when the settings forbid playing, so that Refresh can start it
    // once they allow it.
    if (source->clip && Allowed()) source->Play();
}

void Music::Refresh() {
    auto* source = Owner().GetComponent<Engine::AudioSource>();
    if (!source) return;
    if (!Allowed()) {
        source->Stop();
    } else if (source->clip && !source->IsPlaying()) {
        source->Play();
    }
}

}  // namespace Puzzle
