#include "core/script_place.h"

namespace Puzzle {
namespace Core {

namespace {
// The game runs its scripts on one thread; the frame loop owns this.
const ScriptPlace* current = nullptr;
}  // namespace

ScriptPlaceScope::ScriptPlaceScope(const ScriptPlace* place) : previous(current) {
    current = place;
}

ScriptPlaceScope::~ScriptPlaceScope() {
    current = previous;
}

std::string ScriptPlacePrefix() {
    if (!current) return "";
    std::string out;
    if (!current->level.empty()) {
        out += current->level;
        out += ": ";
    }
    out += "group \"";
    out += current->group;
    out += "\"";
    if (current->executor >= 0) out += ", executor " + std::to_string(current->executor);
    if (current->command >= 0) out += ", command " + std::to_string(current->command);
    if (current->executor < 0 && current->command < 0) out += " (delayed)";
    return out + ": ";
}

}  // namespace Core
}  // namespace Puzzle
