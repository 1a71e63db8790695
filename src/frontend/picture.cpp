#include "frontend/picture.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace Frontend {
namespace {

namespace fs = std::filesystem;

std::vector<char> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The authored size of an SVG from its root element's width and height, when both are
// plain numbers (or pixels); otherwise none, and the file is rasterised at its own size.
bool SvgSize(std::string_view text, float& width, float& height) {
    const std::size_t root = text.find("<svg");
    if (root == std::string_view::npos) return false;
    const std::size_t end = text.find('>', root);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = text.substr(root, end - root);
    auto attribute = [&](std::string_view name, float& out) {
        for (std::size_t at = tag.find(name); at != std::string_view::npos;
             at = tag.find(name, at + 1)) {
            // A whole attribute name: "width", not "stroke-width".
            const char before = tag[at - 1];
            if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
            std::size_t i = at + name.size();
            while (i < tag.size() && tag[i] == ' ')
                ++i;
            if (i >= tag.size() || tag[i] != '=') continue;
            ++i;
            while (i < tag.size() && tag[i] == ' ')
                ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
            const char quote = tag[i++];
            const std::size_t close = tag.find(quote, i);
            if (close == std::string_view::npos) return false;
            std::string_view value = tag.substr(i, close - i);
            if (value.ends_with("px")) value.remove_suffix(2);
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
            return ec == std::errc() && ptr == value.data() + value.size() && out > 0 &&
                   std::isfinite(out);
        }
        return false;
    };
    return attribute("width", width) && attribute("height", height);
}

std::uint64_t Fnv1a(const std::vector<char>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// A cache file: this header, then the rows of ARGB8888 pixels without padding. The size
// asked for is part of the key; the rasteriser may round it to a size of its own.
struct CacheHeader {
    char magic[8] = {'P', 'B', 'S', 'P', 'R', 'I', 'T', '1'};
    std::uint32_t askedWidth = 0, askedHeight = 0;
    std::uint64_t sourceHash = 0;
    std::uint64_t sourceSize = 0;
    std::uint32_t width = 0, height = 0;
};

SurfacePtr ReadCache(const fs::path& file, const CacheHeader& want) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    CacheHeader got;
    if (!in.read(reinterpret_cast<char*>(&got), sizeof got)) return nullptr;
    if (std::memcmp(got.magic, want.magic, sizeof got.magic) != 0 ||
        got.askedWidth != want.askedWidth || got.askedHeight != want.askedHeight ||
        got.sourceHash != want.sourceHash || got.sourceSize != want.sourceSize || got.width == 0 ||
        got.height == 0 || got.width > want.askedWidth + 2 || got.height > want.askedHeight + 2) {
        return nullptr;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(got.width),
                                                      static_cast<int>(got.height), 32,
                                                      SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    const std::size_t row = std::size_t{got.width} * 4;
    for (int y = 0; y < surface->h; ++y) {
        char* pixels = static_cast<char*>(surface->pixels) + y * surface->pitch;
        if (!in.read(pixels, static_cast<std::streamsize>(row))) return nullptr;
    }
    // A longer file is not one this wrote.
    if (in.peek() != std::char_traits<char>::eof()) return nullptr;
    return surface;
}

void WriteCache(const fs::path& file, const CacheHeader& header, const SDL_Surface& surface) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Written aside and renamed, so that a reader never sees half a file.
    fs::path temp = file;
    temp += "." + std::to_string(static_cast<long long>(::getpid())) + "." +
            std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        const std::size_t row = std::size_t{header.width} * 4;
        for (int y = 0; y < surface.h; ++y) {
            out.write(static_cast<const char*>(surface.pixels) + y * surface.pitch,
                      static_cast<std::streamsize>(row));
        }
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
}

SurfacePtr ToArgb(SDL_Surface* loaded) {
    if (!loaded) return nullptr;
    if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888) return SurfacePtr(loaded);
    SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_FreeSurface(loaded);
    return converted;
}

}  // namespace

SurfacePtr LoadPicture(const fs::path& file, const PictureOptions& options,
                       Engine::Vec2* naturalSize, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    SurfacePtr picture;
    std::string extension = file.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    float width = 0, height = 0;
    std::vector<char> bytes;
    if (extension == ".svg") {
        bytes = ReadAll(file);
        if (bytes.empty()) return fail("cannot read the file");
    }
    if (!bytes.empty() && SvgSize(std::string_view(bytes.data(), bytes.size()), width, height)) {
        const float scale = std::clamp(options.scale, 0.01f, 1.0f);
        CacheHeader header;
        header.askedWidth = static_cast<std::uint32_t>(std::max(1.0f, std::round(width * scale)));
        header.askedHeight = static_cast<std::uint32_t>(std::max(1.0f, std::round(height * scale)));
        header.sourceHash = Fnv1a(bytes);
        header.sourceSize = bytes.size();
        fs::path cached;
        if (!options.cacheDir.empty()) {
            char name[64];
            std::snprintf(name, sizeof name, "%016llx_%ux%u.argb",
                          static_cast<unsigned long long>(header.sourceHash), header.askedWidth,
                          header.askedHeight);
            cached = options.cacheDir / name;
            picture = ReadCache(cached, header);
        }
        if (!picture) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            picture = ToArgb(IMG_LoadSizedSVG_RW(rw, static_cast<int>(header.askedWidth),
                                                 static_cast<int>(header.askedHeight)));
            SDL_RWclose(rw);
            if (!picture) return fail(IMG_GetError());
            header.width = static_cast<std::uint32_t>(picture->w);
            header.height = static_cast<std::uint32_t>(picture->h);
            if (!cached.empty()) WriteCache(cached, header, *picture);
        }
    } else {
        picture = ToArgb(IMG_Load(file.string().c_str()));
        if (!picture) return fail(IMG_GetError());
        width = static_cast<float>(picture->w);
        height = static_cast<float>(picture->h);
    }
    if (naturalSize) *naturalSize = {width, height};
    return picture;
}

fs::path DefaultPictureCache() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        return fs::path(xdg) / "puzzlebox" / "sprites";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".cache" / "puzzlebox" / "sprites";
    }
    return {};
}

}  // namespace Frontend
