// ordtool loca check CONTENT: the text table against the content that shows it. Every loca
// id a template uses must be in Loca/Loca.csv, every row must have every language, every
// character must be in the fonts the game ships, and no text may overflow its widget's
// rectangle at its font size in any language, measured by the front end's own layout.
// Sections: object paths and code points · the checker (ids, glyphs, overflow) · the command.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "authoring/loca_csv.h"
#include "core/game.h"
#include "engine/languages.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/suggest.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "frontend/text.h"
#include "game/register_types.h"
#include "loca/loca_manager.h"
#include "loca/loca_text.h"
#include "ordtool/commands.h"
#include "platform/file.h"
#include "ui/game_ui.h"

namespace OrdTool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTable = "Loca/Loca.csv";
constexpr const char* kShell = "Prefab/UI/Shell";
constexpr const char* kLevels = "Prefab/Level";
constexpr const char* kVideo = "Prefab/UI/AdVideo";

// Climbs from object to top, putting each parent's name in front: a Label inside Panel under the
// top Level gives "Level/Panel/Label". For top itself the loop does not run and the bare name
// comes back.
std::string ObjectPath(const Engine::SceneObject& object, const Engine::SceneObject& top) {
    std::string path = object.Name();
    for (const Engine::SceneObject* at = object.Parent(); at && &object != &top && at != &top;
         at = at->Parent())
        path = at->Name() + "/" + path;
    return &object == &top ? path : top.Name() + "/" + path;
}

