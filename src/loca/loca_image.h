// Loca::LocaImage: shows, on the image widget of its object, the picture whose resource path
// is basePath followed by the current language code ("Sprites/Sign_" + "de"), and follows
// every change of language until it is destroyed.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace Loca {

class LocaManager;

class LocaImage : public Engine::Component {
public:
    std::string basePath;

    void Awake() override;  // shows the picture at once when there is a manager
    void Start() override;  // subscribes to the manager (or waits for one), then updates
    void OnDestroy() override;
    // Sets the image's sprite; no picture at the path leaves the image without one.
    void UpdateImage();

private:
    Engine::Ref<LocaManager> manager;
};

}  // namespace Loca
