// Where a windowed run of the game differs between the desktop and the browser
// (frame_loop_desktop.cpp, frame_loop_web.cpp): who calls the frames, where rasterised
// sprites are kept, and which program answers the GL probe.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace App {

// Calls frame until it returns false. The desktop calls it in a loop, each frame pacing itself (a
// 1/60 s step, or a wait for events when nothing moves); the browser calls it on its animation
// frames (none while the tab is hidden) and, once it returns false, leaves the page. In the browser
// this never returns: the call unwinds into the browser's event loop, and the stack of every
// function between main and here is given up (Emscripten's exception wrappers restore the stack
// pointer), so what frame uses must live in main's frame or on the heap, not in its caller's.
void RunFrames(std::function<bool()> frame);

// The disk cache of rasterised sprites: the per-user one on the desktop; none in the
// browser, whose storage is kept for the saves.
std::filesystem::path PictureCacheDir();

// The program that answers --probe-gl (see Frontend::GlProbe): the game itself on the
// desktop; none in the browser, which has WebGL or nothing.
std::string GlProbeProgram(const char* argv0);

}  // namespace App
