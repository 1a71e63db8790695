// Sprite files decoded to pixels: read, looked up in the disk cache, rasterised whole or in
// bands on a task pool. The pieces live beside this file: picture_cache (the disk cache),
// svg_scan (the SVG tag scan), svg_bands (the band rasteriser), task_pool (the threads).
#include "frontend/picture.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/resources.h"
#include "frontend/picture_cache.h"
#include "frontend/svg_bands.h"
#include "frontend/svg_scan.h"
#include "frontend/task_pool.h"

namespace Frontend {
namespace {

namespace fs = std::filesystem;

// The file's bytes; none when it cannot be read or holds more than maxBytes.
std::vector<char> ReadAll(const fs::path& file, std::size_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > maxBytes) return {};
    }
    return bytes;
}

SurfacePtr ToArgb(SDL_Surface* loaded) {
    if (!loaded) return nullptr;
    if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888) return SurfacePtr(loaded);
    SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_FreeSurface(loaded);
    return converted;
}

// A file being decoded: read, looked up in the cache, rasterised whole or in bands.
struct Decoding {
    PictureJob* job = nullptr;
    const PictureOptions* options = nullptr;
    std::vector<char> bytes;
    CacheHeader header;
    fs::path cached;
    std::optional<SvgBands> bands;
    std::atomic<int> bandsLeft{0};
    std::atomic<bool> bandFailed{false};
    // Only filling the cache: a picture found there is not read, and one that is never
    // kept there is not decoded (found and uncached say which).
    bool filling = false;
    bool found = false, uncached = false;

    void Fail(std::string why) {
        job->picture.reset();
        job->error = std::move(why);
    }

    void Open(TaskPool& pool) {
        std::string extension = job->file.extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        float width = 0, height = 0;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(job->file, ec);
        if (!ec && size > Engine::Limits::kSpriteBytes) {
            return Fail(std::to_string(size) + " bytes, more than the " +
                        std::to_string(Engine::Limits::kSpriteBytes) + " a sprite file may hold");
        }
        if (extension == ".svg") {
            bytes = ReadAll(job->file, Engine::Limits::kSpriteBytes);
            if (bytes.empty()) return Fail("cannot read the file");
            if (const auto why = Svg::SvgBeyondBounds(std::string_view(bytes.data(), bytes.size())))
                return Fail(*why);
        }
        if (bytes.empty() ||
            !Svg::SvgSize(std::string_view(bytes.data(), bytes.size()), width, height)) {
            if (filling) {
                uncached = true;
                return;
            }
            job->picture = ToArgb(IMG_Load(job->file.string().c_str()));
            if (!job->picture) return Fail(IMG_GetError());
            job->naturalSize = {static_cast<float>(job->picture->w),
                                static_cast<float>(job->picture->h)};
            return;
        }
        job->naturalSize = {width, height};
        const float scale = std::clamp(options->scale, 0.01f, 1.0f);
        header.askedWidth = static_cast<std::uint32_t>(std::max(1.0f, std::round(width * scale)));
        header.askedHeight = static_cast<std::uint32_t>(std::max(1.0f, std::round(height * scale)));
        header.sourceHash = Fnv1a(bytes);
        header.sourceSize = bytes.size();
        if (!options->cacheDir.empty()) {
            char name[64];
            std::snprintf(name, sizeof name, "%016llx_%ux%u%s",
                          static_cast<unsigned long long>(header.sourceHash), header.askedWidth,
                          header.askedHeight, CacheExtension.data());
            cached = options->cacheDir / name;
            if (filling) {
                found = CacheHolds(cached, header);
                if (found) return;
            } else {
                job->picture = ReadCache(cached, &header);
            }
            if (job->picture) return;
        }
        const int w = static_cast<int>(header.askedWidth), h = static_cast<int>(header.askedHeight);
        if (const int count = BandsFor(w, h); count > 1) {
            bands.emplace(std::string_view(bytes.data(), bytes.size()), h);
            // Bands take their scale from the height; a picture much wider than asked for
            // (a long strip whose height rounds coarsely) would not pass the cache's check.
            if (*bands && std::abs(bands->width - w) <= 2 && std::abs(bands->height - h) <= 2) {
                job->picture.reset(SDL_CreateRGBSurfaceWithFormat(0, bands->width, bands->height,
                                                                  32, SDL_PIXELFORMAT_ARGB8888));
            }
            if (job->picture) {
                bandsLeft = count;
                for (int i = 0; i < count; ++i) {
                    const int columns = bands->BandLeft(i + 1, count) - bands->BandLeft(i, count);
                    pool.Add(static_cast<double>(columns) * bands->height, [this, i, count] {
                        if (!bands->DrawBand(i, count, *job->picture)) bandFailed = true;
                        if (--bandsLeft == 0) Finish();
                    });
                }
                return;
            }
            bands.reset();
            job->picture.reset();
        }
        pool.Add(static_cast<double>(w) * h, [this] { Finish(); });
    }

    // Rasterised in one go (also when a band did not load), then kept in the cache.
    void Finish() {
        if (!bands || bandFailed) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            job->picture = ToArgb(IMG_LoadSizedSVG_RW(rw, static_cast<int>(header.askedWidth),
                                                      static_cast<int>(header.askedHeight)));
            SDL_RWclose(rw);
            if (!job->picture) return Fail(IMG_GetError());
        }
        header.width = static_cast<std::uint32_t>(job->picture->w);
        header.height = static_cast<std::uint32_t>(job->picture->h);
        if (cached.empty()) {
        } else if (filling) {
            WriteCacheNow(cached, header, *job->picture);
        } else {
            WriteCacheLater(cached, header, *job->picture);
        }
        bytes = {};
    }
};

}  // namespace

void LoadPictures(std::span<PictureJob> jobs, const PictureOptions& options) {
    std::vector<Decoding> decodings(jobs.size());
    TaskPool opening, rasterising;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].picture.reset();
        jobs[i].error.clear();
        decodings[i].job = &jobs[i];
        decodings[i].options = &options;
        opening.Add(0, [d = &decodings[i], &rasterising] { d->Open(rasterising); });
    }
    // Reading files and the cache is not worth many threads (making them would cost more
    // than they save); rasterising what the cache did not have is.
    opening.Run(std::min(4u, options.threads));
    if (!rasterising.Empty()) rasterising.Run(options.threads);
}

SurfacePtr LoadPicture(const fs::path& file, const PictureOptions& options,
                       Engine::Vec2* naturalSize, std::string* error) {
    PictureJob job{file, nullptr, {}, {}};
    LoadPictures(std::span(&job, 1), options);
    if (!job.picture && error) *error = job.error;
    if (job.picture && naturalSize) *naturalSize = job.naturalSize;
    return std::move(job.picture);
}

CacheFill FillPictureCache(const fs::path& file, const PictureOptions& options) {
    if (options.cacheDir.empty()) return CacheFill::NotCached;
    PictureJob job{file, nullptr, {}, {}};
    Decoding decoding;
    decoding.job = &job;
    decoding.options = &options;
    decoding.filling = true;
    TaskPool rasterising;
    decoding.Open(rasterising);
    if (decoding.found) return CacheFill::AlreadyCached;
    if (decoding.uncached) return CacheFill::NotCached;
    // On this thread alone, bands and all.
    rasterising.Run(1);
    return job.picture ? CacheFill::Written : CacheFill::Failed;
}

}  // namespace Frontend
