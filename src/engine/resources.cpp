// Resources: path confinement under the content root, and the asset caches.
#include "engine/resources.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Only logs; each caller still has to return its own failure value.
void Refuse(std::string_view path, std::string_view why) {
    Log::Warning("resources",
                 "Refused resource path \"" + Echo(path) + "\": " + std::string(why) + ".");
}

// The lexical rules: a relative path of plain names joined by "/".
bool Acceptable(std::string_view path) {
    // Tested first, since front() further down needs at least one character.
    if (path.empty()) {
        Refuse(path, "it is empty");
        return false;
    }
    // File system calls on POSIX end a name at the first NUL, so the name checked here and the one
    // opened could differ.
    if (path.find('\0') != std::string_view::npos) {
        Refuse(path, "it holds a NUL byte");
        return false;
    }
    // Windows treats a backslash as a separator, and the segment loop below splits on "/" alone,
    // so ".." in "a\..\b" would go unseen.
    if (path.find('\\') != std::string_view::npos) {
        Refuse(path, "it holds a backslash");
        return false;
    }
    // Joining an absolute path to root with operator/ would discard root altogether.
    if (path.front() == '/') {
        Refuse(path, "it is absolute");
        return false;
    }
    std::size_t begin = 0;
    // Compares whole segments, so "a..b" passes while "a/../b" is refused: the first slash is at
    // 1, the next segment runs from 2 to 4 and equals "..". The bound is <= so that begin may
    // equal the size after a trailing slash; that last segment is then empty.
    while (begin <= path.size()) {
        const std::size_t slash = std::min(path.find('/', begin), path.size());
        if (path.substr(begin, slash - begin) == "..") {
            Refuse(path, "it leaves the content root");
            return false;
        }
        begin = slash + 1;
    }
    return true;
}

// Compares component by component rather than as text, so that with root /data the file /data2/x
// is not taken as inside. Both paths must be canonical already, because links and ".." are not
// resolved here.
bool Inside(const fs::path& file, const fs::path& root) {
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

// None when it cannot be read or holds more than maxBytes (it may grow while read).
std::optional<std::vector<std::uint8_t>> ReadWhole(const fs::path& file, std::uintmax_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    char chunk[65536];
    // The last read usually comes up short and sets the fail state although bytes arrived; gcount
    // keeps that tail. The cap is tested after each chunk, so memory use passes it by one chunk at
    // most, and a file of exactly maxBytes is accepted.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > maxBytes) return std::nullopt;
    }
    // Tells a read error from the normal end of file. An empty file gives an empty vector, not
    // none.
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The natural size of a PNG from its header; zero for anything else (the front end knows).
Vec2 PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i) {
        if (header[i] != signature[i]) return {};
    }
    // PNG stores its numbers with the high byte first: 00 00 01 2C gives 256 + 44 = 300. Each byte
    // is widened to unsigned before the shift, so a high bit never lands in a sign bit.
    const auto be32 = [&](int at) {
        return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
               (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]);
    };
    // After the 8 signature bytes come the first chunk's length and type, 4 bytes each, which puts
    // the width at 16 and the height at 20.
    return {static_cast<float>(be32(16)), static_cast<float>(be32(20))};
}

}  // namespace

Resources::Resources(fs::path contentRoot) {
    SetRoot(std::move(contentRoot));
}

Resources::~Resources() = default;

// Frees every cached asset, those from AddData included, so pointers handed out earlier must not
// be used after this call.
void Resources::SetRoot(fs::path contentRoot) {
    root = std::move(contentRoot);
    sprites.clear();
    fonts.clear();
    clips.clear();
    data.clear();
}

std::optional<fs::path> Resources::Resolve(std::string_view path,
                                           const std::vector<std::string_view>& extensions) const {
    if (!Acceptable(path)) return std::nullopt;
    if (root.empty()) return std::nullopt;
    std::error_code ec;
    // The root may itself be reached through a link; without resolving it as well, Inside would
    // reject every file.
    const fs::path canonicalRoot = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    for (std::string_view extension : extensions) {
        // The extension is appended, not substituted, so a dot in the name survives. The order of
        // extensions decides when several files match.
        const fs::path candidate = root / (std::string(path) + std::string(extension));
        if (!fs::is_regular_file(candidate, ec)) continue;
        const fs::path real = fs::canonical(candidate, ec);
        if (ec) continue;
        // Acceptable judges only the text of the path; this check sees where the links really
        // lead. A refusal ends the search instead of trying the next extension.
        if (!Inside(real, canonicalRoot)) {
            Refuse(path, "it leads out of the content root through a link");
            return std::nullopt;
        }
        return real;
    }
    return std::nullopt;
}

const Sprite* Resources::LoadSprite(std::string_view path) {
    const std::string key(path);
    // A hit may be a stored null, an earlier miss. Such a miss stays even if the file appears
    // later, until SetRoot clears the cache.
    if (auto it = sprites.find(key); it != sprites.end()) return it->second.get();
    std::unique_ptr<Sprite> sprite;
    if (std::optional<fs::path> file = Resolve(path, {".svg", ".png"})) {
        sprite = std::make_unique<Sprite>();
        sprite->path = key;
        sprite->file = *file;
        sprite->size = PngSize(*file);
    } else {
        Log::Warning("resources", "Sprite \"" + Echo(key) + "\" not found.");
    }
    // Misses are cached as well, so a missing picture says so once.
    return sprites.emplace(key, std::move(sprite)).first->second.get();
}

