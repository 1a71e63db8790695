// The host. Sections: start (SDL, window or offscreen surface, renderer, fonts, mixer) · the
// window's renderer and its GL probe · tilt · events (mouse, touch, keys, the window) ·
// drawing, fitting and refreshing the canvas · screenshots.
#include "frontend/host.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/world.h"
#include "frontend/renderer_choice.h"
#include "frontend/replay.h"

namespace Frontend {
namespace {

constexpr int CanvasWidth = static_cast<int>(Engine::World::ReferenceSize.x);
constexpr int CanvasHeight = static_cast<int>(Engine::World::ReferenceSize.y);
// A held arrow key turns the device all the way to that side: 2 g added, the result kept
// within the 1 g that gravity can give an axis. A half-tilt per key could never reach
// what the tilt-driven puzzles ask for (the tilt clock counts only past 0.3 g upward).
constexpr float TiltPerKey = 2.0f;

// Taken before main runs, for the line that says how long the first frame took.
const Uint64 processStart = SDL_GetPerformanceCounter();

}  // namespace

Host::Host() = default;

Host::~Host() {
    renderer.reset();
    if (fonts) fonts.reset();
    if (TTF_WasInit()) TTF_Quit();
    mixer.reset();
    if (accelerometer) SDL_SensorClose(accelerometer);
    if (canvas) SDL_DestroyTexture(canvas);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (offscreen) SDL_FreeSurface(offscreen);
    if (window) SDL_DestroyWindow(window);
    if (imageStarted) IMG_Quit();
    if (sdlStarted) {
        Mix_Quit();
        SDL_Quit();
    }
}

bool Host::Start(const Config& wanted, std::string* error) {
    config = wanted;
    auto fail = [error](std::string what) {
        if (error) *error = std::move(what);
        return false;
    };
    // The probe runs alongside SDL's and the fonts' start, and the first frames: nothing
    // waits for it. Its answer, saved, chooses from the next start on.
    const char* renderDriver = std::getenv("SDL_RENDER_DRIVER");
    std::optional<GlProbeResult> saved;
    if (!config.headless && config.renderer == RendererMode::Auto &&
        !(renderDriver && *renderDriver) && !config.glProbe.empty()) {
        saved = LoadGlAnswer(GlAnswers(), DisplayKey());
        if (!saved) {
            probe.Start(config.glProbe);
            probeStart = SDL_GetTicks64();
        }
    }
    if (config.headless) {
        // No display and no sound device are needed: the canvas is a plain surface drawn by
        // the software renderer, and sound goes to SDL's dummy driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    Uint32 systems = SDL_INIT_EVENTS;
    if (!config.headless) systems |= SDL_INIT_VIDEO | SDL_INIT_SENSOR;
    if (SDL_Init(systems) != 0) return fail(std::string("cannot start SDL: ") + SDL_GetError());
    sdlStarted = true;
    if (!config.headless) {
        // Without a display SDL falls back to a driver that shows nothing: the game would run
        // unseen for ever. Only a run that asks for such a driver gets one.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((name.empty() || name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
            return fail("no display to open a window on (SDL's video driver is \"" + name +
                        "\"); set DISPLAY or WAYLAND_DISPLAY, or run with --headless");
        }
    }
    IMG_Init(IMG_INIT_PNG);
    imageStarted = true;

    fonts = std::make_unique<FontLibrary>();
    if (!fonts->Init(error)) return false;

    if (config.headless) {
        offscreen = SDL_CreateRGBSurfaceWithFormat(0, CanvasWidth, CanvasHeight, 32,
                                                   SDL_PIXELFORMAT_ARGB8888);
        if (!offscreen) return fail(std::string("cannot make the canvas: ") + SDL_GetError());
        sdl = SDL_CreateSoftwareRenderer(offscreen);
        if (!sdl) return fail(std::string("cannot make the renderer: ") + SDL_GetError());
    } else {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.width, config.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return fail(std::string("cannot open a window: ") + SDL_GetError());
        if (!MakeWindowRenderer(saved, error)) return false;
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                accelerometer = SDL_SensorOpen(i);
                if (accelerometer) break;
            }
        }
        // Without one (a desktop) the sensors are let go: SDL polls every few seconds
        // while they are up, which would wake an idle window.
        if (!accelerometer) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
    renderer = std::make_unique<Renderer>(sdl, *fonts);
    if (offscreen) renderer->SetTargetSurface(offscreen);
    // Sprites are rasterised at the size they take in the window (never above the canvas's):
    // a phone-sized window needs a quarter of the pixels.
    PictureOptions pictures;
    pictures.cacheDir = config.pictureCache;
    if (window) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        const float scale = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h)).scale;
        if (scale > 0) pictures.scale = std::min(scale, 1.0f);
    }
    renderer->SetPictureOptions(std::move(pictures));
    // A window decodes a level's pictures beside its frames, behind the shell's cover; a
    // headless run draws every frame whole at once, so that replays draw the same.
    renderer->SetPicturesInBackground(window != nullptr && PicturesBesideFrames());

    mixer = std::make_unique<MixerAudioOutput>();
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Engine::Log::Warning("audio", std::string("No sound: ") + SDL_GetError());
    } else if (!mixer->Open(&why)) {
        Engine::Log::Warning("audio", "No sound: " + why);
    }
    if (!config.headless) {
        // The screen as a phone reports it: the window's own size.
        Engine::Device::SetScreenSize(
            {static_cast<float>(config.width), static_cast<float>(config.height)});
    } else {
        Engine::Device::SetScreenSize(Engine::World::ReferenceSize);
    }
    return true;
}

