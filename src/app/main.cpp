// puzzlebox: the game executable. Reads the command line, sets up the device facts and the
// front end, instantiates the shell and runs the frame loop in a window or headless.
// Sections: defaults · the steps of a start (content, device, replay, host, shell) · the
// frame loop (headless, windowed) · main, which takes the steps in order.
#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/content_sources.h"
#include "app/frame_loop.h"
#include "app/inspector_paint.h"
#include "app/level_watch.h"
#include "app/stop_signal.h"
#include "core/game.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/templates.h"
#include "engine/world.h"
#include "frontend/command_line.h"
#include "frontend/host.h"
#include "frontend/picture.h"
#include "frontend/renderer_choice.h"
#include "frontend/replay.h"
#include "frontend/sprite_prefetch.h"
#include "game/register_types.h"
#include "loca/loca_manager.h"
#include "platform/desktop_ads.h"
#include "platform/file.h"
#include "player/player.h"
#include "ui/game_ui.h"
#include "ui/inspector.h"

namespace {

namespace fs = std::filesystem;

constexpr int ExitUsage = 2;     // bad command line or content that does not load
constexpr int ExitNoDevice = 1;  // no window, renderer or font to be had
// Another run holds the data directory (the browser takes no lock).
[[maybe_unused]] constexpr int ExitInUse = 3;
constexpr float FixedStep = 1.0f / 60.0f;
constexpr const char* ShellPath = "Prefab/UI/Shell";

// --- Defaults ---------------------------------------------------------------------------------

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "puzzlebox: %s\n", message.c_str());
    return code;
}

fs::path ExecutableDir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    return self.parent_path();
}

// The bundled content: the build's copy next to the executable (with compiled scripts),
// else the source tree's.
fs::path DefaultContent(const char* argv0) {
    const fs::path exe = ExecutableDir(argv0);
    std::error_code ec;
    for (const fs::path& candidate : {exe / "content", exe.parent_path() / "content"}) {
        if (fs::is_directory(candidate / "Prefab", ec)) return candidate;
    }
    return fs::path(PUZZLEBOX_SOURCE_DIR) / "content";
}

