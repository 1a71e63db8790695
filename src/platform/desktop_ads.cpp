/*
 * Simulates a rewarded video with a clock, a few flags and an overlay, and reports through posted
 * callbacks. Show resets the state, Tick advances the clock and refreshes the overlay, and Close
 * posts the outcome. The overlay only mirrors the clock, so the video runs the same way when its
 * template cannot be loaded.
 */
#include "platform/desktop_ads.h"

#include <cmath>

#include "engine/log.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace Platform {

namespace {

constexpr std::string_view kChannel = "ads";

void SetActive(Engine::SceneObject* root, const char* path, bool active) {
    if (Engine::SceneObject* o = root ? root->FindChild(path) : nullptr) o->SetActive(active);
}

}  // namespace

// Player has no text form: "player" gives nullopt like any unknown word.
std::optional<DesktopAds::Mode> DesktopAds::ParseMode(std::string_view text) {
    if (text == "none") return Mode::None;
    if (text == "grant") return Mode::Grant;
    if (text == "refuse") return Mode::Refuse;
    if (text == "error") return Mode::Error;
    return std::nullopt;
}

DesktopAds::DesktopAds(Engine::World& w, Mode m) : world(w), mode(m) {}

DesktopAds::~DesktopAds() {
    // The overlay's button listener captures this object, so the overlay must not outlive it.
    if (Engine::SceneObject* o = overlay.Get()) o->Destroy();
    // An SDK installed since then is left in place.
    if (Ad::Sdk() == this) Ad::SetSdk(nullptr);
}

void DesktopAds::Init(const std::string& appId) {
    initialized = true;
    Engine::Log::Info(kChannel, "Desktop stand-in for application " + appId + ".");
}

void DesktopAds::Preload() {
    if (mode == Mode::None) {
        Post(&Callbacks::preloadFailed, "");
        return;
    }
    Post(&Callbacks::preloadSuccess, "");
    Post(&Callbacks::videoLoaded, "");
}

bool DesktopAds::CouldShow(const std::string&) {
    return initialized && mode != Mode::None && !playing;
}

void DesktopAds::Show(const std::string& where) {
    // A second Show during a video only posts showFailed and leaves the running one untouched.
    if (!CouldShow(where)) {
        Post(&Callbacks::showFailed, where);
        return;
    }
    placement = where;
    playing = true;
    completed = false;
    clock = 0;
    // playing stays set, so Tick keeps counting and posts showFailed itself.
    if (mode == Mode::Error) return;  // fails after errorAfter
    Engine::Log::Info(kChannel, "Showing a video for " + where + ".");
    Post(&Callbacks::showSuccess, where);
    ShowOverlay();
}

void DesktopAds::ShowOverlay() {
    std::string error;
    if (!world.GetTemplates().Load(overlayPath, &error)) {
        Engine::Log::Warning(kChannel, "No video picture (" + error + "); the video runs unseen.");
        return;
    }
    Engine::SceneObject* shown = world.Instantiate(overlayPath, world.Root());
    overlay = shown;
    if (!shown) return;
    if (Engine::SceneObject* button = shown->FindChild("Close")) {
        if (auto* widget = button->GetComponent<Engine::Button>())
            widget->listeners.push_back([this] { Close(); });
    }
    // A zero step fills in the countdown ("5") and hides the close button before any time has
    // passed.
    Tick(0);
}

void DesktopAds::Tick(float deltaTime) {
    if (!playing) return;
    clock += deltaTime;
    if (mode == Mode::Error) {
        if (clock >= errorAfter) {
            playing = false;
            Engine::Log::Info(kChannel, "The video failed to show.");
            Post(&Callbacks::showFailed, placement);
        }
        return;
    }
    // Posted before any Close in this tick, so complete comes ahead of the reward. The completed
    // flag keeps it to one post per video.
    if (!completed && clock >= videoLength) {
        completed = true;
        Post(&Callbacks::complete, placement);
    }
    if (Engine::SceneObject* shown = overlay.Get()) {
        if (Engine::SceneObject* count = shown->FindChild("Countdown")) {
            if (auto* text = count->GetComponent<Engine::Text>()) {
                // Rounded up, so 4.5 seconds left reads "5" and 0.8 reads "1"; at zero or below
                // the text is empty.
                const int left = static_cast<int>(std::ceil(videoLength - clock));
                text->text = left > 0 ? std::to_string(left) : "";
            }
        }
        SetActive(shown, "Close", clock >= skipAfter);
        SetActive(shown, "Close/Skip", !completed);
        SetActive(shown, "Close/Done", completed);
    }
    // The mode only picks the moment to close; the reward itself depends on completed. Player mode
    // matches neither case and waits for the button or the Back key.
    if ((mode == Mode::Grant && completed) || (mode == Mode::Refuse && clock >= skipAfter)) {
        Close();
    }
}

bool DesktopAds::OnBack() {
    if (!playing) return false;
    if (mode != Mode::Error && clock >= skipAfter) Close();
    return true;
}

void DesktopAds::Close() {
    // The button, the Back key and Tick can each get here, and this check lets only the first of
    // them post a result for a video.
    if (!playing) return;
    playing = false;
    Engine::Log::Info(kChannel, completed ? "The video was watched to its end."
                                          : "The video was closed before its end.");
    // The reward result goes ahead of close, so it is already known when the close callback runs.
    Post(completed ? &Callbacks::rewardSuccess : &Callbacks::rewardFailed, placement);
    Post(&Callbacks::close, placement);
    if (Engine::SceneObject* o = overlay.Get()) o->Destroy();
    overlay.Reset();
}

}  // namespace Platform
