// Sits on a movie's object inside a level template. Its operations are called by name from
// the movie's own animation events and from authored controls, so their names are fixed.
#pragma once

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/resources.h"

namespace Util {

class MovieHelper : public Engine::Component {
public:
    // The animator whose triggers start the movie's parts; may be on another object.
    Engine::Ref<Engine::Animator> animator;
    std::vector<const Engine::AudioClip*> audioClips;  // sound effects by index

    void Deactive();                           // deactivates its own object
    void PlayMovie(const std::string& movie);  // sets the trigger on `animator`
    // These act on the animator and audio source of its own object, when there is one.
    void Stop();
    void Pause();
    void Resume();
    void SetSpeed(float speed);
    void PlaySound();             // the clip authored on the audio source, if sound is on
    void PlaySoundAt(int index);  // audioClips[index] once, on top, if sound is on
};

}  // namespace Util