struct TemporaryDirectory {
    fs::path path;
    bool Make() {
        std::string pattern = (fs::temp_directory_path() / "puzzlebox-data-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return false;
        path = pattern;
        return true;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return fs::path(xdg) / "puzzlebox";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "puzzlebox";
    }
    return fs::current_path() / "puzzlebox-data";
}

// The tilt the device rests at: --accel, else upright.
Engine::Vec3 RestingAcceleration(const Frontend::Options& options) {
    return options.acceleration.value_or(Engine::Vec3{0, -1, 0});
}

// The templates whose sprites are worth having in the cache before the player opens them:
// the level Continue opens, the menu, then the other levels the list lets the player open,
// the latest first.
std::vector<std::string> PrefetchTemplates() {
    constexpr int count = Puzzle::UI::GameUI::levelCount;
    auto level = [](int n) { return "Prefab/Level/Level_" + std::to_string(n); };
    int next = 1;
    while (next <= count && Puzzle::Player::PuzzleCompleted("Level_" + std::to_string(next)))
        ++next;
    std::vector<std::string> out;
    if (next <= count) out.push_back(level(next));
    out.push_back(std::string(Puzzle::UI::GameUI::menuPath));
    for (int n = std::min(next, count + 1) - 1; n >= 1; --n)
        out.push_back(level(n));
    return out;
}

// --- The steps of a start ----------------------------------------------------------------

// The content directory: --content, else the bundled one; 0, or the exit status.
int FindContent(const Frontend::Options& options, const char* argv0, fs::path& content) {
    std::error_code ec;
    content = options.contentDir.empty() ? DefaultContent(argv0) : fs::path(options.contentDir);
    if (!fs::is_directory(content, ec)) {
        return Fail(ExitUsage, "content directory " + content.string() + " does not exist");
    }
    return 0;
}

// The player's data directory, made if need be, and the device facts of the command line.
// A headless run (a test, a bug report's replay) never touches the player's own save:
// without --data-dir it gets a fresh directory of its own, removed at the end. One run a
// data directory: two would undo each other's progress, so a second one is refused.
int SetUpDevice(const Frontend::Options& options, TemporaryDirectory& headlessData,
                Platform::File::Lock& dataLock) {
    std::error_code ec;
    fs::path data = options.dataDir.empty() ? DefaultDataDir() : fs::path(options.dataDir);
    if (options.headless && options.dataDir.empty()) {
        if (!headlessData.Make()) {
            return Fail(ExitUsage, "cannot make a temporary data directory: " +
                                       std::string(std::strerror(errno)));
        }
        data = headlessData.path;
        Engine::Log::Info(
            "app", "No --data-dir: progress goes to " + data.string() + ", removed at the end.");
    }
    fs::create_directories(data, ec);
    if (!fs::is_directory(data)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return Fail(ExitUsage,
                    "cannot make the data directory " + data.string() + ": " + ec.message());
    }
#ifdef __EMSCRIPTEN__
    // A page has its own copy of the browser's storage and no other process to share the
    // folder with: there is nothing to lock.
    (void)dataLock;
#else
    std::string lockError;
    bool busy = false;
    dataLock = Platform::File::LockDirectory(data.string(), &lockError, &busy);
    if (busy && !options.headless) {
        return Fail(ExitInUse, "the game is already running (its data directory " + data.string() +
                                   " is " + lockError + ")");
    }
    if (busy) {
        return Fail(ExitInUse, "the data directory " + data.string() + " is " + lockError +
                                   "; give each run its own --data-dir");
    }
    if (!dataLock.Held()) {
        Engine::Log::Warning("app", "Cannot lock the data directory " + data.string() + " (" +
                                        lockError + "); playing on without the lock.");
    }
#endif
    Engine::Device::SetPersistentDataPath(fs::absolute(data, ec).string());
    // A window takes the desktop's language as a phone takes its own; headless runs stay
    // in English unless told, so that CI and bug reports read the same everywhere.
    std::optional<int> language = options.language;
    if (!language && !options.headless) {
        language = Frontend::LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                                std::getenv("LANG"));
    }
    if (language) Engine::Device::SetLanguage(*language);
    Loca::LocaManager::SetPseudo(options.pseudoLanguage);
    Engine::Device::SetAcceleration(RestingAcceleration(options));
    return 0;
}

// The replay of --replay, if any; 0, or the exit status.
int ReadReplay(const Frontend::Options& options, std::optional<Frontend::Replay>& replay) {
    if (options.replayFile.empty()) return 0;
    std::string error;
    replay = Frontend::LoadReplay(options.replayFile, &error);
    if (!replay) return Fail(ExitUsage, error);
    return 0;
}

// The window or the offscreen surface, the sound, and the screen size of a headless run.
int StartHost(Frontend::Host& host, Engine::World& world, const Frontend::Options& options,
              const char* argv0) {
    Frontend::Host::Config config;
    config.headless = options.headless;
    config.width = options.width;
    config.height = options.height;
    config.restingAcceleration = RestingAcceleration(options);
    config.pictureCache = App::PictureCacheDir();
    config.renderer = options.renderer;
    config.glProbe = App::GlProbeProgram(argv0);
    std::string error;
    if (!host.Start(config, &error)) return Fail(ExitNoDevice, error);
    world.SetAudioOutput(&host.Audio());
    // A phone's screen size stands in for the window's in a headless run (--size).
    if (options.headless && options.sizeGiven) {
        Engine::Device::SetScreenSize(
            {static_cast<float>(options.width), static_cast<float>(options.height)});
    }
    return 0;
}

// The shell, which starts at the main menu or, with --level, in that level; 0, or the
// exit status.
int StartShell(Engine::World& world, const std::string& level) {
    std::string error;
    if (!level.empty() && !world.GetTemplates().Load("Prefab/Level/" + level, &error)) {
        return Fail(ExitUsage, "cannot load level " + level + ": " + error);
    }
    Engine::SceneObject* shell = world.Instantiate(ShellPath, world.Root());
    auto* ui = shell ? shell->GetComponent<Puzzle::UI::GameUI>() : nullptr;
    if (!ui) return Fail(ExitUsage, std::string("cannot instantiate the shell ") + ShellPath);
    if (!level.empty()) ui->SetStartLevel(level);
    return 0;
}

