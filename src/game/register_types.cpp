/*
 * Tells the engine's type registry which component kinds exist and which of their fields and
 * methods can be reached by name, then installs the script vocabulary. The engine's own kinds go
 * in first, then the core and media kinds listed here, then those of the element, puzzle,
 * localisation and UI modules.
 */
#include "game/register_types.h"

#include <utility>

#include "core/scene.h"
#include "core/vocabulary.h"
#include "elements/element_types.h"
#include "engine/registry.h"
#include "engine/widgets.h"
#include "game/actions.h"
#include "game/conditions.h"
#include "loca/loca_types.h"
#include "media/audio.h"
#include "media/movie_helper.h"
#include "media/music.h"
#include "puzzles/puzzle_types.h"
#include "ui/ui_types.h"

namespace Puzzle {

void RegisterGameTypes() {
    static bool registered = false;
    // The flag is set before the work starts, so a second call returns at once, even one made
    // during registration.
    if (std::exchange(registered, true)) return;

    Engine::RegisterEngineTypes();
    auto& registry = Engine::TypeRegistry::Instance();

    registry.Register<Core::Scene>("Puzzle.Core.Scene")
        .Field("configAsset", &Core::Scene::configAsset)
        .Method("Run", &Core::Scene::Run);

    // AudioInstance is a plain struct and not a component, hence RegisterRecord; Audio::clips
    // holds a list of them.
    registry.RegisterRecord<AudioInstance>("Puzzle.AudioInstance")
        .Field("name", &AudioInstance::name)
        .Field("clip", &AudioInstance::clip);
    registry.Register<Audio>("Puzzle.Audio")
        .Field("clips", &Audio::clips)
        .Method("StopAudio", &Audio::StopAudio);
    registry.Register<Music>("Puzzle.Music");

    // Animation events and authored controls call these methods by the quoted names, so a renamed
    // C++ member must keep its string.
    registry.Register<Util::MovieHelper>("Util.MovieHelper")
        .Field("animator", &Util::MovieHelper::animator)
        .Field("audioClips", &Util::MovieHelper::audioClips)
        .Method("Deactive", &Util::MovieHelper::Deactive)
        .Method("PlayMovie", &Util::MovieHelper::PlayMovie)
        .Method("Stop", &Util::MovieHelper::Stop)
        .Method("Pause", &Util::MovieHelper::Pause)
        .Method("Resume", &Util::MovieHelper::Resume)
        .Method("SetSpeed", &Util::MovieHelper::SetSpeed)
        .Method("PlaySound", &Util::MovieHelper::PlaySound)
        .Method("PlaySoundAt", &Util::MovieHelper::PlaySoundAt);

    Elements::RegisterElementTypes();
    Puzzles::RegisterPuzzleTypes();
    Loca::RegisterLocaTypes();
    UI::RegisterUiTypes();

    Core::Action::Install(GameActions());
    Core::Condition::Install(GameConditions());
}

}  // namespace Puzzle