const Font* Resources::LoadFont(std::string_view path) {
    const std::string key(path);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    std::unique_ptr<Font> font;
    if (std::optional<fs::path> file = Resolve(path, {".ttf", ".otf"})) {
        font = std::make_unique<Font>();
        font->path = key;
        font->file = *file;
    } else {
        Log::Warning("resources", "Font \"" + Echo(key) + "\" not found.");
    }
    return fonts.emplace(key, std::move(font)).first->second.get();
}

const AudioClip* Resources::LoadAudioClip(std::string_view path) {
    const std::string key(path);
    if (auto it = clips.find(key); it != clips.end()) return it->second.get();
    std::unique_ptr<AudioClip> clip;
    if (std::optional<fs::path> file = Resolve(path, {".ogg", ".wav"})) {
        clip = std::make_unique<AudioClip>();
        clip->path = key;
        clip->file = *file;
    } else {
        // Like fonts, clips are only located here: their contents are not read, and length keeps
        // its default of 0.
        Log::Warning("resources", "Audio clip \"" + Echo(key) + "\" not found.");
    }
    return clips.emplace(key, std::move(clip)).first->second.get();
}

std::vector<const Sprite*> Resources::LoadedSprites() const {
    std::vector<const Sprite*> out;
    for (const auto& [path, sprite] : sprites)
        if (sprite) out.push_back(sprite.get());
    return out;
}

// Changes the cached object in place, so handles already given out see the new size. The file
// found at first load is reused without another Resolve.
bool Resources::ReloadSprite(std::string_view path) {
    const auto it = sprites.find(std::string(path));
    if (it == sprites.end() || !it->second) return false;
    it->second->size = PngSize(it->second->file);
    it->second->rendererData.reset();
    return true;
}

const DataAsset* Resources::LoadData(std::string_view path) {
    const std::string key(path);
    if (auto it = data.find(key); it != data.end()) return it->second.get();
    std::unique_ptr<DataAsset> asset;
    if (std::optional<fs::path> file = Resolve(path, {"", ".ord", ".bytes", ".txt", ".json"})) {
        // The prefix picks the cap: a 5 MiB file under "Scripts/" exceeds 4 MiB and is refused,
        // while elsewhere it fits within 16 MiB.
        const bool script = key.starts_with("Scripts/");
        const std::uintmax_t cap = script ? Limits::kScriptBytes : Limits::kTableBytes;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(*file, ec);
        // On failure file_size returns the largest possible value, so ec must be tested first.
        // ReadWhole then applies the cap by itself.
        if (!ec && size > cap) {
            Log::Warning("resources",
                         "Data asset \"" + Echo(key) + "\" is " + std::to_string(size) +
                             " bytes, more than the " + std::to_string(cap) + " a " +
                             (script ? "level script" : "data asset") + " may hold; not loaded.");
        } else if (std::optional<std::vector<std::uint8_t>> bytes = ReadWhole(*file, cap)) {
            asset = std::make_unique<DataAsset>();
            asset->path = key;
            asset->bytes = std::move(*bytes);
        } else {
            Log::Warning("resources", "Data asset \"" + Echo(key) + "\" could not be read.");
        }
    } else {
        Log::Warning("resources", "Data asset \"" + Echo(key) + "\" not found.");
    }
    return data.emplace(key, std::move(asset)).first->second.get();
}

// Null means either never asked for or a cached miss; the two are not told apart.
const DataAsset* Resources::CachedData(std::string_view path) const {
    auto it = data.find(std::string(path));
    return it == data.end() ? nullptr : it->second.get();
}

const DataAsset& Resources::AddData(std::string path, std::vector<std::uint8_t> bytes) {
    auto asset = std::make_unique<DataAsset>();
    asset->path = path;
    asset->bytes = std::move(bytes);
    // Replacing a cached asset would leave its handles dangling: keep the first one's
    // address and change its bytes.
    if (auto it = data.find(path); it != data.end() && it->second) {
        // Views taken earlier from Text() point into the old bytes and end here, though the handle
        // stays good. A cached miss has no object to keep and is filled below.
        it->second->bytes = std::move(asset->bytes);
        return *it->second;
    }
    return *(data[std::move(path)] = std::move(asset));
}

std::vector<std::string> Resources::PathsBeside(std::string_view path) const {
    // The folder keeps its slash: "Help/Pic/L_7" gives "Help/Pic/", and a path without a slash
    // gives an empty folder, the root.
    const std::size_t slash = path.rfind('/');
    const std::string folder(slash == std::string_view::npos ? std::string_view()
                                                             : path.substr(0, slash + 1));
    std::vector<std::string> out;
    for (const auto& [key, asset] : data) {
        // A further slash after the folder means a deeper level, which is left out.
        if (!key.starts_with(folder) || key.find('/', folder.size()) != std::string::npos) continue;
        // A dot that opens the file name is not an extension, so such a name is kept whole.
        const std::size_t dot = key.rfind('.');
        out.push_back(dot != std::string::npos && dot > folder.size() ? key.substr(0, dot) : key);
    }
    if (root.empty() ||
        !Acceptable(folder.empty() ? std::string_view(".") : std::string_view(folder)))
        return out;
    std::error_code ec;
    // With the error code, a folder that does not exist adds nothing instead of throwing. Names
    // come unsorted and may repeat, as when L_7.svg and L_7.png lie side by side.
    for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(folder + it->path().stem().string());
    }
    return out;
}

}  // namespace Engine
