// The level watch. Sections: file stamps and names · polling and the snapshot of the
// level's files · checking what changed · reloading the level (compiling its script first) ·
// showing what does not load.
#include "app/level_watch.h"

#include <optional>
#include <string_view>
#include <system_error>

#include "app/content_sources.h"
#include "core/game.h"
#include "core/scene.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/templates.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "loca/loca_manager.h"
#include "platform/file.h"
#include "ui/game_ui.h"

namespace App {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kChannel = "watch";

// The JSON carries no text of its own: ShowErrors finds the Engine.Text component on the object
// made from it and fills in the message.
constexpr std::string_view kOverlay = R"({"name": "WatchErrors",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [40, 40], "offsetMax": [-40, -200]},
  "components": [{"type": "Engine.Text", "fontSize": 34, "alignment": "UpperLeft",
                  "color": [1, 0.3, 0.25, 1]}]})";

// The newer of a source and its ord file, compiled or read; none with errors set.
std::optional<std::vector<std::uint8_t>> Fresh(const fs::path& root, const std::string& asset,
                                               std::string_view sourceSuffix,
                                               std::vector<std::string>& errors) {
    // With an error code passed, the file queries report a missing file as false or as the
    // earliest time instead of throwing.
    std::error_code ec;
    const fs::path source = root / (asset + std::string(sourceSuffix));
    const fs::path ord = root / (asset + ".ord");
    const bool hasSource = fs::is_regular_file(source, ec);
    const bool hasOrd = fs::is_regular_file(ord, ec);
    // A tie goes to the source: if both files carry the same time, the source is compiled again.
    // With no ord file, the times are not compared at all.
    if (hasSource && (!hasOrd || fs::last_write_time(ord, ec) <= fs::last_write_time(source, ec))) {
        return CompileSource(root, asset + std::string(sourceSuffix), errors);
    }
    // Reached with an ord file newer than its source, or with neither file there; only the second
    // case is an error here.
    if (!hasOrd) {
        errors.push_back(asset + ".ord: the file is gone");
        return std::nullopt;
    }
    std::string why;
    auto bytes = Platform::File::ReadAll(ord.string(), &why);
    if (!bytes) errors.push_back(asset + ".ord: " + why);
    return bytes;
}

}  // namespace

LevelWatch::LevelWatch(Engine::World& world, fs::path contentRoot)
    : world(world), root(std::move(contentRoot)) {
    Engine::Log::Info(kChannel, "Watching " + root.string() + " for changes to the open level.");
    // If a level is open already, its snapshot is taken now; otherwise Check returns at once and a
    // later Poll takes it.
    Check();
}

// A file that cannot be read for its time gets the earliest time there is. So deleting a watched
// file counts as a change, and so does its return, while a file that stays missing compares equal
// and stays quiet.
LevelWatch::Time LevelWatch::Stamp(const fs::path& file) const {
    std::error_code ec;
    const Time t = fs::last_write_time(file, ec);
    return ec ? Time::min() : t;
}

std::string LevelWatch::Relative(const fs::path& file) const {
    std::error_code ec;
    const fs::path relative = fs::relative(file, root, ec);
    return ec || relative.empty() ? file.string() : relative.generic_string();
}

void LevelWatch::Poll() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll < pollInterval) return;
    // Set before the check, so the interval runs from the start of one check to the next: at 60
    // frames a second, about every 15th call reaches the disk.
    lastPoll = now;
    Check();
}

// Rebuilds the watched set from nothing. The caller must have set level and levelPath first, since
// both are read here.
void LevelWatch::Snapshot() {
    stamps.clear();
    scriptAsset.clear();
    Engine::SceneObject* current = level.Get();
    if (!current) return;
    // Files that do not exist are entered too, so that creating one later, such as a source beside
    // a lone ord file, shows up as a change.
    auto watch = [&](const fs::path& file) { stamps[file] = Stamp(file); };
    watch(root / (levelPath + ".json"));
    if (auto* scene = current->GetComponentInChildren<Puzzle::Core::Scene>(true);
        scene && scene->configAsset) {
        scriptAsset = scene->configAsset->path;
        watch(root / (scriptAsset + ".script.json"));
        watch(root / (scriptAsset + ".ord"));
    }
    if (Loca::LocaManager* loca = Puzzle::Game::Loca(); loca && loca->locaAsset) {
        watch(root / (loca->locaAsset->path + ".csv"));
        watch(root / (loca->locaAsset->path + ".ord"));
    }
    const std::vector<const Engine::Sprite*> sprites = world.GetResources().LoadedSprites();
    for (const Engine::Sprite* sprite : sprites)
        watch(sprite->file);
    spritesSeen = sprites.size();
}

