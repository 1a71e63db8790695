// A content folder outside the build (an author's own, or the source tree) holds level
// scripts as .script.json and the text table as .csv, not their compiled ord files. Before
// the game starts, every such source whose ord file is missing or older is compiled in
// memory, so the game runs what the author wrote, and one log line says which it did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Resources;
}

namespace App {

// Compiles Scripts/**/X.script.json into the data asset "Scripts/…/X" and Loca/X.csv into
// "Loca/X" when X.ord beside it is missing or older. A source that does not compile is
// logged with its errors and left out (the ord file, if any, is used).
void CompileStaleSources(const std::filesystem::path& contentRoot, Engine::Resources& resources);

// Compiles one source under the root ("Scripts/Level_1.script.json", "Loca/Loca.csv") to
// the bytes of its ord file; none, with every reason in errors, when it does not compile.
std::optional<std::vector<std::uint8_t>> CompileSource(const std::filesystem::path& contentRoot,
                                                       const std::string& relative,
                                                       std::vector<std::string>& errors);

}  // namespace App