// --- The frame loop ---------------------------------------------------------------------------

// The frames of a run, headless at a fixed step or in a window, with the author's keys: F1
// shows the inspector, F3 pauses and resumes, F2 steps one frame while paused.
class FrameLoop {
public:
    FrameLoop(const Frontend::Options& options, Frontend::Host& host, Engine::World& world,
              const fs::path& content)
        : options(options),
          host(host),
          world(world),
          content(content),
          inspectorPaint(host.Fonts()) {
        if (options.watch) watch.emplace(world, content);
        Engine::Log::SetSink(
            [this](Engine::LogLevel, std::string_view channel, std::string_view text) {
                logTail.Add("[" + std::string(channel) + "] " + std::string(text));
            });
    }
    // The sink goes with logTail, on every way out of the run.
    ~FrameLoop() { Engine::Log::SetSink({}); }

    int Headless(const std::optional<Frontend::Replay>& replay);
    int Windowed(const std::optional<Frontend::Replay>& replay);

    // Game time run so far: every frame stepped, the last one included.
    float Elapsed() const {
        return world.FrameCount() > 0 ? world.Time() + world.DeltaTime() : 0.0f;
    }

private:
    bool TimeUp() const { return options.seconds && Elapsed() + FixedStep / 2 >= *options.seconds; }
    void AuthorKey(const std::string& key);
    // Back (the phone's key, Escape) on the main menu closes the app.
    static bool BackClosesApp() {
        Puzzle::UI::GameUI* shellUi = Puzzle::Game::UI();
        return !shellUi || !shellUi->OnBackKey();
    }
    bool Screenshot(const std::string& file, std::string* why) {
        host.Draw(world);
        return host.Screenshot(file, why);
    }
    // The final screenshot of --screenshot, if asked for; 0, or the exit status.
    int FinalScreenshot() {
        std::string error;
        if (!options.screenshotFile.empty() && !Screenshot(options.screenshotFile, &error))
            return Fail(ExitNoDevice, error);
        return 0;
    }
    // A window's frame: the watch, the author's keys, a step unless paused, and the canvas
    // drawn only when the picture changed, so a still scene costs a step and a walk of the
    // tree a frame.
    bool Present(float dt);  // true when it drew
    // Drawn frames' times; the slow ones are logged with their parts as they come, the
    // figures once the window closes.
    void CountFrame(double stepMs, double refreshMs);
    void LogFrameFigures() const;
    std::vector<float> frameMs;
    int slowLogged = 0;
    // Frames are paced to the display when presenting waits for it, else by sleeping out
    // the frame time.
    static void SleepOut(Uint64 frameStart);
    static double Seconds(Uint64 from, Uint64 to) {
        return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

    const Frontend::Options& options;
    Frontend::Host& host;
    Engine::World& world;
    const fs::path content;
    std::optional<App::LevelWatch> watch;
    Puzzle::UI::LogTail logTail;
    App::InspectorPaint inspectorPaint;
    bool inspecting = false, paused = false, stepOnce = false;
    // A window's run, kept here rather than on Windowed's stack: in the browser the frames
    // are called after Windowed has been unwound (see App::RunFrames).
    Frontend::ReplayRecorder recorder;
    // Once the first frame is up, an interactive window fills the sprite cache in the
    // background for the levels the player may open next.
    std::optional<Frontend::SpritePrefetch> prefetch;
    bool open = true;
    int status = 0;
    Uint64 last = 0;
    // A window whose picture has held still for a few frames, with nothing due, sleeps
    // until its next event or the next thing due instead of waking every frame.
    int stillFrames = 0;
    bool prefetchListed = false;  // its templates are listed (one a frame, on this thread)
    double slept = 0;             // the last wait: game time catches up by that much
};

void FrameLoop::AuthorKey(const std::string& key) {
    if (key == "F1") {
        inspecting = !inspecting;
        if (inspecting) {
            host.SetOverlay([this](SDL_Renderer* sdl) {
                inspectorPaint.Paint(sdl, Puzzle::UI::BuildInspector(world, logTail));
            });
        } else {
            host.SetOverlay({});
        }
    } else if (key == "F3") {
        paused = !paused;
        Engine::Log::Info("app", paused ? "Paused (F2 steps a frame, F3 resumes)." : "Resumed.");
    } else if (key == "F2" && paused) {
        stepOnce = true;
    }
}

int FrameLoop::Headless(const std::optional<Frontend::Replay>& replay) {
    Frontend::ReplayPlayer::Hooks hooks;
    hooks.stepFrame = [this] {
        if (TimeUp() || App::StopSignal()) return false;
        world.Step(FixedStep);
        return !TimeUp();
    };
    hooks.screenshot = [this](const std::string& file, std::string* why) {
        return Screenshot(file, why);
    };
    bool closed = false;
    hooks.back = [&closed] { return !(closed = BackClosesApp()); };
    hooks.key = [this](const std::string& key) {
        if (key == "F1") AuthorKey(key);  // no pausing a run at a fixed step
    };
    if (replay) {
        std::string error;
        Frontend::ReplayPlayer player(world, hooks, FixedStep);
        if (!player.Play(*replay, &error)) return Fail(ExitUsage, error);
    }
    // A run without a replay still runs its first frame, so that the level starts.
    if (!replay) world.Step(FixedStep);
    while (options.seconds && !TimeUp() && !closed && !App::StopSignal())
        world.Step(FixedStep);
    return FinalScreenshot();
}

bool FrameLoop::Present(float dt) {
    if (watch) watch->Poll();
    for (const SDL_Keycode key : host.TakeAuthorKeys())
        AuthorKey(key == SDLK_F1 ? "F1" : key == SDLK_F2 ? "F2" : "F3");
    const Uint64 t0 = SDL_GetPerformanceCounter();
    if (!paused) {
        world.Step(dt);
    } else if (std::exchange(stepOnce, false)) {
        world.Step(FixedStep);
    }
    const Uint64 t1 = SDL_GetPerformanceCounter();
    const bool drew = host.Refresh(world);
    if (drew) CountFrame(Seconds(t0, t1) * 1000, Seconds(t1, SDL_GetPerformanceCounter()) * 1000);
    // A switch is done once its room is on screen whole.
    if (Puzzle::UI::GameUI* shellUi = Puzzle::Game::UI(); shellUi && !host.PicturesPending())
        shellUi->LoadedShown();
    Puzzle::Player::DeliverWriteLog();
    return drew;
}

void FrameLoop::CountFrame(double stepMs, double refreshMs) {
    const double ms = stepMs + refreshMs;
    frameMs.push_back(static_cast<float>(ms));
    constexpr double Budget = 1000.0 / 60;
    constexpr int MostLogged = 30;
    if (ms <= Budget || slowLogged >= MostLogged) return;
    ++slowLogged;
    const Frontend::Renderer::Timing& t = host.LastDrawTiming();
    char line[200];
    std::snprintf(line, sizeof line,
                  "Slow frame at %.2f s: %.1f ms (step %.1f, sprites decoded %.1f, gathered "
                  "%.1f, drawn %.1f, shown %.1f)%s",
                  static_cast<double>(Elapsed()), ms, stepMs, t.preload, t.gather, t.play,
                  host.LastPresentMs(), slowLogged == MostLogged ? "; no more are logged" : "");
    Engine::Log::Info("frames", line);
}

void FrameLoop::LogFrameFigures() const {
    if (frameMs.empty()) return;
    std::vector<float> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) {
        return static_cast<double>(
            sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]);
    };
    const auto over = sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 1000.0f / 60);
    char line[200];
    std::snprintf(line, sizeof line,
                  "Drew %zu frames: median %.1f ms, 99th percentile %.1f ms, longest %.1f ms, %td "
                  "over 16.7 ms.",
                  sorted.size(), at(0.5), at(0.99), static_cast<double>(sorted.back()), over);
    Engine::Log::Info("frames", line);
}