void LevelWatch::Check() {
    Puzzle::UI::GameUI* ui = Puzzle::Game::UI();
    Engine::SceneObject* current = ui ? ui->CurrentTemplate() : nullptr;
    if (!current) return;
    // Instances are compared, not names, so opening the same level again also takes a new
    // snapshot. The first look at an instance only records stamps and reloads nothing.
    if (current != level.Get()) {
        level = current;
        // The object's name doubles as its template path: "Prefab/Level/Level_1" is watched as
        // Prefab/Level/Level_1.json under the root and passed to Load on a reload.
        levelPath = current->Name();
        ShowErrors({});  // they were another level's
        Snapshot();
        Engine::Log::Info(kChannel, "Watching the files of " + levelPath + ".");
        return;
    }
    // Sprites load as the level shows them; the new ones are watched from now on.
    const std::vector<const Engine::Sprite*> sprites = world.GetResources().LoadedSprites();
    if (sprites.size() != spritesSeen) {
        // Stamps already held are left alone: overwriting one here would hide an edit that the
        // comparison below has yet to see.
        for (const Engine::Sprite* sprite : sprites)
            if (!stamps.contains(sprite->file)) stamps[sprite->file] = Stamp(sprite->file);
        spritesSeen = sprites.size();
    }
    // Changes are gathered first and handed over together. Files saved at once cost one reload,
    // and Reload can rebuild stamps without upsetting the loop over it.
    std::vector<fs::path> changed;
    for (auto& [file, stamp] : stamps) {
        const Time now = Stamp(file);
        // Any difference counts, not just a later time, so putting back an older copy of a file is
        // noticed as well.
        if (now != stamp) changed.push_back(file);
    }
    if (!changed.empty()) Reload(changed);
}

void LevelWatch::Reload(const std::vector<fs::path>& changed) {
    std::string what;
    for (const fs::path& file : changed)
        what += (what.empty() ? "" : ", ") + Relative(file);
    Engine::Log::Info(kChannel, "Changed: " + what + "; reloading " + levelPath + ".");

    // The paths are joined just as Snapshot joined them, so plain equality matches. The empty
    // check keeps a level without a script, or a game without a text table, from matching
    // anything.
    auto isAsset = [&](const fs::path& file, const std::string& asset) {
        return !asset.empty() &&
               (file == root / (asset + ".ord") || file == root / (asset + ".script.json") ||
                file == root / (asset + ".csv"));
    };
    Engine::Resources& resources = world.GetResources();
    Loca::LocaManager* loca = Puzzle::Game::Loca();
    const std::string tableAsset = loca && loca->locaAsset ? loca->locaAsset->path : "";
    bool scriptChanged = false, tableChanged = false;
    for (const fs::path& file : changed) {
        scriptChanged = scriptChanged || isAsset(file, scriptAsset);
        tableChanged = tableChanged || isAsset(file, tableAsset);
    }

    // Everything is read and checked before the running level is touched.
    std::vector<std::string> errors;
    // These stay empty for a file that did not change, and the steps below then leave its loaded
    // data alone.
    std::optional<std::vector<std::uint8_t>> script, table;
    if (scriptChanged) script = Fresh(root, scriptAsset, ".script.json", errors);
    if (tableChanged) table = Fresh(root, tableAsset, ".csv", errors);
    // The cache goes first so that Load has to read the edited template rather than hand back the
    // one it holds. The result of Load serves only as a check here; the level itself is built by
    // LoadSceneNow.
    world.GetTemplates().ClearCache();
    std::string templateError;
    // A template error joins any from the script and table, so the author sees them all at once.
    if (!world.GetTemplates().Load(levelPath, &templateError)) errors.push_back(templateError);

    // What was looked at now is the state the next change is measured from, so that a
    // broken edit is reported once, not at every poll.
    for (auto& [file, stamp] : stamps)
        stamp = Stamp(file);
    if (!errors.empty()) {
        for (const std::string& e : errors)
            Engine::Log::Error(kChannel, e);
        Engine::Log::Warning(kChannel, levelPath + " is not reloaded; it runs as it was.");
        ShowErrors(errors);
        return;
    }
    // New data goes in before LoadSceneNow, so that the level is built on it.
    if (script) resources.AddData(scriptAsset, std::move(*script));
    if (table) {
        resources.AddData(tableAsset, std::move(*table));
        // loca cannot be null here: table is set only if a changed file matched tableAsset, which
        // is empty without a manager.
        loca->ReloadTable();
    }
    for (const Engine::Sprite* sprite : resources.LoadedSprites()) {
        for (const fs::path& file : changed)
            if (sprite->file == file) resources.ReloadSprite(sprite->path);
    }
    ShowErrors({});
    Puzzle::UI::GameUI* ui = Puzzle::Game::UI();
    if (!ui) return;
    ui->LoadSceneNow(levelPath);
    // Reloading made a new instance. Recording it keeps the next Check from taking it for a switch
    // of level, and it must come before Snapshot, which reads the script and its paths from it.
    level = ui->CurrentTemplate();
    Snapshot();
    Engine::Log::Info(kChannel, "Reloaded " + levelPath + ".");
}

// An empty list takes the overlay down. Otherwise the overlay is made on first need and reused,
// and each call replaces the whole text: two errors give a heading and two entries.
void LevelWatch::ShowErrors(const std::vector<std::string>& errors) {
    if (errors.empty()) {
        if (Engine::SceneObject* overlay = errorOverlay.Get()) overlay->Destroy();
        errorOverlay.Reset();
        return;
    }
    if (!errorOverlay)
        errorOverlay = world.InstantiateJson(kOverlay, world.Root(), "watch overlay");
    Engine::SceneObject* overlay = errorOverlay.Get();
    // Without an overlay the errors are still in the log, as Reload writes them there before
    // calling this.
    if (!overlay) return;
    std::string text = "Not reloaded:";
    for (const std::string& e : errors)
        text += "\n" + e;
    if (auto* label = overlay->GetComponent<Engine::Text>()) label->text = text;
}

}  // namespace App
