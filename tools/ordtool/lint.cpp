// ordtool lint. Sections: reading files and finding the content root · the shell's sounds ·
// the linter (a template through the engine's loader, then a script against it) · linting a
// whole content tree · the command line.
#include "ordtool/lint.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "authoring/json_form.h"
#include "authoring/script_lint.h"
#include "core/game.h"
#include "engine/json_positions.h"
#include "engine/log.h"
#include "engine/templates.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "ordtool/hint_lint.h"

namespace OrdTool {

namespace {

namespace fs = std::filesystem;

// Exit statuses. kUsage also covers files that could not be read, so 1 means that the inputs were
// read and errors were found in them.
constexpr int kClean = 0;
constexpr int kFindings = 1;
constexpr int kUsage = 2;

std::optional<std::string> ReadText(const fs::path& file) {
    std::error_code ec;
    // Checked before opening, because on some platforms a directory opens as a stream without an
    // error.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // For an empty file this sets the fail bit on text, not on in, so the result is an empty
    // string and not nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The content root a template's sprites, sounds and nested templates resolve against: the
// folder above its "Prefab" folder, else the folder it is in.
fs::path ContentRootOf(const fs::path& templateFile) {
    // Normalising removes ".." parts first, so the walk up sees real folder names.
    // /c/Prefab/Level/A.json gives /c; if Prefab folders are nested, the innermost one decides.
    const fs::path file = fs::absolute(templateFile).lexically_normal();
    for (fs::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (dir.filename() == "Prefab") return dir.parent_path();
        if (dir == dir.root_path()) break;
    }
    return file.parent_path();
}

// The clip names of the shell's sound player (Prefab/UI/Shell under the content root), for
// the sounds a level script plays; none when there is no shell to read.
std::vector<std::string> ShellSounds(const fs::path& root) {
    const std::optional<std::string> text = ReadText(root / "Prefab" / "UI" / "Shell.json");
    if (!text) return {};
    Engine::LogCapture quiet;
    Engine::World world(root);
    std::string error;
    const auto shell = Puzzle::Core::ReadLintTemplate(world.GetTemplates(), *text, "Shell", &error);
    return shell ? shell->sounds : std::vector<std::string>{};
}

class Linter {
public:
    int Errors() const { return errors; }
    bool Unreadable() const { return unreadable; }

    // Warnings are printed like errors but not counted, so they leave the exit status alone.
    void Finding(const std::string& line, bool warning = false) {
        std::cout << line << "\n";
        if (!warning) ++errors;
    }

    // Goes to standard error and sets a flag instead of counting, because RunLint reports
    // unreadable input with a different status from findings.
    void CannotRead(const std::string& path, const std::string& why) {
        std::cerr << "ordtool: " << path << ": " << why << "\n";
        unreadable = true;
    }

    // The template as the game loads it: every type, field, value, reference, nested
    // template and asset, all findings at once.
    std::optional<Puzzle::Core::LintTemplate> Template(const std::string& path) {
        const std::optional<std::string> text = ReadText(path);
        if (!text) {
            CannotRead(path, "cannot be read");
            return std::nullopt;
        }
        const fs::path root = ContentRootOf(path);
        Engine::World world(root);
        // The build compiles Scripts/X.script.json into the Scripts/X a level names, and
        // Loca/X.csv into the table Loca/X.
        std::error_code ec;
        for (const auto& [folder, suffix] :
             {std::pair<std::string_view, std::string_view>{"Scripts", ".script.json"},
              {"Loca", ".csv"}}) {
            for (auto it = fs::recursive_directory_iterator(root / folder, ec);
                 !ec && it != fs::end(it); it.increment(ec)) {
                const std::string relative = fs::relative(it->path(), root, ec).generic_string();
                if (relative.ends_with(suffix)) {
                    world.GetResources().AddData(
                        relative.substr(0, relative.size() - suffix.size()), {});
                }
            }
            ec.clear();
        }
        Engine::LogCapture quiet;  // the findings say it; the engine's own lines would repeat it
        std::vector<std::string> findings;
        Engine::Templates::ParseOptions options;
        options.findings = &findings;
        options.missingAssetsAreErrors = true;
        std::string why;
        auto level =
            Puzzle::Core::ReadLintTemplate(world.GetTemplates(), *text, path, &why, options);
        // In the order of the file: "path:line:column: …".
        const auto position = [&path](const std::string& f) {
            std::size_t line = 0, column = 0;
            if (f.starts_with(path + ":"))
                std::sscanf(f.c_str() + path.size(), ":%zu:%zu", &line, &column);
            return std::pair(line, column);
        };
        std::stable_sort(
            findings.begin(), findings.end(),
            [&](const std::string& a, const std::string& b) { return position(a) < position(b); });
        for (const std::string& f : findings)
            Finding(f);
        if (!level && findings.empty()) Finding(why);
        if (level) {
            templateText = *text;
            templatePath = path;
            // A level plays its sounds through the shell's player.
            if (level->sounds.empty()) level->sounds = ShellSounds(root);
        }
        return level;
    }

    void Script(const std::string& path, const Puzzle::Core::LintTemplate* level) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            CannotRead(path, "cannot be read");
            return;
        }
        std::vector<std::string> problems;
        const std::optional<Puzzle::Data::SceneData> script = LoadLevelScript(path, problems);
        for (const std::string& problem : problems)
            Finding(problem);
        if (!script) return;

        std::optional<std::string> text = ReadText(path);
        std::optional<Engine::JsonPositions> positions;
        if (text && text->find_first_not_of(" \t\r\n") != std::string::npos &&
            (*text)[text->find_first_not_of(" \t\r\n")] == '{') {
            positions.emplace(*text);
        }
        std::optional<Engine::JsonPositions> templatePositions;
        if (level && !templateText.empty()) templatePositions.emplace(templateText);

        for (const Puzzle::Core::LintIssue& issue : Puzzle::Core::LintScript(*script, level)) {
            if (issue.fromTemplate) {
                Finding(Puzzle::Core::LintLine(
                            templatePath, templatePositions ? &*templatePositions : nullptr, issue),
                        issue.warning);
            } else {
                Finding(Puzzle::Core::LintLine(path, positions ? &*positions : nullptr, issue),
                        issue.warning);
            }
        }
        if (level && !templateText.empty()) {
            for (const HintFinding& f :
                 LintHintStages(templateText, *script, ContentRootOf(templatePath))) {
                Finding(
                    Engine::Located(templatePath, templatePositions ? &*templatePositions : nullptr,
                                    f.jsonPath, (f.warning ? "warning: " : "") + f.message),
                    f.warning);
            }
        }
    }

private:
    int errors = 0;
    bool unreadable = false;
    std::string templateText, templatePath;
};

// Every template under Prefab/ and every level script under Scripts/ (with its level's
// template, by name), in path order.
void LintTree(const fs::path& root, Linter& linter) {
    std::vector<fs::path> templates, scripts;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        const std::string relative = fs::relative(p, root, ec).generic_string();
        // The suffix test comes first because a script's extension is also ".json". Scripts are
        // collected from anywhere under root, templates only from Prefab/.
        if (name.ends_with(".script.json")) {
            scripts.push_back(p);
        } else if (p.extension() == ".json" && relative.starts_with("Prefab/")) {
            templates.push_back(p);
        }
    }
    // Directory iteration has no fixed order; sorting makes the output the same on each run.
    std::sort(templates.begin(), templates.end());
    std::sort(scripts.begin(), scripts.end());
    std::vector<fs::path> paired;
    for (const fs::path& script : scripts) {
        std::string level = script.filename().string();
        // Intro.script.json loses its 12-character suffix and is paired with
        // Prefab/Level/Intro.json.
        level.resize(level.size() - std::string_view(".script.json").size());
        const fs::path levelTemplate = root / "Prefab" / "Level" / (level + ".json");
        if (fs::is_regular_file(levelTemplate, ec)) {
            const auto lintTemplate = linter.Template(levelTemplate.string());
            paired.push_back(levelTemplate);
            linter.Script(script.string(), lintTemplate ? &*lintTemplate : nullptr);
        } else {
            linter.Script(script.string(), nullptr);
        }
    }
    for (const fs::path& t : templates) {
        // Templates already checked along with their script are left out, so their findings are
        // not printed again.
        if (std::find(paired.begin(), paired.end(), t) == paired.end()) linter.Template(t.string());
    }
}

