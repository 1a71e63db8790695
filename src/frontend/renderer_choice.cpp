// The window's renderer. Sections: the mode names · the facts that choose (software GL,
// framebuffer drivers) and the choice · the GL probe, a child process that reports the
// display's GL, and its own side (RunGlProbe).
#include "frontend/renderer_choice.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Chooses between SDL's software renderer and a GPU one from the user's wish, SDL's environment
// and what a probe learned of the display's GL. The probe is this design's two halves: GlProbe
// spawns a program with --probe-gl and reads its standard output, and RunGlProbe writes that
// output, "file" lines first and a "gl" or "none" line last. Start comes first, then Finish to
// wait or Poll to look without waiting; both end in Conclude, which reaps the child. An answer can
// be kept on disk under the display's key and holds only while each driver file listed with it
// keeps its size and time.
extern char** environ;

namespace Frontend {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "SIZE MTIME" of a file, or "" when it cannot be looked at.
std::string FileStamp(const std::string& path) {
    // A file of 1024 bytes changed 5 ns after second 1700000000 gives "1024 1700000000.000000005".
    // LoadGlAnswer compares this text as a whole, so a change of its form makes every saved answer
    // stale.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%lld %lld.%09ld", static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
    return stamp;
}

// The files this process has mapped (its libraries, GL's driver among them) but the
// executable itself, each as "PATH SIZE MTIME". Paths with spaces are left out.
std::vector<std::string> MappedFiles() {
    // Call it once the GL context exists: only libraries mapped by then are listed.
    std::vector<std::string> out;
    std::ifstream maps("/proc/self/maps");
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    std::string line;
    while (std::getline(maps, line)) {
        // The path is the last column of a maps line and starts at the first " /". Anonymous
        // memory and names such as [heap] have none and are passed over.
        const std::size_t slash = line.find(" /");
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash + 1);
        if (path == self || path.find(' ') != std::string::npos) continue;
        // A library is mapped in several pieces, one line each, and is listed once. The space
        // after the path keeps /lib/a.so from matching an entry for /lib/a.so.1.
        if (std::find_if(out.begin(), out.end(), [&](const std::string& f) {
                return f.starts_with(path + " ");
            }) != out.end())
            continue;
        const std::string stamp = FileStamp(path);
        if (!stamp.empty()) out.push_back(path + " " + stamp);
    }
    return out;
}

std::string AnswerFile(const std::string& dir, const std::string& display) {
    // The hash only makes a file name of fixed length: "gl-", 16 hex digits and ".txt" are 23
    // characters, well inside name. It need not be unique, since the full key is stored in the
    // file and compared on loading.
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const unsigned char c : display) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "gl-%016llx.txt", static_cast<unsigned long long>(h));
    return (std::filesystem::path(dir) / name).string();
}

}  // namespace

std::string DisplayKey() {
    // With only DISPLAY=:0 set this gives "SDL_VIDEODRIVER=\nDISPLAY=:0\nWAYLAND_DISPLAY=\n"; an
    // unset variable and an empty one look the same. Each part ends in a newline, which
    // LoadGlAnswer counts to know how many lines of its file are the key.
    std::string key;
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        key += std::string(name) + "=" + (value ? value : "") + "\n";
    }
    return key;
}

std::optional<GlProbeResult> LoadGlAnswer(const std::string& dir, const std::string& display) {
    if (dir.empty()) return std::nullopt;
    std::ifstream in(AnswerFile(dir, display));
    std::string line;
    // The display's key first (two displays may share a file name), the answer, its files.
    std::string key;
    const auto keyLines = std::count(display.begin(), display.end(), '\n');
    for (long i = 0; i < keyLines && std::getline(in, line); ++i)
        key += line + "\n";
    // A file that could not be opened ends here too, as the stream has then already failed.
    if (!in || key != display) return std::nullopt;
    GlProbeResult gl;
    if (!std::getline(in, line)) return std::nullopt;
    if (line.starts_with("gl ")) {
        gl.outcome = GlProbeResult::Gl;
        gl.text = line.substr(3);
    } else if (line.starts_with("none ")) {
        gl.outcome = GlProbeResult::NoGl;
        gl.text = line.substr(5);
    } else {
        return std::nullopt;
    }
    while (std::getline(in, line)) {
        // "PATH SIZE MTIME": the path may not hold a space, so the stamp is what follows it.
        const std::size_t space = line.find(' ');
        // A file that has gone has the stamp "", which differs from the saved one, so a removed
        // driver refuses the answer just as an updated one does.
        if (space == std::string::npos ||
            FileStamp(line.substr(0, space)) != line.substr(space + 1))
            return std::nullopt;
        gl.files.push_back(line);
    }
    if (gl.files.empty()) return std::nullopt;  // nothing to tell a change of driver by
    return gl;
}