std::string Hex(char32_t c) {
    // Four digits are a minimum, not a limit: 0x41 gives U+0041 and 0x1F600 gives U+1F600. Even
    // eight digits with the prefix and the ending NUL need 11 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

struct Checker {
    Frontend::FontLibrary& fonts;
    const Loca::Loca& table;
    std::vector<std::string> findings;
    std::set<std::string> reported;  // a glyph or overflow seen through many widgets once

    // The pointer leads into table, and null means that no entry has the id.
    const Loca::Language* Entry(const std::string& id) const {
        for (const Loca::Language& entry : table.languages)
            if (entry.id == id) return &entry;
        return nullptr;
    }

    void Add(std::string finding) {
        // The whole message is the key, so a character that occurs five times in one text and is
        // in no font gives one finding. The set takes its copy before the string is moved away.
        if (reported.insert(finding).second) findings.push_back(std::move(finding));
    }

    // Ids a widget shows at run time beside its authored one: the hint panel's nudges, the
    // level list's room names, the hint panel's notice after a skipped video.
    std::vector<const Loca::Language*> AlsoShown(const std::string& path) const {
        std::vector<const Loca::Language*> out;
        const auto ends = [&](std::string_view tail) { return path.ends_with(tail); };
        for (const Loca::Language& entry : table.languages) {
            const std::string& id = entry.id;
            const bool level = id.starts_with("level_");
            if ((ends("HelpPanel/Window/Nudge") && level &&
                 id.find(".hint_") != std::string::npos) ||
                (path.find("/LevelButton_") != std::string::npos && ends("/Name") && level &&
                 id.ends_with(".title")) ||
                (ends("HelpPanel/Window/NoAd") && id == "shell.hint_skipped"))
                out.push_back(&entry);
        }
        return out;
    }

    void CheckTree(Engine::SceneObject& top, const std::string& file) {
        for (Loca::LocaText* loca : top.GetComponentsInChildren<Loca::LocaText>(true)) {
            Engine::SceneObject& object = loca->Owner();
            const std::string path = ObjectPath(object, top);
            const std::string where = file + ": " + path;
            const Loca::Language* entry = Entry(loca->locaId);
            if (!entry) {
                std::vector<std::string_view> ids;
                for (const Loca::Language& known : table.languages)
                    ids.push_back(known.id);
                Add(where + ": loca id \"" + loca->locaId + "\" is not in " + kTable +
                    Engine::DidYouMean(loca->locaId, ids));
                continue;
            }
            const auto* widget = object.GetComponent<Engine::Text>();
            if (!widget) continue;
            // A button's label is one line: a label that wraps is a finding, not a taller
            // button.
            const Engine::SceneObject* parent = object.Parent();
            const bool oneLine = parent && parent->GetComponent<Engine::Button>() &&
                                 loca->locaId.find("\\n") == std::string::npos;
            // A banner's caption keeps half its font size off each side: its rectangle is
            // the banner's painted body, and a text that reaches the edge looks cut.
            const auto* backing = parent ? parent->GetComponent<Engine::Image>() : nullptr;
            const bool banner =
                backing && backing->sprite && backing->sprite->path.ends_with("/banner");
            const float margin = banner ? 0.5f * static_cast<float>(widget->fontSize) : 0;
            Measure(*loca, *widget, *entry, where, oneLine, margin);
            for (const Loca::Language* more : AlsoShown(path))
                Measure(*loca, *widget, *more, where, false, margin);
        }
    }

    void Measure(const Loca::LocaText& loca, const Engine::Text& widgetRef,
                 const Loca::Language& entryRef, const std::string& where, bool oneLine,
                 float margin) {
        const Loca::LocaManager* manager = Puzzle::Game::Loca();
        const Engine::Text* widget = &widgetRef;
        const Loca::Language* entry = &entryRef;
        const Engine::Vec2 box = loca.Owner().Rect().Size();
        // Laid out in the whole rectangle, as the game does; its lines then measured
        // against the rectangle less the margins.
        const float room = box.x - 2 * margin;
        const std::string kept = margin > 0
                                     ? ", keeping " + std::to_string(static_cast<int>(margin)) +
                                           " px off a banner's edges"
                                     : std::string();
        for (const Engine::SpokenLanguage& language : Engine::kSpokenLanguages) {
            const std::string code(language.code);
            const std::string* raw = Loca::TextFor(*entry, code);
            if (!raw || raw->empty()) continue;  // the table's own finding
            // A number shown through a placeholder is measured at two digits.
            const std::string text = Loca::FillText(*raw, {"20", "20", "20", "20"}, entry->id);
            const Engine::Font* font =
                code == "zh" ? loca.original : (manager ? manager->defautFont : nullptr);
            const std::string face = font ? font->file.string() : std::string();
            for (const char32_t c : Frontend::DecodeUtf8(text)) {
                if (c == '\n' || c == ' ' || fonts.Covers(c, face)) continue;
                Add(where + ": " + code + ": " + entry->id + ": " + Hex(c) +
                    " is in none of the game's fonts");
            }
            Frontend::TextRequest request;
            request.text = text;
            request.fontFile = face;
            request.size = widget->fontSize;
            request.boxWidth = box.x;
            request.boxHeight = box.y;
            request.alignment = widget->alignment;
            request.wrap = widget->wrap;
            if (oneLine && text.find('\n') == std::string::npos) {
                Frontend::TextRequest single = request;
                single.wrap = false;
                const Frontend::TextImage line = fonts.Render(single);
                if (line.surface && static_cast<float>(line.surface->w) - box.x >= 1) {
                    Add(where + ": " + code + ": " + entry->id +
                        " wraps; a button's label is one line (" + std::to_string(line.surface->w) +
                        " px in " + std::to_string(static_cast<int>(box.x)) + " at " +
                        std::to_string(widget->fontSize) + " px)");
                    continue;
                }
            }
            const Frontend::TextImage image = fonts.Render(request);
            if (!image.surface) continue;
            const float overW = static_cast<float>(image.surface->w) - room;
            // A line's height holds the leading under the descenders, which may hang
            // out of the rectangle without clipping a glyph.
            const float leading = 0.1f * static_cast<float>(widget->fontSize);
            const float overH = static_cast<float>(image.surface->h) - leading - box.y;
            if (overW < 1 && overH < 1) continue;
            std::string by;
            if (overW >= 1)
                by = std::to_string(static_cast<int>(std::ceil(overW))) + " px in width";
            if (overH >= 1) {
                by += (by.empty() ? "" : " and ") +
                      std::to_string(static_cast<int>(std::ceil(overH))) + " px in height";
            }
            Add(where + ": " + code + ": " + entry->id + " overflows its " +
                std::to_string(static_cast<int>(room)) + " x " +
                std::to_string(static_cast<int>(box.y)) + " rectangle by " + by + " at " +
                std::to_string(widget->fontSize) + " px" + kept);
        }
    }
};

}  // namespace

