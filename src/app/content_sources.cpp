// Content sources. Sections: compiling a level script (with the lint's lines) and the text
// table in memory · finding the sources newer than their ord files.
#include "app/content_sources.h"

#include <string>
#include <string_view>
#include <vector>

#include "authoring/json_form.h"
#include "authoring/loca_csv.h"
#include "authoring/script_lint.h"
#include "engine/json_parse.h"
#include "engine/json_positions.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "platform/file.h"
#include "records/serializer.h"

namespace App {

namespace {

namespace fs = std::filesystem;

// Compiles content sources to ord bytes in memory and registers them as data assets.
// CompileStaleSources walks the two source folders, picks the files whose ord file is missing or
// older, and passes each to CompileSource. That chooses a compiler by suffix, checks that the
// resolved path stays under the content root, reads the file up to a size cap and runs the
// compiler. Failures travel back as lines in an errors vector, which the walk logs before it goes
// on to the next file.
constexpr std::string_view kChannel = "content";

using Compiler = std::optional<std::vector<std::uint8_t>> (*)(const std::string&,
                                                              const std::vector<std::uint8_t>&,
                                                              std::vector<std::string>&);

// Compiled bytes of a level script's JSON form, or none with the reasons in errors.
std::optional<std::vector<std::uint8_t>> CompileScript(const std::string& file,
                                                       const std::vector<std::uint8_t>& bytes,
                                                       std::vector<std::string>& out) {
    // A view into bytes, not a copy, so bytes must outlive it.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string why;
    const std::optional<OrdTool::Json> json = Engine::JsonText::Parse<OrdTool::Json>(text, &why);
    if (!json) {
        out.push_back(Engine::LocatedParseError(file, why));
        return std::nullopt;
    }
    // Maps errors back to places in the text; both the form errors and the lint lines below use
    // it.
    const Engine::JsonPositions positions(text);
    std::vector<OrdTool::JsonError> errors;
    const auto document = OrdTool::FromJson(*json, errors);
    // Copied out before the document is tested, so complaints reach the caller whether or not a
    // document came back.
    for (const OrdTool::JsonError& e : errors)
        out.push_back(OrdTool::Located(file, positions, e));
    if (!document) return std::nullopt;
    // Must come before the std::get below, which throws when the record holds another type.
    if (document->Type() != OrdTool::RecordType::Scene) {
        out.push_back(file + ": not a level script (scene_data)");
        return std::nullopt;
    }
    // What the build's lint refuses (an unknown action, a missing argument) is logged here
    // too, each with its place; it is no compile error: the script runs as far as it can.
    const auto& scene = std::get<Puzzle::Data::SceneData>(document->record);
    // With no template at hand the lint gets null and judges the script alone. Issues it marks as
    // mere warnings are dropped here.
    for (const Puzzle::Core::LintIssue& issue : Puzzle::Core::LintScript(scene, nullptr)) {
        if (!issue.warning)
            Engine::Log::Warning(kChannel, Puzzle::Core::LintLine(file, &positions, issue));
    }
    return OrdTool::ToBytes(*document);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CompileSource(const fs::path& contentRoot,
                                                       const std::string& relative,
                                                       std::vector<std::string>& errors) {
    // The chosen compiler also decides the size cap further down, so a new kind of source needs a
    // branch in both places.
    Compiler compile = nullptr;
    if (relative.ends_with(".script.json")) compile = &CompileScript;
    if (relative.ends_with(".csv")) compile = &OrdTool::CompileLocaCsv;
    if (!compile) {
        errors.push_back(relative + ": not a script or text table source");
        return std::nullopt;
    }
    // As every other path of the content: a link leading out of the folder is refused.
    std::error_code ec;
    // Each step runs only if the one before succeeded, so ec still holds the first failure when
    // the message is built. Under root /c, /c/Loca/a.csv becomes Loca/a.csv, while /d/a.csv
    // becomes ../d/a.csv and is refused. The empty test must precede the look at the first
    // component, as an empty path has none.
    const fs::path root = fs::canonical(contentRoot, ec);
    const fs::path real = ec ? fs::path() : fs::canonical(contentRoot / relative, ec);
    const fs::path inside = ec ? fs::path() : real.lexically_relative(root);
    if (ec || inside.empty() || *inside.begin() == "..") {
        errors.push_back(relative + ": " +
                         (ec ? "cannot be resolved (" + ec.message() + ")"
                             : std::string("a link leading out of the content folder; not read")));
        return std::nullopt;
    }
    const std::size_t cap =
        compile == &CompileScript ? Engine::Limits::kScriptBytes : Engine::Limits::kTableBytes;
    // Reads the resolved path, the same one that was just checked, not the relative one joined
    // again.
    Platform::File::DataRead read = Platform::File::ReadDataFile(real.string(), cap);
    if (!read.bytes) {
        errors.push_back(relative + ": " + read.error);
        return std::nullopt;
    }
    return compile(relative, *read.bytes, errors);
}

void CompileStaleSources(const fs::path& contentRoot, Engine::Resources& resources) {
    struct Kind {
        std::string_view folder, suffix;
    };
    static const Kind kinds[] = {{"Scripts", ".script.json"}, {"Loca", ".csv"}};
    std::error_code ec;
    for (const Kind& kind : kinds) {
        // A folder that is missing or cannot be opened sets ec and ends the loop at once. Calls in
        // the body reuse ec, but increment sets it anew before the condition reads it.
        for (auto it = fs::recursive_directory_iterator(contentRoot / kind.folder, ec);
             !ec && it != fs::end(it); it.increment(ec)) {
            const fs::path source = it->path();
            // Lexically: a link is looked at as the entry it is, not as where it leads.
            const std::string relative = source.lexically_relative(contentRoot).generic_string();
            if (ec || !relative.ends_with(kind.suffix) || !it->is_regular_file(ec)) continue;
            // The whole suffix goes, not just the last extension: "Scripts/A/X.script.json" gives
            // the asset "Scripts/A/X" and the file "Scripts/A/X.ord".
            const std::string asset = relative.substr(0, relative.size() - kind.suffix.size());
            const fs::path ord = contentRoot / (asset + ".ord");
            const char* reason = nullptr;
            // Existence is tested first, so times are compared only when there is an ord file. The
            // comparison is strict: equal times count as up to date.
            if (!fs::exists(ord, ec)) {
                reason = "no .ord";
            } else if (fs::last_write_time(ord, ec) < fs::last_write_time(source, ec)) {
                reason = "its .ord is older";
            } else {
                continue;
            }
            std::vector<std::string> errors;
            const auto compiled = CompileSource(contentRoot, relative, errors);
            for (const std::string& e : errors)
                Engine::Log::Error(kChannel, e);
            if (!compiled) {
                // One bad source does not stop the others; nothing is added to the resources for
                // it.
                Engine::Log::Warning(kChannel, relative + " does not compile; " +
                                                   (fs::exists(ord, ec) ? "the older .ord is used."
                                                                        : "it is left out."));
                continue;
            }
            // The bytes go to the resources only. The ord file on disk is left as it was, so the
            // source is compiled again on the next start until that file is renewed.
            resources.AddData(asset, *compiled);
            Engine::Log::Info(kChannel, "Compiled " + relative + " (" + reason + ")");
        }
        // An error in one folder is dropped here, and the next kind is still tried.
        ec.clear();
    }
}

}  // namespace App
