#include <cstring>
#include <system_error>

#include "app/frame_loop.h"
#include "frontend/picture.h"

namespace App {

void RunFrames(std::function<bool()> frame) {
    // Each frame paces itself: it sleeps out its 1/60 s, or waits for the next event when
    // nothing moves.
    while (frame()) {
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