std::string Host::GlAnswers() const {
    return config.pictureCache.empty() ? "" : config.pictureCache.parent_path().string();
}

void Host::TakeProbeAnswer() {
    if (!probe.Running()) return;
    std::optional<GlProbeResult> gl = probe.Poll();
    // A probe that takes longer than this has a GL that is no use to a game either.
    if (!gl && SDL_GetTicks64() - probeStart > 2000) gl = probe.Finish(0);
    if (!gl) return;
    SaveGlAnswer(GlAnswers(), DisplayKey(), *gl);
    RendererFacts facts;
    if (const char* video = SDL_GetCurrentVideoDriver()) facts.videoDriver = video;
    facts.gl = *gl;
    const RendererChoice next = ChooseRenderer(facts);
    if (next.software != drawsInSoftware) {
        Engine::Log::Info("window", std::string("From the next start: the ") +
                                        (next.software ? "software" : "GPU") + " renderer (" +
                                        next.why + ").");
    }
}

bool Host::MakeWindowRenderer(const std::optional<GlProbeResult>& saved, std::string* error) {
    RendererFacts facts;
    facts.asked = config.renderer;
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER")) facts.sdlRenderDriver = driver;
    if (const char* video = SDL_GetCurrentVideoDriver()) facts.videoDriver = video;
    if (facts.asked == RendererMode::Auto && facts.sdlRenderDriver.empty()) {
        if (saved) {
            facts.gl = *saved;
        } else if (probe.Running()) {
            facts.gl.outcome = GlProbeResult::Pending;
        } else {
            facts.gl = probe.Finish(0);  // it could not be started: says why
        }
    }
    RendererChoice choice = ChooseRenderer(facts);
    auto makeSoftware = [this](const RendererChoice& c) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        // Only a default: SDL_FRAMEBUFFER_ACCELERATION set by the player still wins.
        if (c.framebuffer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    };
    if (choice.software) {
        sdl = makeSoftware(choice);
    } else {
        if (SDL_strcasecmp(facts.sdlRenderDriver.c_str(), "software") == 0) {
            // --renderer gpu over SDL_RENDER_DRIVER=software: any accelerated one.
            SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "", SDL_HINT_OVERRIDE);
        }
        sdl = SDL_CreateRenderer(
            window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (!sdl) {
            const std::string why = SDL_GetError();
            choice = RendererChoice{true, VideoDriverHasFramebuffer(facts.videoDriver),
                                    "no GPU renderer: " + why};
            sdl = makeSoftware(choice);
        }
    }
    if (!sdl) {
        if (error) *error = std::string("cannot make the renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    std::string name = info.name ? info.name : "?";
    if (choice.software && choice.framebuffer) name += ", into the window's own framebuffer";
    drawsInSoftware = choice.software;
    Engine::Log::Info("window", "Renderer: " + name + " (" + choice.why + ").");
    return true;
}

Engine::AudioOutput& Host::Audio() {
    if (mixer && mixer->IsOpen()) return *mixer;
    return silent;
}

Letterbox Host::WindowLetterbox() const {
    if (!window) return Letterbox::Fit(CanvasWidth, CanvasHeight);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
}

void Host::UpdateTilt(ReplayRecorder* recorder, float time) {
    const Engine::Vec3 base = config.restingAcceleration;
    const auto axis = [](float rest, int keys) {
        return std::clamp(rest + TiltPerKey * static_cast<float>(keys), -1.0f, 1.0f);
    };
    // Held keys move the axes they name; an axis at rest keeps --accel's value as given.
    const Engine::Vec3 a{tiltX ? axis(base.x, tiltX) : base.x, tiltY ? axis(base.y, tiltY) : base.y,
                         base.z};
    Engine::Device::SetAcceleration(a);
    if (recorder) recorder->Accel(a, time);
}

void Host::WaitForEvent(double seconds) {
    if (!(seconds > 0)) return;
    if (seconds >= 1e6) {
        SDL_WaitEvent(nullptr);
        return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
}

double Host::Rest() {
    TakeProbeAnswer();
    if (probe.Running()) return 0.05;
    return mixer ? mixer->Rest() : std::numeric_limits<double>::infinity();
}

bool Host::PumpEvents(Engine::World& world, ReplayRecorder* recorder) {
    Engine::EventSystem& events = world.Events();
    const float time = world.Time() + world.DeltaTime();
    const Letterbox box = WindowLetterbox();
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Engine::Device::SetScreenSize(
                        {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)});
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    windowStale = true;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (renderer) renderer->Invalidate();
                windowStale = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                if (pendingMove) {
                    events.PointerMove(*pendingMove);
                    pendingMove.reset();
                }
                {
                    const Engine::Vec2 p = box.WindowToScreen(
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                    events.PointerDown(p);
                    if (recorder) recorder->Down(p, time);
                }
                mouseDown = true;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
                // Many motions a frame become one move.
                pendingMove = box.WindowToScreen(
                    {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !mouseDown)
                    break;
                {
                    const Engine::Vec2 p = box.WindowToScreen(
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                    if (pendingMove) {
                        events.PointerMove(*pendingMove);
                        if (recorder) recorder->Move(*pendingMove, time);
                        pendingMove.reset();
                    }
                    events.PointerUp(p);
                    if (recorder) recorder->Up(p, time);
                }
                mouseDown = false;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL's renderer gives a finger's position as a fraction of its viewport: the
                // letterboxed canvas in a window, the whole canvas headless.
                const Engine::Vec2 p{e.tfinger.x * static_cast<float>(CanvasWidth),
                                     (1 - e.tfinger.y) * static_cast<float>(CanvasHeight)};
                if (e.type == SDL_FINGERDOWN) {
                    // Pointer 0 is the mouse; fingers take the next free numbers.
                    auto used = [this](int n) {
                        for (const auto& entry : fingers) {
                            if (entry.second == n) return true;
                        }
                        return false;
                    };
                    int id = 1;
                    while (used(id))
                        ++id;
                    fingers[e.tfinger.fingerId] = id;
                    events.PointerDown(p, id);
                    if (recorder && id == 1) recorder->Down(p, time);
                } else if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                    if (e.type == SDL_FINGERMOTION) {
                        events.PointerMove(p, it->second);
                        if (recorder && it->second == 1) recorder->Move(p, time);
                    } else {
                        events.PointerUp(p, it->second);
                        if (recorder && it->second == 1) recorder->Up(p, time);
                        fingers.erase(it);
                    }
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keycode pressed = e.key.keysym.sym;
                if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                    (pressed == SDLK_ESCAPE || pressed == SDLK_AC_BACK)) {
                    backKey = true;
                    if (recorder) recorder->Back(time);
                }
                if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                    (pressed == SDLK_F1 || pressed == SDLK_F2 || pressed == SDLK_F3)) {
                    authorKeys.push_back(pressed);
                }
                if (accelerometer || e.key.repeat) break;
                const int on = e.type == SDL_KEYDOWN ? 1 : 0;
                const SDL_Keycode key = e.key.keysym.sym;
                const int oldX = tiltX, oldY = tiltY;
                if (key == SDLK_LEFT) arrows[0] = on;
                if (key == SDLK_RIGHT) arrows[1] = on;
                if (key == SDLK_UP) arrows[2] = on;
                if (key == SDLK_DOWN) arrows[3] = on;
                tiltX = arrows[1] - arrows[0];
                tiltY = arrows[2] - arrows[3];
                if (tiltX != oldX || tiltY != oldY) UpdateTilt(recorder, time);
                break;
            }
            case SDL_SENSORUPDATE:
                if (accelerometer && e.sensor.which == SDL_SensorGetInstanceID(accelerometer)) {
                    // SDL reports m/s^2 with gravity pointing up; the device's numbers are in g
                    // with gravity pointing down.
                    const float g = SDL_STANDARD_GRAVITY;
                    Engine::Device::SetAcceleration(
                        {-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g});
                }
                break;
            default:
                break;
        }
    }
    if (pendingMove) {
        events.PointerMove(*pendingMove);
        if (recorder) recorder->Move(*pendingMove, time);
        pendingMove.reset();
    }
    return running;
}

