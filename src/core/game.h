// The registry of process-wide game components. The slots do not own what they hold.
#pragma once

#include <utility>

#include "engine/ref.h"

namespace Loca {
class LocaManager;
}

namespace Puzzle {

namespace Core {
class Scene;
}
namespace UI {
class GameUI;
}
class Audio;

class Game {
public:
    // Read as null once the component is gone. Setters take a Ref so that this header
    // needs none of the four types complete.
    static Core::Scene* ActiveScene() { return activeScene.Get(); }
    static void SetActiveScene(Engine::Ref<Core::Scene> value) { activeScene = std::move(value); }
    static UI::GameUI* UI() { return ui.Get(); }
    static void SetUI(Engine::Ref<UI::GameUI> value) { ui = std::move(value); }
    static Audio* GameAudio() { return gameAudio.Get(); }
    static void SetGameAudio(Engine::Ref<Audio> value) { gameAudio = std::move(value); }
    static Loca::LocaManager* Loca() { return loca.Get(); }
    static void SetLoca(Engine::Ref<Loca::LocaManager> value) { loca = std::move(value); }

private:
    static inline Engine::Ref<Core::Scene> activeScene;
    static inline Engine::Ref<UI::GameUI> ui;
    static inline Engine::Ref<Audio> gameAudio;
    static inline Engine::Ref<Loca::LocaManager> loca;
};

}  // namespace Puzzle
