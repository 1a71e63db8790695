// Hot reload for level authors (--watch): the files of the level that is open (its
// template, its script's source and ord file, the sprites loaded so far, the text table)
// are polled a few times a second; when one changes, the level is loaded again in place,
// keeping the player's saved progress. An edit that does not load leaves the running level
// as it was and shows the errors over it, and in the log, until a later edit loads.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Engine {
class World;
}

namespace App {

class LevelWatch {
public:
    LevelWatch(Engine::World& world, std::filesystem::path contentRoot);

    // Call once a frame; looks at the disk every pollInterval.
    void Poll();
    // Looks at the disk now.
    void Check();

    static constexpr std::chrono::milliseconds pollInterval{250};

private:
    using Time = std::filesystem::file_time_type;
    void Snapshot();
    void Reload(const std::vector<std::filesystem::path>& changed);
    void ShowErrors(const std::vector<std::string>& errors);
    Time Stamp(const std::filesystem::path& file) const;
    std::string Relative(const std::filesystem::path& file) const;

    Engine::World& world;
    std::filesystem::path root;
    std::chrono::steady_clock::time_point lastPoll{};
    Engine::Ref<Engine::SceneObject> level;  // the level instance the snapshot is of
    std::string levelPath;                   // "Prefab/Level/Level_1"
    std::string scriptAsset;                 // "Scripts/Level_1"; empty: none
    std::map<std::filesystem::path, Time> stamps;
    std::size_t spritesSeen = 0;
    Engine::Ref<Engine::SceneObject> errorOverlay;
};

}  // namespace App
