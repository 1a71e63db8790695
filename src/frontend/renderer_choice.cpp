// The window's renderer. Sections: the mode names · the facts that choose (software GL,
// framebuffer drivers) and the choice · the GL probe, a child process that reports the
// display's GL, and its own side (RunGlProbe).
#include "frontend/renderer_choice.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace Frontend {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<RendererMode> ParseRendererMode(std::string_view text) {
    if (text == "auto") return RendererMode::Auto;
    if (text == "gpu") return RendererMode::Gpu;
    if (text == "software") return RendererMode::Software;
    return std::nullopt;
}

bool IsSoftwareGl(std::string_view glRenderer) {
    // Mesa's (llvmpipe, softpipe, the old swrast, its X11 driver), and the other systems' own.
    static const char* const names[] = {
        "llvmpipe",
        "softpipe",
        "swrast",
        "software rasterizer",
        "mesa x11",
        "swiftshader",
        "gdi generic",
        "microsoft basic render",
        "apple software renderer",
    };
    const std::string name = Lower(glRenderer);
    for (const char* known : names) {
        if (name.find(known) != std::string::npos) return true;
    }
    return false;
}

bool VideoDriverHasFramebuffer(std::string_view videoDriver) {
    return videoDriver == "x11" || videoDriver == "windows" || videoDriver == "cocoa" ||
           videoDriver == "offscreen" || videoDriver == "dummy";
}

RendererChoice ChooseRenderer(const RendererFacts& facts) {
    const bool framebuffer = VideoDriverHasFramebuffer(facts.videoDriver);
    auto software = [framebuffer](std::string why) {
        return RendererChoice{true, framebuffer, std::move(why)};
    };
    auto gpu = [](std::string why) { return RendererChoice{false, false, std::move(why)}; };
    if (facts.asked == RendererMode::Gpu) return gpu("--renderer gpu");
    if (facts.asked == RendererMode::Software) return software("--renderer software");
    if (!facts.sdlRenderDriver.empty()) {
        const std::string why = "SDL_RENDER_DRIVER=" + facts.sdlRenderDriver;
        return Lower(facts.sdlRenderDriver) == "software" ? software(why) : gpu(why);
    }
    const GlProbeResult& gl = facts.gl;
    switch (gl.outcome) {
        case GlProbeResult::NotRun:
            return gpu("GL was not probed" + (gl.text.empty() ? "" : ": " + gl.text));
        case GlProbeResult::NoAnswer:
            return software("the GL probe gave no answer: " + gl.text);
        case GlProbeResult::NoGl:
            return software("no GL: " + gl.text);
        case GlProbeResult::Gl:
            break;
    }
    if (!IsSoftwareGl(gl.text)) return gpu("GL is hardware: " + gl.text);
    // Without a framebuffer of its own the driver would show software pixels through the
    // same software GL: the GPU renderer then costs no more and draws faster.
    if (!framebuffer) {
        return gpu("GL is a software rasteriser (" + gl.text + "), but the video driver \"" +
                   facts.videoDriver + "\" shows every picture through it");
    }
    return software("GL is a software rasteriser: " + gl.text);
}

GlProbe::~GlProbe() {
    Stop();
}

void GlProbe::Start(const std::string& program) {
    Stop();
    startError.clear();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        startError = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    // The driver's own complaints are said again by the real window if they matter.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string arg0 = program, arg1 = "--probe-gl";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t child = -1;
    const int status = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (status != 0) {
        ::close(ends[0]);
        startError = "cannot run " + program + ": " + std::strerror(status);
        return;
    }
    pid = child;
    fd = ends[0];
}

GlProbeResult GlProbe::Finish(int timeoutMs) {
    GlProbeResult result;
    if (pid < 0) {
        result.text = startError;
        return result;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string answer;
    bool late = true, answered = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            late = false;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
        // A whole answer is enough: a driver that then hangs in its teardown is not waited for.
        if (answer.find('\n') != std::string::npos &&
            (answer.starts_with("gl ") || answer.starts_with("none "))) {
            answered = true;
            late = false;
            break;
        }
        if (answer.size() > 4096) break;  // no sane answer is this long
    }
    if (late || answered) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(fd);
    pid = -1;
    fd = -1;

    const std::string line = answer.substr(0, answer.find('\n'));
    if (late) {
        result.outcome = GlProbeResult::NoAnswer;
        result.text = "nothing within " + std::to_string(timeoutMs) + " ms";
    } else if (line.starts_with("gl ")) {
        result.outcome = GlProbeResult::Gl;
        result.text = line.substr(3);
    } else if (line.starts_with("none ")) {
        result.outcome = GlProbeResult::NoGl;
        result.text = line.substr(5);
    } else {
        result.outcome = GlProbeResult::NoAnswer;
        result.text = WIFSIGNALED(status)
                          ? "it died of signal " + std::to_string(WTERMSIG(status))
                          : "it ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return result;
}

void GlProbe::Stop() {
    if (pid < 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(fd);
    pid = -1;
    fd = -1;
}

int RunGlProbe() {
    auto none = [](const char* what) {
        std::printf("none %s: %s\n", what, SDL_GetError());
        return 1;
    };
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return none("cannot start SDL's video");
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return none("cannot open a GL window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return none("cannot make a GL context");
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GlRenderer = 0x1F01;  // GL_RENDERER
    const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
    if (!name || !*name) return none("GL names no renderer");
    std::printf("gl %s\n", reinterpret_cast<const char*>(name));
    std::fflush(stdout);
    // Tearing down a GL driver can take longer than the look took; the process ends anyway.
    std::_Exit(0);
}

}  // namespace Frontend