void Host::SetOverlay(std::function<void(SDL_Renderer*)> paint) {
    overlay = std::move(paint);
    if (renderer) renderer->Invalidate();
}

void Host::Draw(Engine::World& world) {
    if (!window) {
        renderer->Draw(world);
        if (overlay) overlay(sdl);
        return;
    }
    // The window is drawn at its own size; a picture at the canvas's size (a screenshot) is
    // drawn aside into a texture made when first asked for.
    if (!canvas) {
        canvas = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   CanvasWidth, CanvasHeight);
        if (!canvas) return;  // the screenshot says so
    }
    SDL_SetRenderTarget(sdl, canvas);
    renderer->Draw(world);
    if (overlay) overlay(sdl);
    SDL_SetRenderTarget(sdl, nullptr);
    // What the renderer drew last is on the texture, not in the window.
    renderer->Invalidate();
}

void Host::FitToWindow() {
    // The canvas's coordinates scaled into the letterbox; the clear still blackens the bars.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    const Letterbox box = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
    if (box.scale <= 0) return;
    SDL_RenderSetScale(sdl, box.scale, box.scale);
    const SDL_Rect viewport{static_cast<int>(std::lround(box.x / box.scale)),
                            static_cast<int>(std::lround(box.y / box.scale)), CanvasWidth,
                            CanvasHeight};
    SDL_RenderSetViewport(sdl, &viewport);
}

