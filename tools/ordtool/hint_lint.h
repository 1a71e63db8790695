// The hint stages of a level template (Puzzle.UI.HintStages) checked against the level's
// script, the text table and the pictures of the content folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/scene_data.h"

namespace OrdTool {

struct HintFinding {
    std::string jsonPath;  // in the template
    std::string message;
    bool warning = false;
};

// Every stage's condition group must be in the script, its text id in a table under
// contentRoot/Loca (the CSV sources) and its picture, when given, a sprite under
// contentRoot. A template without stages gives nothing.
std::vector<HintFinding> LintHintStages(std::string_view templateJson,
                                        const Puzzle::Data::SceneData& script,
                                        const std::filesystem::path& contentRoot);

}  // namespace OrdTool
