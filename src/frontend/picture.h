// Sprite files decoded to pixels. SVGs are rasterised at the size they are drawn on this
// screen rather than the size they were authored at, and the result is kept in a per-user
// disk cache keyed by the file's bytes and that size, so that a level that was shown once
// starts without rasterising again. A large SVG is rasterised in bands side by
// side, so that one room picture does not hold up a level's first frame.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "frontend/text.h"

namespace Frontend {

// As many threads as there are cores, up to eight; one in the web build.
unsigned DefaultPictureThreads();

// Whether pictures can be decoded on threads beside the frames: not in the web build, which
// has no threads.
bool PicturesBesideFrames();

// Makes the calling thread (and the threads it starts) yield to the frame's thread: the
// pictures decoded beside the frames must not take its cores.
void YieldToFrames();

// Sets the C library's allocator so that large blocks (pictures, their compressed frames) are
// mapped and unmapped on their own, and so given back to the system as soon as they are
// freed, whichever thread freed them. Called once at the start, before any thread.
void KeepLargeBlocksApart();

struct PictureOptions {
    float scale = 1;                 // of an SVG's authored size; 1 for pictures of pixels
    std::filesystem::path cacheDir;  // empty: no disk cache
    unsigned threads = DefaultPictureThreads();  // decoding at a time, the caller's included
};

// One sprite file to decode, and what came of it.
struct PictureJob {
    std::filesystem::path file;
    SurfacePtr picture;  // null with error set when the file does not load
    Engine::Vec2 naturalSize;
    std::string error;
};

// The picture of a sprite file in ARGB8888; null with error set when it does not load.
// naturalSize gets the size the picture was authored at, whatever size it was decoded at.
SurfacePtr LoadPicture(const std::filesystem::path& file, const PictureOptions& options,
                       Engine::Vec2* naturalSize, std::string* error);

// Decodes several files side by side, the largest work first.
void LoadPictures(std::span<PictureJob> jobs, const PictureOptions& options);

// The picture of an SVG document rasterised to a height of so many pixels, as SDL_image's
// loader makes it for that height, in the given number of vertical bands (1: in one go), on
// up to that many threads; what LoadPicture does with a large SVG. Null when the document
// cannot be cut into bands or does not load.
SurfacePtr RasteriseSvgInBands(std::string_view svg, int height, int bands, unsigned threads);

enum class CacheFill {
    Written,        // rasterised and written
    AlreadyCached,  // there already, left as it is
    NotCached,      // a picture of pixels, an SVG of no plain size, or no cache directory
    Failed,         // the file does not load
};
// Puts an SVG's picture into the disk cache unless it is there already, rasterising it and
// writing it on the calling thread alone, then lets it go; a picture found in the cache is
// not read.
CacheFill FillPictureCache(const std::filesystem::path& file, const PictureOptions& options);

// Waits until the pictures decoded so far are written to the disk cache (that happens in
// the background, after LoadPicture and LoadPictures have returned).
void FlushPictureCache();

// The picture in a disk cache file, when it is a whole entry in this build's format.
SurfacePtr ReadPictureCacheEntry(const std::filesystem::path& file);
// Edits the picture in a disk cache file and writes it back under the same key; false when
// the file is not a whole entry. For tests that need to tell a cached picture apart.
bool EditPictureCacheEntry(const std::filesystem::path& file,
                           const std::function<void(SDL_Surface&)>& edit);
// Removes from a cache directory the files of an earlier format and those left half
// written over an hour ago; how many it removed.
int RemoveOutdatedPictureCache(const std::filesystem::path& dir);

// The cache under XDG_CACHE_HOME (else ~/.cache); empty when neither is set.
std::filesystem::path DefaultPictureCache();

}  // namespace Frontend
