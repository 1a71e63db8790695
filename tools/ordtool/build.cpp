// ordtool build FILE.json -o OUT [--define TEXT] [--allow-unknown]: a record file from its
// JSON form. A level script naming an action or condition the game does not know is refused
// unless --allow-unknown: it would only fail when the level is played.
#include <optional>
#include <string>

#include "authoring/json_form.h"
#include "authoring/script_lint.h"
#include "engine/echo.h"
#include "engine/json_parse.h"
#include "engine/json_positions.h"
#include "ordtool/commands.h"
#include "platform/file.h"

namespace OrdTool {

// Problems found in the JSON form and in the script are collected in two lists and printed
// together, so one run shows them all. The output is written only when both lists are empty, and a
// refused build leaves an existing output file as it was.
int RunBuild(const Args& args) {
    std::optional<std::string> input, output, define;
    bool allowUnknown = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--allow-unknown") {
            allowUnknown = true;
        } else if (a == "-o" || a == "--define") {
            // The flag must not be the last argument. Its value is taken whatever it looks like,
            // so "-o --define" names an output called "--define". A repeated flag keeps the last
            // value.
            if (i + 1 == args.size()) {
                PrintError("build: " + a + " needs a value");
                return kExitUsage;
            }
            (a == "-o" ? output : define) = args[++i];
        } else if (!input && !a.starts_with("-")) {
            input = a;
        } else {
            PrintError("build: unexpected argument \"" + Engine::Echo(a) + "\"");
            return kExitUsage;
        }
    }
    if (!input || !output) {
        PrintError(
            "build: usage: ordtool build FILE.json -o OUT [--define TEXT] [--allow-unknown]");
        return kExitUsage;
    }
    std::string why;
    const auto bytes = Platform::File::ReadAll(*input, &why);
    if (!bytes) {
        PrintError(*input + ": " + why);
        return kExitBadData;
    }
    // A view into bytes, not a copy: bytes has to stay alive as long as the text is used.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::string bad;
    const std::optional<Json> json = Engine::JsonText::Parse<Json>(text, &bad);
    if (!json) {
        PrintError(Engine::LocatedParseError(*input, bad));
        return kExitUsage;
    }
    const Engine::JsonPositions positions(text);
    std::vector<JsonError> errors;
    auto document = FromJson(*json, errors);
    if (document && define) {
        if (!IsOrdFileType(document->Type())) {
            errors.push_back({"", "--define is only for ord files (scene_data, loca)"});
        } else if (define->size() > 0xFFFF) {
            // The limit counts bytes, not characters: 65535 passes, 65536 is refused.
            errors.push_back({"", "--define text is longer than 65535 bytes"});
        } else {
            document->define = *define;  // the command line wins over the document
        }
    }
    std::vector<std::string> unknown;
    if (document && !allowUnknown) {
        // Only level scripts are linted, and without a template, since the build has just the
        // script.
        if (const auto* scene = std::get_if<Puzzle::Data::SceneData>(&document->record)) {
            for (Puzzle::Core::LintIssue issue : Puzzle::Core::LintScript(*scene, nullptr)) {
                // The choice rests on the wording of the linter's messages: an error beginning
                // with "unknown " stops the build, while warnings and other errors are dropped
                // here.
                if (issue.warning || !issue.message.starts_with("unknown ")) continue;
                issue.message += " (--allow-unknown builds it)";
                unknown.push_back(Puzzle::Core::LintLine(*input, &positions, issue));
            }
        }
    }
    if (!errors.empty() || !unknown.empty()) {
        for (const JsonError& e : errors)
            PrintError(Located(*input, positions, e));
        for (const std::string& line : unknown)
            PrintError(line);
        return kExitUsage;
    }
    // Dereferencing document relies on FromJson having added an error whenever it returned none,
    // which the check above turns into a return.
    if (!Platform::File::WriteAtomic(*output, ToBytes(*document), &why)) {
        PrintError(*output + ": " + why);
        return kExitBadData;
    }
    return kExitOk;
}

}  // namespace OrdTool
