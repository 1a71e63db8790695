#include "ui/ui_types.h"

namespace Puzzle {
namespace UI {

// Not built yet: the shell's types are added here.
void RegisterUiTypes() {}

}  // namespace UI
}  // namespace Puzzle
