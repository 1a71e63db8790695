// The quiet music loop under the sound effects: one per room ("Music/Level_7"), one for the
// menu and the level list ("Music/Menu"). It sits on its own object with an audio source,
// beside the sound player, and plays while both the "sound" and the "music" settings are
// on; a missing "music" setting reads as on. A room without a loop is silent.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"

namespace Puzzle {

class Music : public Engine::Component {
public:
    static constexpr std::string_view SettingMusic = "music";
    static constexpr std::string_view menuClip = "Music/Menu";

    // The loop for a level template's path ("Prefab/Level/Level_7" or the menu's "_0").
    static std::string ClipFor(std::string_view templatePath);
    // Whether the settings let music play.
    static bool Allowed();

    // Starts the loop for that template, unless it is already the one playing.
    void PlayFor(std::string_view templatePath);
    // Follows the settings: stops, or starts the current loop again.
    void Refresh();
    const std::string& Current() const { return current; }

private:
    std::string current;  // the clip's resource path; empty: none
};

}  // namespace Puzzle
