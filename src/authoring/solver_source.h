// What the solver needs besides the game's own kinds: the content's sources compiled in
// memory, and the moves and state of the engine's own widgets.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Engine {
class Resources;
}

namespace Authoring {

// Compiles Scripts/**/X.script.json into the data asset "Scripts/…/X" and Loca/X.csv into
// "Loca/X" where X.ord is missing or older, as the game does for a content folder outside
// the build; every reason a source does not compile goes to errors.
void CompileSources(const std::filesystem::path& content, Engine::Resources& resources,
                    std::vector<std::string>& errors);

// Declares the solver's moves of the engine's widgets (buttons, toggles) and the state of
// animators. Safe to call more than once.
void RegisterSolverEngineKinds();

}  // namespace Authoring
