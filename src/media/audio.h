// The game's single player of named sound clips. It sits on the shell's object with an audio
// source; the shell hands it to Game::GameAudio() when it starts. It plays one clip at a time.
// Nothing plays, and nothing is stopped, while the "sound" setting is 0.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"

namespace Puzzle {

// A named clip, authored inside Audio::clips.
struct AudioInstance {
    std::string name;
    const Engine::AudioClip* clip = nullptr;
};

class Audio : public Engine::Component {
public:
    std::vector<AudioInstance> clips;  // searched in order; the first of a name wins

    // Cuts off whatever plays and plays the clip of that name; an unknown name leaves the
    // current sound playing.
    void PlayAudio(const std::string& name, bool loop);
    void StopAudio();
};

}  // namespace Puzzle
