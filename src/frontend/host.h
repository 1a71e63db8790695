// The host of a run: SDL and its libraries started and stopped, a window with the canvas
// letterboxed into it (drawn by a GPU renderer or SDL's software one, see
// renderer_choice.h) or an offscreen canvas surface when headless, the renderer, the sound
// output, and the player's input turned into pointer events and device acceleration.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/math.h"
#include "frontend/mixer_audio.h"
#include "frontend/renderer.h"
#include "frontend/renderer_choice.h"
#include "frontend/text.h"

namespace Engine {
class World;
}

namespace Frontend {

class ReplayRecorder;

class Host {
public:
    struct Config {
        bool headless = false;
        int width = 540;  // window size in pixels
        int height = 960;
        std::string title = "Puzzlebox";
        // Device acceleration when the player tilts nothing (units of g).
        Engine::Vec3 restingAcceleration{0, -1, 0};
        // Where rasterised sprites are kept between runs; empty: nowhere.
        std::filesystem::path pictureCache;
        // Which renderer draws the window; Auto asks glProbe (a program that answers
        // --probe-gl, see RunGlProbe) what GL this display gives. Without one Auto takes
        // the GPU renderer. The answer is saved beside the picture cache and chooses from
        // the next start on; the first start does not wait for it (see ChooseRenderer).
        RendererMode renderer = RendererMode::Auto;
        std::string glProbe;
    };

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // False with error set when there is no window or renderer or font to be had.
    bool Start(const Config& config, std::string* error);

    Engine::AudioOutput& Audio();
    bool HasSound() const { return mixer && mixer->IsOpen(); }
    SDL_Renderer* SdlRenderer() const { return sdl; }
    FontLibrary& Fonts() { return *fonts; }
    bool Headless() const { return config.headless; }

    // Windowed runs: takes the window's events, queues pointer input on the world and sets
    // the device acceleration. False once the player closes the window.
    bool PumpEvents(Engine::World& world, ReplayRecorder* recorder);
    // Sleeps until the window has an event or the seconds have passed (infinity: until an
    // event), leaving the event for PumpEvents. Returns at once when one is waiting.
    void WaitForEvent(double seconds);
    // Before such a wait: lets the sound device rest once it has been silent a while, and
    // looks for the GL probe's answer. The seconds until it wants to be asked again.
    double Rest();
    // Whether Escape or the phone's Back key was pressed since the last call.
    bool TakeBackKey() { return std::exchange(backKey, false); }
    // The author's keys (F1, F2, F3) pressed since the last call, in order.
    std::vector<SDL_Keycode> TakeAuthorKeys() { return std::exchange(authorKeys, {}); }
    // Drawn over the world on the canvas's coordinates each frame while set (an
    // inspector); a window then draws every frame. An empty function removes it.
    void SetOverlay(std::function<void(SDL_Renderer*)> paint);

    // A frame of the loop: draws the world when the picture changed (or the window lost
    // it), letterboxed at the window's own size, and shows it. True when it drew. A window
    // that shows the same picture costs next to nothing.
    bool Refresh(Engine::World& world);
    // What the last Refresh's parts took, in ms: the renderer's (see Renderer::LastTiming)
    // and showing the picture.
    const Renderer::Timing& LastDrawTiming() const { return renderer->LastTiming(); }
    double LastPresentMs() const { return presentMs; }
    // Draws the world onto a canvas at the reference size (the offscreen surface, or a
    // texture aside from the window), for Screenshot.
    void Draw(Engine::World& world);
    // Writes the canvas as Draw drew it last.
    bool Screenshot(const std::string& file, std::string* error);

    Letterbox WindowLetterbox() const;
    // How the renderer decodes sprites now (the window's scale, the disk cache).
    const PictureOptions& Pictures() const { return renderer->GetPictureOptions(); }
    // Sprites a window is decoding beside its frames; it shows no frame until they are in.
    bool PicturesPending() const { return renderer && renderer->PicturesPending() > 0; }

private:
    void UpdateTilt(ReplayRecorder* recorder, float time);
    void FitToWindow();  // the renderer's scale and viewport for the window's size now
    bool MakeWindowRenderer(const std::optional<GlProbeResult>& saved, std::string* error);
    void TakeProbeAnswer();         // saves the probe's answer once it has one
    std::string GlAnswers() const;  // where the probe's answers are saved

    Config config;
    bool sdlStarted = false;
    bool imageStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* offscreen = nullptr;  // the headless canvas
    SDL_Texture* canvas = nullptr;     // the windowed screenshot canvas, made when asked for
    SDL_Sensor* accelerometer = nullptr;
    // Held by pointer so that they go in order before the libraries stop.
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<MixerAudioOutput> mixer;
    Engine::SilentAudioOutput silent;
    bool mouseDown = false;
    std::optional<Engine::Vec2> pendingMove;
    std::unordered_map<SDL_FingerID, int> fingers;  // SDL finger to pointer id
    int arrows[4] = {0, 0, 0, 0};                   // left, right, up, down held
    int tiltX = 0, tiltY = 0;
    bool windowStale = true;  // the window lost its picture or changed size: draw it anew
    bool shownOnce = false;
    bool backKey = false;
    std::vector<SDL_Keycode> authorKeys;
    std::function<void(SDL_Renderer*)> overlay;
    GlProbe probe;  // runs alongside the start and the first frames
    Uint64 probeStart = 0;
    bool drawsInSoftware = false;
    double presentMs = 0;
};

}  // namespace Frontend
