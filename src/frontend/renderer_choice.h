// Which SDL renderer draws the window: a GPU one when the machine's GL is real hardware,
// SDL's software renderer straight into the window's own framebuffer when GL would only be
// a software rasteriser (llvmpipe and its kind) or is missing. A software GL costs far
// more memory (LLVM's code and the rasteriser's threads) than it saves in drawing.
//
// What GL a display gives is asked of a child process (`GlProbe`), so that the game itself
// never loads the GL driver just to look at its name.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frontend {

enum class RendererMode { Auto, Gpu, Software };

// "auto", "gpu" or "software".
std::optional<RendererMode> ParseRendererMode(std::string_view text);

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool IsSoftwareGl(std::string_view glRenderer);

// Whether SDL's video driver has a framebuffer of its own that software pixels can go to
// without GL (X11's shared memory); others show them through a GL texture.
bool VideoDriverHasFramebuffer(std::string_view videoDriver);

struct GlProbeResult {
    enum Outcome {
        NotRun,    // no probe was asked for, or it could not be started
        Pending,   // it runs still: the answer is for the next start
        NoAnswer,  // it crashed or did not answer in time
        NoGl,      // it ran: no GL context to be had
        Gl,        // it ran: text is GL_RENDERER
    };
    Outcome outcome = NotRun;
    std::string text;  // GL_RENDERER, or what went wrong
    // The files the probe's GL came from ("PATH SIZE MTIME"), so that a saved answer can
    // tell it is out of date (a driver installed or updated).
    std::vector<std::string> files;
};

// The probe's answers, saved per display and video driver in dir ("gl-*.txt"), so that a
// start does not wait for the probe: an answer whose GL files are all as they were is
// taken as it is. Load gives none when there is no such answer or it is out of date.
std::optional<GlProbeResult> LoadGlAnswer(const std::string& dir, const std::string& display);
void SaveGlAnswer(const std::string& dir, const std::string& display, const GlProbeResult& gl);
// The display as the environment names it: SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY.
std::string DisplayKey();

struct RendererFacts {
    RendererMode asked = RendererMode::Auto;
    std::string sdlRenderDriver;  // SDL_RENDER_DRIVER as set, or empty
    std::string videoDriver;      // SDL's current video driver
    GlProbeResult gl;
};

struct RendererChoice {
    bool software = false;
    // Software pixels go to the window's own framebuffer, never through a GL texture.
    bool framebuffer = false;
    std::string why;  // a phrase for the log line
};

RendererChoice ChooseRenderer(const RendererFacts& facts);

// Runs `program --probe-gl` (an executable whose main answers with RunGlProbe) and reads
// its answer. Start it early: it runs alongside whatever the game does meanwhile.
class GlProbe {
public:
    GlProbe() = default;
    ~GlProbe();
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;

    void Start(const std::string& program);
    // Waits for the answer at most timeoutMs from now; a probe that is late is killed.
    GlProbeResult Finish(int timeoutMs);
    // Whether it has been started and not finished.
    bool Running() const { return pid >= 0; }
    // Takes what the probe has said so far without waiting: its answer once whole (or the
    // probe is done), none while it is still at work.
    std::optional<GlProbeResult> Poll();

private:
    void Stop();
    GlProbeResult Conclude(bool late, bool answered, int timeoutMs);
    bool Complete() const;  // the answer's last line is in

    pid_t pid = -1;
    std::string answer;
    int fd = -1;
    std::string startError;
};

// The child's side: makes a hidden GL window, prints "gl RENDERER" or "none WHY" on
// stdout and returns the exit status.
int RunGlProbe();

}  // namespace Frontend
