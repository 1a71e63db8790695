// A template read for the lint in a world of its own, as ordtool lint reads one: nested
// templates come from the resources setUp adds, or from files under contentRoot. The engine's own
// lines about the template are the template check's, not the test's, and are kept quiet.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "authoring/script_lint.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace LintRead {

inline std::optional<Puzzle::Core::LintTemplate> ReadTemplate(
    std::string_view json, std::string_view label, std::string* error,
    const std::function<void(Engine::Resources&)>& setUp = {},
    const std::filesystem::path& contentRoot = {}) {
    Engine::LogCapture quiet;
    Engine::World world(contentRoot);
    if (setUp) setUp(world.GetResources());
    return Puzzle::Core::ReadLintTemplate(world.GetTemplates(), json, label, error);
}

}  // namespace LintRead