int RunLocaCheck(const Args& args) {
    if (args.size() != 1 || args[0].starts_with("-")) {
        PrintError("loca check: usage: ordtool loca check CONTENT_DIR");
        return kExitUsage;
    }
    const fs::path content = args[0];
    std::error_code ec;
    if (!fs::is_directory(content / kLevels, ec)) {
        PrintError("loca check: " + content.string() + " is not a content folder (no " + kLevels +
                   ")");
        return kExitUsage;
    }
    std::string why;
    const auto bytes = Platform::File::ReadAll((content / kTable).string(), &why);
    if (!bytes) {
        PrintError(std::string(kTable) + ": " + why);
        return kExitUsage;
    }
    std::vector<CsvError> errors;
    const auto table = LocaFromCsv(*bytes, {}, errors);
    if (!table) {
        for (const CsvError& e : errors)
            PrintError(std::string(kTable) + ": " + e.ToString());
        return kExitBadData;
    }
    Frontend::FontLibrary fonts;
    if (!fonts.Init(&why)) {
        PrintError("loca check: " + why);
        return kExitUsage;
    }

    std::vector<std::string> findings;
    // Every language column filled.
    errors.clear();
    LocaFromCsv(*bytes, {.requireAll = true}, errors);
    for (const CsvError& e : errors)
        findings.push_back(std::string(kTable) + ": " + e.ToString());

    {
        // The templates as the game loads them: the shell, and each level in its container.
        // Their own messages (a script not compiled yet) are not this check's.
        Engine::LogCapture quiet;
        Puzzle::RegisterGameTypes();
        Engine::World world(content);
        Checker checker{fonts, *table, {}, {}};
        Engine::SceneObject* shell = world.Instantiate(kShell, world.Root());
        auto* ui = shell ? shell->GetComponent<Puzzle::UI::GameUI>() : nullptr;
        Engine::SceneObject* container = ui && ui->container ? ui->container.Get() : &world.Root();
        if (shell) checker.CheckTree(*shell, std::string(kShell) + ".json");
        // The desktop's video stand-in, shown over the shell.
        if (Engine::SceneObject* video = world.Instantiate(kVideo, world.Root())) {
            checker.CheckTree(*video, std::string(kVideo) + ".json");
            video->SetActive(false);
        }
        std::vector<fs::path> levels;
        for (const auto& entry : fs::directory_iterator(content / kLevels, ec))
            if (entry.path().extension() == ".json") levels.push_back(entry.path());
        std::sort(levels.begin(), levels.end());
        for (const fs::path& file : levels) {
            const std::string path = std::string(kLevels) + "/" + file.stem().string();
            Engine::SceneObject* level = world.Instantiate(path, *container);
            if (!level) {
                checker.findings.push_back(path + ".json: does not load; run ordtool lint");
                continue;
            }
            checker.CheckTree(*level, path + ".json");
            level->SetActive(false);
        }
        findings.insert(findings.end(), checker.findings.begin(), checker.findings.end());
    }
    for (const std::string& f : findings)
        std::printf("%s\n", f.c_str());
    if (findings.empty()) return kExitOk;
    std::printf("%zu finding%s\n", findings.size(), findings.size() == 1 ? "" : "s");
    return kExitBadData;
}

}  // namespace OrdTool
