/*
 * Makes the localisation components known to the engine's type registry, with the fields that can
 * be set and the methods that can be called by name.
 */
#include "loca/loca_types.h"

#include <utility>

#include "engine/registry.h"
#include "loca/loca_image.h"
#include "loca/loca_manager.h"
#include "loca/loca_text.h"

namespace Loca {

void RegisterLocaTypes() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;

    auto& registry = Engine::TypeRegistry::Instance();
    registry.Register<LocaManager>("Loca.LocaManager")
        .Field("locaAsset", &LocaManager::locaAsset)
        .Field("defautFont", &LocaManager::defautFont)
        .Method("SetLanguage", &LocaManager::SetLanguage);
    // The original font is not registered as a field, because the component takes it from its
    // widget at Awake.
    registry.Register<LocaText>("Loca.LocaText")
        .Field("locaId", &LocaText::locaId)
        .Field("replaces", &LocaText::replaces)
        .Method("UpdateText", &LocaText::UpdateText);
    registry.Register<LocaImage>("Loca.LocaImage")
        .Field("basePath", &LocaImage::basePath)
        .Method("UpdateImage", &LocaImage::UpdateImage);
}

}  // namespace Loca
