#include <emscripten.h>

#include "app/frame_loop.h"

namespace App {
namespace {

std::function<bool()> frames;

void OneFrame() {
    if (frames()) return;
    emscripten_cancel_main_loop();
    // The game was left (Back on the main menu): the page goes back to where it came from.
    EM_ASM({
        if (Module.leaveGame) Module.leaveGame();
    });
}

}  // namespace

void RunFrames(std::function<bool()> frame) {
    frames = std::move(frame);
    // 0: on the browser's animation frames. The last argument unwinds main into the
    // browser's event loop right here.
    emscripten_set_main_loop(OneFrame, 0, 1);
}

std::filesystem::path PictureCacheDir() {
    return {};
}

std::string GlProbeProgram(const char*) {
    return {};
}

}  // namespace App
