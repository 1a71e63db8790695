#include <SDL.h>

#include <cstring>
#include <system_error>

#include "app/frame_loop.h"
#include "frontend/picture.h"

namespace App {

void RunFrames(std::function<bool()> frame) {
    constexpr double FrameTime = 1.0 / 60.0;
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        const Uint64 start = SDL_GetPerformanceCounter();
        if (!frame()) return;
        // Paced to the display when presenting waits for it, else by sleeping out the
        // frame time.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / ticks;
        if (spent < FrameTime) SDL_Delay(static_cast<Uint32>((FrameTime - spent) * 1000));
    }
}

std::filesystem::path PictureCacheDir() {
    return Frontend::DefaultPictureCache();
}

std::string GlProbeProgram(const char* argv0) {
    // The game as it was started: under a tool such as valgrind /proc/self/exe is the tool.
    std::error_code ec;
    std::string program =
        std::strchr(argv0, '/') ? std::filesystem::absolute(argv0, ec).string() : "";
    if (program.empty() || ec) program = "/proc/self/exe";
    return program;
}

}  // namespace App
