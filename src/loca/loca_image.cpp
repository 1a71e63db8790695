/*
 * Sets the widget's sprite on Awake, again once a manager is ready, and then on each change of
 * language.
 */
#include "loca/loca_image.h"

#include "core/game.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "loca/loca_manager.h"

namespace Loca {

void LocaImage::Awake() {
    UpdateImage();
}

void LocaImage::Start() {
    LocaManager::WhenReady(*this, [this](LocaManager& m) {
        manager = &m;
        m.AddOnChange(*this, [this] { UpdateImage(); });
        UpdateImage();
    });
}

void LocaImage::OnDestroy() {
    if (LocaManager* m = manager.Get()) m->RemoveOnChange(*this);
}

void LocaImage::UpdateImage() {
    auto* image = HasOwner() ? Owner().GetComponent<Engine::Image>() : nullptr;
    // Until Start has stored a manager, the game's current one serves; with neither, the sprite
    // stays as it is.
    LocaManager* m = manager ? manager.Get() : Puzzle::Game::Loca();
    if (!image || !m) return;
    image->sprite = m->GetImage(basePath);
}

}  // namespace Loca