void SaveGlAnswer(const std::string& dir, const std::string& display, const GlProbeResult& gl) {
    // Only a definite answer with files is kept. A timeout or a crash may be passing, and without
    // files LoadGlAnswer would refuse the answer anyway.
    if (dir.empty() || gl.files.empty() ||
        (gl.outcome != GlProbeResult::Gl && gl.outcome != GlProbeResult::NoGl))
        return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string file = AnswerFile(dir, display);
    // Written under a name of this process's own and then renamed in the same directory, so a
    // reader finds either the old answer or the new one, and two programs saving at once do not
    // write into each other's file.
    const std::string aside = file + ".tmp" + std::to_string(::getpid());
    {
        // The inner scope closes the stream, and so writes out its buffer, before the rename.
        std::ofstream out(aside, std::ios::trunc);
        out << display << (gl.outcome == GlProbeResult::Gl ? "gl " : "none ") << gl.text << "\n";
        for (const std::string& f : gl.files)
            out << f << "\n";
        if (!out) {
            std::filesystem::remove(aside, ec);
            return;
        }
    }
    std::filesystem::rename(aside, file, ec);
    if (ec) std::filesystem::remove(aside, ec);
}

std::optional<RendererMode> ParseRendererMode(std::string_view text) {
    // The match is exact: "GPU" gives nullopt, and the caller decides what an unknown mode means.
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
    // Only the GL's name is lowered, so entries of the list must be in lower case. They match
    // anywhere in it: "llvmpipe (LLVM, 256 bits)" is found by "llvmpipe".
    const std::string name = Lower(glRenderer);
    for (const char* known : names) {
        if (name.find(known) != std::string::npos) return true;
    }
    return false;
}

bool VideoDriverHasFramebuffer(std::string_view videoDriver) {
    // Any other driver, "wayland" for one, counts as having none, which makes ChooseRenderer
    // prefer the GPU renderer even over a software GL.
    return videoDriver == "x11" || videoDriver == "windows" || videoDriver == "cocoa" ||
           videoDriver == "offscreen" || videoDriver == "dummy";
}

