// Fills the sprite disk cache in the background with the pictures of the levels a player
// may open next, so that the first switch to one reads them instead of rasterising them.
// One thread of the lowest priority does it, one picture at a time; the list of sprites is
// made on the calling thread, a template a Poll, since templates are loaded through a world.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frontend/picture.h"

namespace Frontend {

class SpritePrefetch {
public:
    // Sprite files known already (those of what is on screen, most likely cached by now),
    // then the sprites of templates (resource paths under content, the one wanted first
    // first), go into options.cacheDir at options.scale.
    SpritePrefetch(std::filesystem::path content, std::vector<std::string> templates,
                   PictureOptions options, std::vector<std::filesystem::path> known = {});
    ~SpritePrefetch();  // stops
    SpritePrefetch(const SpritePrefetch&) = delete;
    SpritePrefetch& operator=(const SpritePrefetch&) = delete;

    // The scale sprites are wanted at from now on (a window that changed size).
    void SetScale(float wanted) { scale.store(wanted, std::memory_order_relaxed); }
    // Once a frame, on the thread that made it: lists one template's sprites, starts the
    // work once all are listed, and logs when it is done. True once done (or stopped).
    bool Poll();
    // Whether Poll has work for the next frame (listing templates); once the background
    // work runs, a window may sleep and hear of its end at a later frame.
    bool Listing() const { return !reported && !stop && !thread.joinable(); }
    // Polls until done; for tests and tools.
    void Finish();
    // Ends the work promptly: the picture in hand is finished or abandoned, none after it.
    void Stop();

    struct Counts {
        int written = 0, cached = 0, uncached = 0, failed = 0;
        int outdated = 0;  // files of an earlier cache format, or left half written, removed
    };
    // What the work did; read once done.
    const Counts& Done() const { return counts; }

private:
    void List(const std::string& path);
    void Run();

    std::filesystem::path content;
    std::vector<std::string> templates;
    std::size_t listed = 0;
    std::set<std::filesystem::path> seen;
    std::vector<std::filesystem::path> files;
    PictureOptions options;
    std::atomic<float> scale;
    std::atomic<bool> stop{false}, finished{false};
    bool reported = false;
    std::thread thread;
    Counts counts;
    std::chrono::steady_clock::duration took{};
};

}  // namespace Frontend
