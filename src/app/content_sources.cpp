#include "app/content_sources.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/json_parse.h"
#include "engine/json_positions.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "ordtool/json_form.h"
#include "ordtool/loca_csv.h"
#include "platform/file.h"
#include "records/serializer.h"

namespace App {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kChannel = "content";

// Compiled bytes of a level script's JSON form, or none after logging why.
std::optional<std::vector<std::uint8_t>> CompileScript(const std::string& file,
                                                       const std::vector<std::uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string why;
    const std::optional<OrdTool::Json> json = Engine::JsonText::Parse<OrdTool::Json>(text, &why);
    if (!json) {
        Engine::Log::Error(kChannel, Engine::LocatedParseError(file, why));
        return std::nullopt;
    }
    std::vector<OrdTool::JsonError> errors;
    const auto document = OrdTool::FromJson(*json, errors);
    for (const OrdTool::JsonError& e : errors)
        Engine::Log::Error(kChannel, file + ": " + e.ToString());
    if (!document) return std::nullopt;
    if (document->Type() != OrdTool::RecordType::Scene) {
        Engine::Log::Error(kChannel, file + ": not a level script (scene_data)");
        return std::nullopt;
    }
    return OrdTool::ToBytes(*document);
}

std::optional<std::vector<std::uint8_t>> CompileTable(const std::string& file,
                                                      const std::vector<std::uint8_t>& bytes) {
    std::vector<OrdTool::CsvError> errors;
    const auto table = OrdTool::LocaFromCsv(bytes, {}, errors);
    for (const OrdTool::CsvError& e : errors)
        Engine::Log::Error(kChannel, file + ": " + e.ToString());
    if (!table) return std::nullopt;
    return VantorLib::Order::Serializer::WriteFile(*table, "");
}

}  // namespace

void CompileStaleSources(const fs::path& contentRoot, Engine::Resources& resources) {
    struct Kind {
        std::string_view folder, suffix;
        std::optional<std::vector<std::uint8_t>> (*compile)(const std::string&,
                                                            const std::vector<std::uint8_t>&);
    };
    static const Kind kinds[] = {{"Scripts", ".script.json", &CompileScript},
                                 {"Loca", ".csv", &CompileTable}};
    std::error_code ec;
    for (const Kind& kind : kinds) {
        for (auto it = fs::recursive_directory_iterator(contentRoot / kind.folder, ec);
             !ec && it != fs::end(it); it.increment(ec)) {
            const fs::path source = it->path();
            const std::string relative = fs::relative(source, contentRoot, ec).generic_string();
            if (ec || !relative.ends_with(kind.suffix) || !it->is_regular_file(ec)) continue;
            const std::string asset = relative.substr(0, relative.size() - kind.suffix.size());
            const fs::path ord = contentRoot / (asset + ".ord");
            const char* reason = nullptr;
            if (!fs::exists(ord, ec)) {
                reason = "no .ord";
            } else if (fs::last_write_time(ord, ec) < fs::last_write_time(source, ec)) {
                reason = "its .ord is older";
            } else {
                continue;
            }
            std::string why;
            const auto bytes = Platform::File::ReadAll(source.string(), &why);
            if (!bytes) {
                Engine::Log::Error(kChannel, relative + ": " + why);
                continue;
            }
            const auto compiled = kind.compile(relative, *bytes);
            if (!compiled) {
                Engine::Log::Warning(kChannel, relative + " does not compile; " +
                                                   (fs::exists(ord, ec) ? "the older .ord is used."
                                                                        : "it is left out."));
                continue;
            }
            resources.AddData(asset, *compiled);
            Engine::Log::Info(kChannel, "Compiled " + relative + " (" + reason + ")");
        }
        ec.clear();
    }
}

}  // namespace App
