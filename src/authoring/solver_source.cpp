/*
 * Turns level scripts and text tables from their JSON and CSV sources into data assets held in
 * memory, and tells the solver how the engine's own widgets are tapped, waited for and told apart.
 * CompileSources walks the folders in its table and hands each stale or uncompiled source to that
 * row's compile function, which returns bytes or nothing and appends its complaints to a shared
 * list, so one bad source does not stop the rest. The widget callbacks get a plain component and
 * cast it, so each must be registered under a matching kind name.
 */
#include "authoring/solver_source.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "authoring/json_form.h"
#include "authoring/loca_csv.h"
#include "core/solver_moves.h"
#include "engine/animator.h"
#include "engine/json_parse.h"
#include "engine/json_positions.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "platform/file.h"
#include "records/serializer.h"

namespace Authoring {

namespace {

namespace fs = std::filesystem;

// Errors may be listed even when bytes come back: what FromJson reports is copied out whether or
// not it gave a document. Only unparsable text, no document or a document that is not a scene
// returns none.
std::optional<std::vector<std::uint8_t>> CompileScript(const std::string& file,
                                                       const std::vector<std::uint8_t>& bytes,
                                                       std::vector<std::string>& out) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string why;
    const auto json = Engine::JsonText::Parse<OrdTool::Json>(text, &why);
    if (!json) {
        out.push_back(Engine::LocatedParseError(file, why));
        return std::nullopt;
    }
    std::vector<OrdTool::JsonError> errors;
    const auto document = OrdTool::FromJson(*json, errors);
    for (const OrdTool::JsonError& e : errors)
        out.push_back(file + ": " + e.ToString());
    if (!document) return std::nullopt;
    if (document->Type() != OrdTool::RecordType::Scene) {
        out.push_back(file + ": not a level script (scene_data)");
        return std::nullopt;
    }
    return OrdTool::ToBytes(*document);
}

// A selectable that is not interactable gives no tap; a component that is no Selectable at all
// still gives one.
void TapMoves(Engine::Component& c, std::vector<Puzzle::Core::SolverMove>& out) {
    if (const auto* s = dynamic_cast<const Engine::Selectable*>(&c); s && !s->interactable) return;
    out.push_back(Puzzle::Core::SolverTap(c.Owner()));
}

bool AnimatorBusy(const Engine::Component& c) {
    return static_cast<const Engine::Animator&>(c).IsPlayingOnce();
}

void ToggleState(const Engine::Component& c, std::string& out) {
    out += static_cast<const Engine::Toggle&>(c).isOn ? 'T' : 'F';
}

}  // namespace

void CompileSources(const fs::path& content, Engine::Resources& resources,
                    std::vector<std::string>& errors) {
    struct Kind {
        std::string_view folder, suffix;
        decltype(&CompileScript) compile;
    };
    static const Kind kinds[] = {{"Scripts", ".script.json", &CompileScript},
                                 {"Loca", ".csv", &OrdTool::CompileLocaCsv}};
    std::error_code ec;
    for (const Kind& kind : kinds) {
        // Errors land in ec instead of being thrown, so a missing folder ends the loop before its
        // first pass.
        for (auto it = fs::recursive_directory_iterator(content / kind.folder, ec);
             !ec && it != fs::end(it); it.increment(ec)) {
            const std::string relative = fs::relative(it->path(), content, ec).generic_string();
            if (ec || !relative.ends_with(kind.suffix) || !it->is_regular_file(ec)) continue;
            // "Scripts/Level_7.script.json" loses its 12-character suffix and becomes
            // "Scripts/Level_7", compared below with "Scripts/Level_7.ord".
            const std::string asset = relative.substr(0, relative.size() - kind.suffix.size());
            const fs::path ord = content / (asset + ".ord");
            // Equal times count as up to date; only a strictly newer source is compiled.
            if (fs::exists(ord, ec) &&
                fs::last_write_time(ord, ec) >= fs::last_write_time(it->path(), ec))
                continue;
            std::string why;
            const auto bytes = Platform::File::ReadAll(it->path().string(), &why);
            if (!bytes) {
                errors.push_back(relative + ": " + why);
                continue;
            }
            if (auto compiled = kind.compile(relative, *bytes, errors))
                resources.AddData(asset, *compiled);
        }
        ec.clear();
    }
}

void RegisterSolverEngineKinds() {
    using Puzzle::Core::DeclareSolverKind;
    // Each triple is moves, busy test and state text, in that order.
    DeclareSolverKind("Engine.Button", {TapMoves, nullptr, nullptr});
    DeclareSolverKind("Engine.Toggle", {TapMoves, nullptr, ToggleState});
    // A clip that plays once (a door opening) is waited for; what it shows is not state.
    DeclareSolverKind("Engine.Animator", {nullptr, AnimatorBusy, nullptr});
}

}  // namespace Authoring