int Usage() {
    std::cerr << "usage: ordtool lint SCRIPT [--template TEMPLATE]\n"
                 "       ordtool lint --template TEMPLATE\n"
                 "       ordtool lint CONTENT_DIR\n";
    return kUsage;
}

}  // namespace

int RunLint(const std::vector<std::string>& args) {
    std::string scriptPath, templatePath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--template") {
            // A repeated option or one without a value is a usage error. The value itself is taken
            // as it stands, even if it begins with a dash.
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
    if (scriptPath.empty() && templatePath.empty()) return Usage();

    // Tells elements and puzzlers (whose fields name groups) from other components, and
    // lets the template check create every component kind.
    Puzzle::RegisterGameTypes();
    Linter linter;
    std::error_code ec;
    if (!scriptPath.empty() && fs::is_directory(scriptPath, ec)) {
        // A folder pairs scripts with templates by name, so an explicit template makes no sense
        // with it and is refused.
        if (!templatePath.empty()) return Usage();
        LintTree(scriptPath, linter);
    } else {
        std::optional<Puzzle::Core::LintTemplate> level;
        if (!templatePath.empty()) level = linter.Template(templatePath);
        // If the template was read but rejected, the script is still checked, without a level. If
        // the template could not be read at all, the script is skipped.
        if (!scriptPath.empty() && (templatePath.empty() || level || !linter.Unreadable()))
            linter.Script(scriptPath, level ? &*level : nullptr);
    }
    // Tested before the error count, so one unreadable file decides the status even when findings
    // were printed.
    if (linter.Unreadable()) return kUsage;
    if (linter.Errors() > 0) {
        std::cerr << linter.Errors() << (linter.Errors() == 1 ? " error" : " errors") << " found\n";
        return kFindings;
    }
    return kClean;
}

}  // namespace OrdTool
