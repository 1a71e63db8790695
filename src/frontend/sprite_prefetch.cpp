// The sprite prefetch. Sections: the thread's priority · listing a template's sprites (on the
// calling thread, one template a Poll) · finishing and stopping · the background thread.
#include "frontend/sprite_prefetch.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/templates.h"
#include "engine/world.h"

namespace Frontend {
namespace {

namespace fs = std::filesystem;

constexpr const char* Channel = "sprites";

// The prefetch must never take time the game wants: SCHED_IDLE runs it only on a core
// nothing else asks for, and the lowest nice stands in where that is refused.
void LowestPriority() {
// (The web build has no threads and never prefetches: it has no disk cache to fill.)
#if defined(SCHED_IDLE) && !defined(__EMSCRIPTEN__)
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
#endif
#ifdef SYS_gettid
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
#endif
}

}  // namespace

// scale reads the member options, not the moved-from parameter, so options has to stay declared
// before scale.
SpritePrefetch::SpritePrefetch(fs::path contentRoot, std::vector<std::string> paths,
                               PictureOptions pictureOptions, std::vector<fs::path> known)
    : content(std::move(contentRoot)),
      templates(std::move(paths)),
      options(std::move(pictureOptions)),
      scale(options.scale) {
    for (fs::path& file : known) {
        // The set keeps its own copy, so the path can be moved on; a file named twice goes in
        // once.
        if (seen.insert(file).second) files.push_back(std::move(file));
    }
}

SpritePrefetch::~SpritePrefetch() {
    Stop();
}

void SpritePrefetch::List(const std::string& path) {
    // The template as the game loads it; what it says of missing assets it says again when
    // the level opens.
    // A world of its own each time, so that only one level's parsed template is held.
    Engine::LogCapture quiet;
    Engine::World scratch(content);
    std::string error;
    // A template that fails to load adds no files; Poll has already counted it as listed, so it is
    // not tried again.
    if (!scratch.GetTemplates().Load(path, &error)) return;
    std::vector<fs::path> found;
    for (const Engine::Sprite* sprite : scratch.GetResources().LoadedSprites()) {
        if (seen.insert(sprite->file).second) found.push_back(sprite->file);
    }
    // Sorted within this template only, so the templates keep their order of urgency.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

bool SpritePrefetch::Poll() {
    if (reported) return true;
    if (stop) {
        reported = true;
        return true;
    }
    // No thread here means none was started yet: after the join below, reported ends every later
    // call at the top.
    if (!thread.joinable()) {
        if (listed < templates.size()) {
            List(templates[listed++]);
            return false;
        }
        char line[160];
        std::snprintf(line, sizeof line,
                      "Prefetching %zu sprites of %zu templates into the cache, at scale %.2f.",
                      files.size(), templates.size(), static_cast<double>(scale.load()));
        Engine::Log::Info(Channel, line);
        thread = std::thread([this] { Run(); });
        return false;
    }
    if (!finished) return false;
    thread.join();
    reported = true;
    char line[200];
    std::snprintf(
        line, sizeof line,
        "Prefetched sprites in %.0f ms: %d rasterised, %d already cached, %d not cached, %d "
        "failed.",
        std::chrono::duration<double, std::milli>(took).count(), counts.written, counts.cached,
        counts.uncached, counts.failed);
    Engine::Log::Info(Channel, line);
    if (counts.outdated > 0) {
        std::snprintf(line, sizeof line, "Removed %d outdated files from the sprite cache.",
                      counts.outdated);
        Engine::Log::Info(Channel, line);
    }
    return true;
}

void SpritePrefetch::Finish() {
    while (!Poll()) {
        // Listing runs without pauses; the delay applies only while waiting for the worker.
        if (thread.joinable()) SDL_Delay(1);
    }
}

void SpritePrefetch::Stop() {
    // Set before the join, which would otherwise wait for the whole list.
    stop = true;
    if (thread.joinable()) thread.join();
}

void SpritePrefetch::Run() {
    LowestPriority();
    const auto start = std::chrono::steady_clock::now();
    counts.outdated = RemoveOutdatedPictureCache(options.cacheDir);
    for (const fs::path& file : files) {
        if (stop) break;
        PictureOptions now = options;
        // Read anew for each picture, so a SetScale counts from the next file on; pictures already
        // done are not repeated.
        now.scale = scale.load(std::memory_order_relaxed);
        switch (FillPictureCache(file, now)) {
            case CacheFill::Written:
                ++counts.written;
                break;
            case CacheFill::AlreadyCached:
                ++counts.cached;
                break;
            case CacheFill::NotCached:
                ++counts.uncached;
                break;
            case CacheFill::Failed:
                ++counts.failed;
                break;
        }
    }
    took = std::chrono::steady_clock::now() - start;
    // SDL cleans up thread-local data by itself only for threads it created, and this one is a
    // std::thread.
    SDL_TLSCleanup();
    finished = true;
}

}  // namespace Frontend
