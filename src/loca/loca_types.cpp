#include "loca/loca_types.h"

namespace Loca {

// Not built yet: the localisation types are added here.
void RegisterLocaTypes() {}

}  // namespace Loca
