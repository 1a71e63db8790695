// Resources: everything authored lives under one content root and is reached by resource
// path ("Prefab/Level/Level_7", "Help/Pic/L_7"). Paths are confined to the root: "..",
// absolute paths, backslashes, NUL bytes and symlinks leading out of the root are refused
// with a log line. Loaded assets are cached by path for the life of the Resources, so the
// handles below stay valid as long as it does.
//
// A path names a file without its extension; each kind tries its own extensions in order:
//   templates ".json"; sprites ".svg", ".png"; fonts ".ttf", ".otf"; audio clips ".ogg",
//   ".wav"; data assets the path as given, then ".ord", ".bytes", ".txt", ".json".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace Engine {

// What content may ask for (stated in docs/templates.md). Each is far above what the bundled
// game uses; past one, the asset is refused with one message naming it.
namespace Limits {
inline constexpr std::uintmax_t kSpriteBytes = 16u << 20;   // a sprite file (.svg, .png)
inline constexpr std::uintmax_t kSoundBytes = 32u << 20;    // a sound file (.ogg, .wav)
inline constexpr std::uintmax_t kTemplateBytes = 8u << 20;  // a template (.json)
inline constexpr std::uintmax_t kScriptBytes = 4u << 20;    // a level script, source or ord
inline constexpr std::uintmax_t kTableBytes = 16u << 20;    // any other data asset, a table
inline constexpr long kSvgElements = 20000;                 // elements of one SVG
inline constexpr int kSvgPictures = 64;  // area an SVG's shapes cover, in pictures' worth
// JSON objects ({...}: scene objects, components, values) in one template file.
inline constexpr std::size_t kTemplateObjects = 100000;
}  // namespace Limits

// A picture. The front end loads the file and keeps its texture in rendererData.
struct Sprite {
    std::string path;            // resource path as asked
    std::filesystem::path file;  // resolved file under the content root
    Vec2 size;                   // natural size in pixels; 0 until the front end knows it
    mutable std::shared_ptr<void> rendererData;
};

struct Font {
    std::string path;
    std::filesystem::path file;
    mutable std::shared_ptr<void> rendererData;
};

struct AudioClip {
    std::string path;
    std::filesystem::path file;
    float length = 0;  // seconds; 0 when unknown
    mutable std::shared_ptr<void> playerData;
};

// Bytes of a file: level scripts, the localisation table, text.
struct DataAsset {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};

class Resources {
public:
    explicit Resources(std::filesystem::path contentRoot = {});
    ~Resources();

    const std::filesystem::path& Root() const { return root; }
    void SetRoot(std::filesystem::path contentRoot);  // clears the caches

    // The file a resource path names, if it is inside the root and exists. Refusals are
    // logged on channel "resources".
    std::optional<std::filesystem::path> Resolve(
        std::string_view path, const std::vector<std::string_view>& extensions) const;

    // Null (with a log line) when missing or refused.
    const Sprite* LoadSprite(std::string_view path);
    const Font* LoadFont(std::string_view path);
    const AudioClip* LoadAudioClip(std::string_view path);
    const DataAsset* LoadData(std::string_view path);
    // Registers an in-memory asset under a path (tests, generated content). Templates look
    // here first, under their path with ".json".
    const DataAsset& AddData(std::string path, std::vector<std::uint8_t> bytes);
    const DataAsset& AddText(std::string path, std::string_view text) {
        return AddData(std::move(path), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Every sprite loaded so far (misses left out), for a watcher of their files.
    std::vector<const Sprite*> LoadedSprites() const;
    // The sprite's file changed: its size is read again and the front end's picture is
    // dropped, so the next frame decodes the new one. False when it was never loaded.
    bool ReloadSprite(std::string_view path);
    // The resource paths of the files (and in-memory assets) in the folder of path, without
    // their extensions: what an author may have meant by a path that names nothing.
    std::vector<std::string> PathsBeside(std::string_view path) const;
    // A data asset already loaded or added, without touching the disk; null otherwise.
    const DataAsset* CachedData(std::string_view path) const;

private:
    std::filesystem::path root;
    std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites;
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts;
    std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips;
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> data;
};

}  // namespace Engine
