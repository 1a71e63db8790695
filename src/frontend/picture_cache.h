// The sprite cache on disk: one file per SVG and size, the pixels of its picture as one
// zstd frame behind a small header that holds the key. Files are written aside and renamed
// into place, in the background for the game and on the calling thread when asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "frontend/text.h"

namespace Frontend {

// FNV-1a of a file's bytes: the cache key's hash of the source.
std::uint64_t Fnv1a(const std::vector<char>& bytes);

// A cache file: this header, then the rows of ARGB8888 pixels without padding as one zstd
// frame of compressedSize bytes. Drawn art is mostly runs of one colour, so the frame is
// 20 to 60 times smaller than the pixels (a whole game at phone size: about 6 MB, not
// 330), and it decompresses faster than the raw pixels would be read. The size asked for
// is part of the key; the rasteriser may round it to a size of its own.
struct CacheHeader {
    char magic[8] = {'P', 'B', 'S', 'P', 'R', 'I', 'T', '2'};
    std::uint32_t askedWidth = 0, askedHeight = 0;
    std::uint64_t sourceHash = 0;
    std::uint64_t sourceSize = 0;
    std::uint32_t width = 0, height = 0;
    std::uint64_t compressedSize = 0;
};
inline constexpr std::string_view CacheExtension = ".sprite";

// Whether the cache holds the picture, from its header and length alone.
bool CacheHolds(const std::filesystem::path& file, const CacheHeader& want);
// The picture of a whole cache file; with want, only when it is that key's.
SurfacePtr ReadCache(const std::filesystem::path& file, const CacheHeader* want);

// Writes the picture into the cache in the background: it is compressed on the calling
// thread, and may be let go as soon as this returns.
void WriteCacheLater(const std::filesystem::path& file, const CacheHeader& header,
                     const SDL_Surface& surface);
// Writes it on the calling thread, aside under a name of its own, so that it never meets
// the background writer's file of the same picture.
void WriteCacheNow(const std::filesystem::path& file, const CacheHeader& header,
                   const SDL_Surface& surface);

}  // namespace Frontend