void FrameLoop::SleepOut(Uint64 frameStart) {
    const double spent = Seconds(frameStart, SDL_GetPerformanceCounter());
    if (spent < FixedStep) SDL_Delay(static_cast<Uint32>((FixedStep - spent) * 1000));
}

int FrameLoop::Windowed(const std::optional<Frontend::Replay>& replay) {
    // A switch's log line waits for the level's first frame, so that its time counts it.
    if (Puzzle::UI::GameUI* shellUi = Puzzle::Game::UI()) shellUi->SetLoadedLogAfterDraw(true);
    if (!options.recordFile.empty() && !recorder.Open(options.recordFile, options.level)) {
        return Fail(ExitUsage, "cannot write the replay " + options.recordFile);
    }
    Frontend::ReplayRecorder* recording = recorder.IsOpen() ? &recorder : nullptr;
#ifndef __EMSCRIPTEN__
    // Saves are written behind the frames, and all of them before the window goes. The
    // browser has no threads here, and its storage writes are not on the frame's path.
    Puzzle::Player::SetWriteBehind(true);
    struct WriteBehindOff {
        ~WriteBehindOff() { Puzzle::Player::SetWriteBehind(false); }
    } writeBehindOff;
#endif
    // A replay of the recording must start from the same tilt.
    if (recording && options.acceleration) recording->Accel(*options.acceleration, 0);
    last = SDL_GetPerformanceCounter();
    if (replay) {
        // A replay in a window plays at its fixed step, a frame for every step.
        Frontend::ReplayPlayer::Hooks hooks;
        hooks.stepFrame = [&] {
            open = open && host.PumpEvents(world, nullptr) && !App::StopSignal();
            if (open && host.TakeBackKey() && BackClosesApp()) open = false;
            if (!open || TimeUp()) return false;
            const Uint64 start = SDL_GetPerformanceCounter();
            Present(FixedStep);
            SleepOut(start);
            return !TimeUp();
        };
        hooks.screenshot = [this](const std::string& file, std::string* why) {
            return Screenshot(file, why);
        };
        hooks.back = [this] { return open = open && !BackClosesApp(); };
        hooks.key = [this](const std::string& key) { AuthorKey(key); };
        std::string error;
        Frontend::ReplayPlayer player(world, hooks, FixedStep);
        if (!player.Play(*replay, &error)) status = Fail(ExitUsage, error);
        last = SDL_GetPerformanceCounter();
    }
    // A replay without a time limit ends the run where it ends; with one, the player
    // takes over until the time is up.
    const bool play = !replay || options.seconds;
    const bool replayed = replay.has_value();
    App::RunFrames([this, replayed, play, recording] {
        if (!(play && status == 0 && open && !TimeUp())) return false;
        open = host.PumpEvents(world, recording) && !App::StopSignal();
        if (open && host.TakeBackKey() && BackClosesApp()) open = false;
        if (!open) return false;
        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(Seconds(last, now));
        last = now;
        // A stall (a dragged window, a debugger) must not jump the game ahead.
        const double rested = std::exchange(slept, 0.0);
        const float most = 0.1f + static_cast<float>(rested);
        if (dt > most) dt = most;
        if (world.FrameCount() == 0) dt = FixedStep;
        // A window that slept up to the time limit ends on it.
        if (options.seconds && rested > 0 && dt > *options.seconds - Elapsed())
            dt = std::max(*options.seconds - Elapsed(), 0.0f);
        // Pictures being decoded come in over the next frames: no sleeping meanwhile.
        stillFrames = Present(dt) || host.PicturesPending() ? 0 : stillFrames + 1;
        if (prefetch) {
            prefetch->SetScale(host.Pictures().scale);
            prefetchListed = prefetch->Poll() || !prefetch->Listing();
        } else if (!replayed && !host.Pictures().cacheDir.empty()) {
            // What is loaded already (the shell's panels, the level on screen) is
            // listed without loading its templates again.
            std::vector<fs::path> loaded;
            for (const Engine::Sprite* sprite : world.GetResources().LoadedSprites())
                loaded.push_back(sprite->file);
            prefetch.emplace(content, PrefetchTemplates(), host.Pictures(), std::move(loaded));
        } else {
            prefetchListed = true;
        }
#ifndef __EMSCRIPTEN__
        // The browser paces its animation frames itself, and none come while the tab is
        // hidden.
        double wake = 0;
        if (stillFrames >= 3 && prefetchListed) {
            wake = paused ? Engine::Component::NeverWake : world.NextWake();
            if (options.seconds)
                wake = std::min(wake, static_cast<double>(*options.seconds - Elapsed()));
            if (watch) wake = std::min(wake, 0.25);  // the author's files are polled
        }
        if (wake > FixedStep) wake = std::min(wake, host.Rest());
        if (wake > FixedStep) {
            const Uint64 from = SDL_GetPerformanceCounter();
            host.WaitForEvent(wake - Seconds(now, from));
            slept = Seconds(from, SDL_GetPerformanceCounter());
        } else {
            SleepOut(now);
        }
#endif
        return true;
    });
    if (prefetch) prefetch->Stop();
    LogFrameFigures();
    if (status != 0) return status;
    return FinalScreenshot();
}

}  // namespace

