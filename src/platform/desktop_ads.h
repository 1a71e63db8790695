// The rewarded-video SDK's stand-in on a desktop: a full-screen "video" (the template
// Prefab/UI/AdVideo, a countdown over the game's own art) that the player may skip after a
// few seconds; closing it after the end grants the reward, skipping refuses it. In a run
// without a player (headless, or --ads in a window) it acts by its mode after fixed game
// times, so runs repeat exactly. Its clock is game time, advanced by Ad::Update.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/ref.h"
#include "engine/scene_object.h"
#include "platform/ad.h"

namespace Engine {
class World;
}

namespace Platform {

class DesktopAds : public AdSdk {
public:
    enum class Mode {
        Player,  // the player watches, skips or closes
        None,    // no video is ever available
        Grant,   // watched to the end, then closed: rewarded
        Refuse,  // skipped as soon as it may be: no reward
        Error,   // a video is offered but fails to show
    };
    static std::optional<Mode> ParseMode(std::string_view text);  // none grant refuse error

    static constexpr float videoLength = 5.0f;  // seconds until the reward is earned
    static constexpr float skipAfter = 3.0f;    // seconds before the player may close it
    static constexpr float errorAfter = 0.5f;   // seconds until a failing video says so
    static constexpr std::string_view overlayPath = "Prefab/UI/AdVideo";

    DesktopAds(Engine::World& world, Mode mode);
    ~DesktopAds() override;
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    void Init(const std::string& appId) override;
    void Preload() override;
    bool CouldShow(const std::string& placement) override;
    void Show(const std::string& placement) override;
    void Tick(float deltaTime) override;
    // While the video plays: closed as its button would once it may be skipped; before
    // that the key is taken and nothing happens.
    bool OnBack() override;
    bool Ticking() const override { return playing; }

    // The overlay's close button: rewarded once the video has run to its end.
    void Close();
    bool Playing() const { return playing; }

private:
    void ShowOverlay();

    Engine::World& world;
    Mode mode;
    bool initialized = false;
    bool playing = false;
    bool completed = false;
    float clock = 0;
    std::string placement;
    Engine::Ref<Engine::SceneObject> overlay;
};

}  // namespace Platform
