// Registration of the localisation component types with the engine's type registry.
#pragma once

namespace Loca {

// Registers LocaManager, LocaText and LocaImage; safe to call more than once.
void RegisterLocaTypes();

}  // namespace Loca
