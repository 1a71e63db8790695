#include "ordtool/lint.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "core/game.h"
#include "core/script_lint.h"
#include "ordtool/json_form.h"

namespace OrdTool {

namespace {

namespace fs = std::filesystem;

constexpr int kUsage = 2;

std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A nested template's resource path, as the engine would accept it: relative, no "..",
// no backslashes or NUL bytes.
bool IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    for (const auto& part : fs::path(std::string(path))) {
        if (part == ".." || part == ".") return false;
    }
    return true;
}

// Nested templates are resource paths under the content root; the root is the nearest
// folder above the template that holds the path.
Puzzle::Core::NestedTemplateLoader LoaderFor(const fs::path& templateFile) {
    const fs::path start = fs::absolute(templateFile).parent_path();
    return [start](std::string_view path) -> std::optional<std::string> {
        if (!IsSafeResourcePath(path)) return std::nullopt;
        for (fs::path dir = start;; dir = dir.parent_path()) {
            const fs::path candidate = dir / (std::string(path) + ".json");
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return ReadText(candidate);
            if (dir == dir.root_path() || dir.empty()) return std::nullopt;
        }
    };
}

int Usage() {
    std::cerr << "usage: ordtool lint SCRIPT [--template TEMPLATE]\n";
    return kUsage;
}

}  // namespace

int RunLint(const std::vector<std::string>& args) {
    std::string scriptPath, templatePath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--template") {
            if (i + 1 >= args.size() || !templatePath.empty()) return Usage();
            templatePath = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Usage();
        } else if (scriptPath.empty()) {
            scriptPath = args[i];
        } else {
            return Usage();
        }
    }
    if (scriptPath.empty()) return Usage();

    int errors = 0;
    std::vector<std::string> problems;
    const std::optional<Puzzle::Data::SceneData> script = LoadLevelScript(scriptPath, problems);
    for (const std::string& problem : problems) {
        std::cout << scriptPath << ": " << problem << "\n";
        ++errors;
    }
    if (!script) return 1;

    std::optional<Puzzle::Core::LintTemplate> level;
    if (!templatePath.empty()) {
        // Tells elements and puzzlers (whose fields name groups) from other components.
        Puzzle::RegisterGameTypes();
        const std::optional<std::string> text = ReadText(templatePath);
        std::string error;
        if (text)
            level = Puzzle::Core::ReadLintTemplate(*text, templatePath, LoaderFor(templatePath),
                                                   &error);
        if (!level) {
            std::cout << templatePath << ": " << (text ? error : "cannot be read") << "\n";
            return 1;
        }
    }

    for (const Puzzle::Core::LintIssue& issue :
         Puzzle::Core::LintScript(*script, level ? &*level : nullptr)) {
        std::cout << (issue.fromTemplate ? templatePath : scriptPath) << ": " << issue.where << ": "
                  << (issue.warning ? "warning: " : "") << issue.message << "\n";
        if (!issue.warning) ++errors;
    }
    if (errors > 0) {
        std::cerr << errors << (errors == 1 ? " error" : " errors") << " found\n";
        return 1;
    }
    return 0;
}

}  // namespace OrdTool