RendererChoice ChooseRenderer(const RendererFacts& facts) {
    // The order of the tests is the precedence: the mode asked for, then SDL_RENDER_DRIVER, then
    // the probe. The probe's result is not looked at when either of the first two decides.
    const bool framebuffer = VideoDriverHasFramebuffer(facts.videoDriver);
    auto software = [framebuffer](std::string why) {
        return RendererChoice{true, framebuffer, std::move(why)};
    };
    auto gpu = [](std::string why) { return RendererChoice{false, false, std::move(why)}; };
    if (facts.asked == RendererMode::Gpu) return gpu("--renderer gpu");
    if (facts.asked == RendererMode::Software) return software("--renderer software");
    // An empty value counts as unset. Of the others only "software", in any case, chooses
    // software; every other name goes to the GPU branch.
    if (!facts.sdlRenderDriver.empty()) {
        const std::string why = "SDL_RENDER_DRIVER=" + facts.sdlRenderDriver;
        return Lower(facts.sdlRenderDriver) == "software" ? software(why) : gpu(why);
    }
    const GlProbeResult& gl = facts.gl;
    switch (gl.outcome) {
        case GlProbeResult::NotRun:
            return gpu("GL was not probed" + (gl.text.empty() ? "" : ": " + gl.text));
        case GlProbeResult::Pending:
            // Not waited for: software draws on a framebuffer's driver until the probe's
            // answer, saved, chooses from the next start.
            if (framebuffer) return software("GL is being probed, for the next start");
            return gpu("GL is being probed, and the video driver \"" + facts.videoDriver +
                       "\" shows every picture through it");
        case GlProbeResult::NoAnswer:
            // With no usable GL the framebuffer does not alter the choice; it is only passed on in
            // the result.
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
    // A probe still running is killed first, so one object never owns two children.
    Stop();
    startError.clear();
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the child except the copy that dup2 puts on its
    // standard output. The parent closes its own write end after the spawn: while that stayed
    // open, read would never report the end of the child's output.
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
    // posix_spawn returns the error number itself rather than setting errno, and takes the program
    // as a path without searching PATH.
    const int status = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (status != 0) {
        ::close(ends[0]);
        startError = "cannot run " + program + ": " + std::strerror(status);
        return;
    }
    // pid and fd are set only on success and cleared together, so pid >= 0 means that there is a
    // child to reap and a pipe to close.
    pid = child;
    fd = ends[0];
}

bool GlProbe::Complete() const {
    // The answer is the last line; the files of its GL come before it.
    for (std::size_t at = 0; at < answer.size();) {
        const std::size_t end = answer.find('\n', at);
        // A line without its newline is still arriving: "file /lib/a.so 10 5.0\ngl llvm" is not
        // complete, or the name would be cut short.
        if (end == std::string::npos) return false;
        const std::string_view line(answer.data() + at, end - at);
        if (line.starts_with("gl ") || line.starts_with("none ")) return true;
        at = end + 1;
    }
    return false;
}

GlProbeResult GlProbe::Finish(int timeoutMs) {
    // No child runs: the result carries only the reason Start failed, if it did. An answer is
    // handed out once, as Conclude clears pid.
    if (pid < 0) {
        GlProbeResult result;
        result.text = startError;
        return result;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // late stays true on every way out but the end of the output and a whole answer, so a timeout
    // or a failed poll makes Conclude kill the child. Output that Poll has already gathered
    // counts.
    bool late = true, answered = Complete();
    while (!answered) {
        // Worked out anew each round, so interruptions and partial reads do not lengthen the wait:
        // with 2000 ms allowed and 300 gone, the next poll waits at most 1700.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The child closed its output without a whole answer. It is not late, so Conclude
            // leaves it to end by itself and reports how it did.
            late = false;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
        // A whole answer is enough: a driver that then hangs in its teardown is not waited for.
        answered = Complete();
        if (answer.size() > 256 * 1024) break;  // no sane answer is this long
    }
    if (answered) late = false;
    return Conclude(late, answered, timeoutMs);
}

std::optional<GlProbeResult> GlProbe::Poll() {
    // nullopt means either that no child runs or that its answer is not whole yet; what was read
    // stays in answer for the next Poll or for Finish.
    if (pid < 0) return std::nullopt;
    for (;;) {
        // A timeout of zero returns at once, and the loop takes all that is waiting before giving
        // up.
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Conclude(false, false, 0);
        answer.append(buffer, static_cast<std::size_t>(n));
        if (Complete()) return Conclude(false, true, 0);
        if (answer.size() > 256 * 1024) return Conclude(true, false, 0);
    }
    return std::nullopt;
}

GlProbeResult GlProbe::Conclude(bool late, bool answered, int timeoutMs) {
    // The kill has to come before waitpid, which would otherwise block for as long as a hung
    // driver does. After a plain end of output there is no kill, so that status shows the child's
    // own end.
    if (late || answered) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(fd);
    pid = -1;
    fd = -1;

    GlProbeResult result;
    std::string line;
    std::vector<std::string> files;
    std::size_t at = 0;
    while (at < answer.size()) {
        std::size_t end = answer.find('\n', at);
        // A last line without a newline is taken here, since no more can follow. Lines with none
        // of the known prefixes, such as a driver's chatter, are skipped.
        if (end == std::string::npos) end = answer.size();
        std::string piece = answer.substr(at, end - at);
        at = end + 1;
        if (piece.starts_with("file ")) {
            files.push_back(piece.substr(5));
        } else if (piece.starts_with("gl ") || piece.starts_with("none ")) {
            line = std::move(piece);
            break;
        }
    }
    answer.clear();
    // Lateness outranks whatever was read, and files are handed on only with an answer.
    if (late) {
        result.outcome = GlProbeResult::NoAnswer;
        result.text = "nothing within " + std::to_string(timeoutMs) + " ms";
    } else if (line.starts_with("gl ")) {
        result.outcome = GlProbeResult::Gl;
        result.text = line.substr(3);
        result.files = std::move(files);
    } else if (line.starts_with("none ")) {
        result.outcome = GlProbeResult::NoGl;
        result.text = line.substr(5);
        result.files = std::move(files);
    } else {
        result.outcome = GlProbeResult::NoAnswer;
        result.text = WIFSIGNALED(status)
                          ? "it died of signal " + std::to_string(WTERMSIG(status))
                          : "it ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return result;
}

void GlProbe::Stop() {
    // Does nothing without a child, so it may be called repeatedly. Waiting after the kill keeps a
    // zombie from staying behind.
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
    // The reason stays in stdio's buffer on return, so the caller must leave by a normal exit for
    // it to reach the parent.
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
    // Asked for through SDL, so the program need not link against GL itself.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GlRenderer = 0x1F01;  // GL_RENDERER
    const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
    if (!name || !*name) return none("GL names no renderer");
    // Listed after the context is made, when the driver's libraries are mapped, and before the
    // "gl" line, at which the parent stops reading and kills this process.
    for (const std::string& file : MappedFiles())
        std::printf("file %s\n", file.c_str());
    std::printf("gl %s\n", reinterpret_cast<const char*>(name));
    // _Exit does not flush stdio, and output to a pipe is buffered: without this the parent would
    // see an empty answer.
    std::fflush(stdout);
    // Tearing down a GL driver can take longer than the look took; the process ends anyway.
    std::_Exit(0);
}

}  // namespace Frontend
