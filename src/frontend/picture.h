// Sprite files decoded to pixels. SVGs are rasterised at the size they are drawn on this
// screen rather than the size they were authored at, and the result is kept in a per-user
// disk cache keyed by the file's bytes and that size, so that a level that was shown once
// starts without rasterising again.
#pragma once

#include <filesystem>
#include <string>

#include "engine/math.h"
#include "frontend/text.h"

namespace Frontend {

struct PictureOptions {
    float scale = 1;                 // of an SVG's authored size; 1 for pictures of pixels
    std::filesystem::path cacheDir;  // empty: no disk cache
};

// The picture of a sprite file in ARGB8888; null with error set when it does not load.
// naturalSize gets the size the picture was authored at, whatever size it was decoded at.
SurfacePtr LoadPicture(const std::filesystem::path& file, const PictureOptions& options,
                       Engine::Vec2* naturalSize, std::string* error);

// The cache under XDG_CACHE_HOME (else ~/.cache); empty when neither is set.
std::filesystem::path DefaultPictureCache();

}  // namespace Frontend