int main(int argc, char** argv) {
    // The host asks a child of its own which GL this display gives, so that the game never
    // loads a GL driver it will not use (see Frontend::GlProbe).
    if (argc == 2 && std::strcmp(argv[1], "--probe-gl") == 0) return Frontend::RunGlProbe();
    Frontend::KeepLargeBlocksApart();
    std::vector<std::string> args(argv + 1, argv + argc);
    const Frontend::ParseResult parsed = Frontend::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        return Fail(ExitUsage, parsed.error + " (see puzzlebox --help)");
    }
    const Frontend::Options& options = parsed.options;
    if (options.help) {
        std::fputs(Frontend::UsageText().c_str(), stdout);
        return 0;
    }
    if (!options.logFile.empty() && !Engine::Log::SetFile(options.logFile)) {
        return Fail(ExitUsage, "cannot write the log file " + options.logFile);
    }
    Engine::Log::SetChannels(options.logChannels);

    fs::path content;
    if (const int status = FindContent(options, argv[0], content)) return status;
    TemporaryDirectory headlessData;
    App::CatchStopSignals();
    Platform::File::Lock dataLock;  // held to the end
    if (const int status = SetUpDevice(options, headlessData, dataLock)) return status;
    std::optional<Frontend::Replay> replay;
    if (const int status = ReadReplay(options, replay)) return status;

    Puzzle::RegisterGameTypes();
    // The host outlives the world, whose objects stop their sounds as they go.
    Frontend::Host host;
    Engine::World world(content);
    App::CompileStaleSources(content, world.GetResources());
    if (const int status = StartHost(host, world, options, argv[0])) return status;
    using AdMode = Platform::DesktopAds::Mode;
    const AdMode adMode = Platform::DesktopAds::ParseMode(options.ads)
                              .value_or(options.headless ? AdMode::None : AdMode::Player);
    Platform::DesktopAds ads(world, adMode);
    Platform::Ad::SetSdk(&ads);
    if (const int status = StartShell(world, options.level)) return status;

    FrameLoop loop(options, host, world, content);
    const std::string& level = options.level;
    Engine::Log::Info("app", "Started " + (level.empty() ? std::string("the main menu") : level) +
                                 (options.headless ? " headless." : "."));
    int status = options.headless ? loop.Headless(replay) : loop.Windowed(replay);
    // Stopped by a signal: a normal end, with a status that says so.
    const bool stopped = status == 0 && App::StopSignal() != 0;
    if (stopped) {
        status = 128 + App::StopSignal();
        Engine::Log::Info("app", std::string("Stopped by ") +
                                     (App::StopSignal() == SIGINT ? "SIGINT." : "SIGTERM."));
    }
    if (status == 0 || stopped) {
        char line[96];
        std::snprintf(line, sizeof line, "Ran %lld frame%s, %.3f s of game time.",
                      world.FrameCount(), world.FrameCount() == 1 ? "" : "s",
                      static_cast<double>(loop.Elapsed()));
        Engine::Log::Info("app", line);
    }
    world.SetAudioOutput(nullptr);
    host.SetOverlay({});
    return status;
}