bool Host::Refresh(Engine::World& world) {
    presentMs = 0;
    if (!window) return renderer->DrawIfChanged(world);
    TakeProbeAnswer();
    if (windowStale) {
        FitToWindow();
        renderer->Invalidate();
    }
    if (overlay) {
        renderer->Draw(world);
        overlay(sdl);
        renderer->Invalidate();  // the next frame without it draws the world alone
    } else if (!renderer->DrawIfChanged(world)) {
        return false;
    }
    const Uint64 presentFrom = SDL_GetPerformanceCounter();
    const std::vector<SDL_Rect>& damage = renderer->LastDamage();
    if (drawsInSoftware && !damage.empty() && !overlay) {
        // Drawn in part into the window's own pixels: only those parts go to the screen.
        SDL_RenderFlush(sdl);
        SDL_UpdateWindowSurfaceRects(window, damage.data(), static_cast<int>(damage.size()));
    } else {
        SDL_RenderPresent(sdl);
    }
    presentMs = static_cast<double>(SDL_GetPerformanceCounter() - presentFrom) * 1000 /
                static_cast<double>(SDL_GetPerformanceFrequency());
    windowStale = false;
    if (!shownOnce) {
        shownOnce = true;
        const double ms = static_cast<double>(SDL_GetPerformanceCounter() - processStart) * 1000 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        char line[64];
        std::snprintf(line, sizeof line, "First frame shown %.0f ms after start.", ms);
        Engine::Log::Info("app", line);
    }
    return true;
}

bool Host::Screenshot(const std::string& file, std::string* error) {
    if (!window) return SaveScreenshot(sdl, file, error);
    if (!canvas) {
        if (error) *error = std::string("cannot make the canvas: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderTarget(sdl, canvas);
    const bool saved = SaveScreenshot(sdl, file, error);
    SDL_SetRenderTarget(sdl, nullptr);
    return saved;
}

}  // namespace Frontend
