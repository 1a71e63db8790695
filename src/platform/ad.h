// Platform::Ad: the game's thin wrapper around a rewarded-video SDK, and AdSdk, the SDK's
// side as the game needs it. There is no vendor SDK in this build: the desktop front end
// installs a stand-in (desktop_ads.h); a phone port installs its bridge.
//
// Everything runs on the main thread. An SDK never calls the game directly: it posts its
// callbacks, and Ad::Update (called once a frame by the shell) delivers them in order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

using AdCallback = std::function<void(const std::string&)>;

class AdSdk {
public:
    // The SDK's callback slots, each taking one string (the placement, or a reason).
    struct Callbacks {
        AdCallback preloadSuccess, preloadFailed, videoLoaded;
        AdCallback showSuccess, showFailed, complete, close, click, rewardSuccess, rewardFailed;
    };
    using Slot = AdCallback Callbacks::*;

    virtual ~AdSdk() = default;
    virtual void Init(const std::string& appId) = 0;
    virtual void Preload() = 0;
    virtual bool CouldShow(const std::string& placement) = 0;
    virtual void Show(const std::string& placement) = 0;
    // Game time passes; a stand-in runs its clock here.
    virtual void Tick(float /*deltaTime*/) {}
    // The phone's Back key: a video on screen takes it (and closes when it may be closed);
    // true when one did, so the game under it does not move.
    virtual bool OnBack() { return false; }
    // Whether Tick has work to do now (a video playing on a stand-in's clock).
    virtual bool Ticking() const { return false; }

    Callbacks callbacks;

    // Queues a callback for the next delivery.
    void Post(Slot slot, std::string arg) { queue.emplace_back(slot, std::move(arg)); }
    // Calls what was posted, in order (also what the callbacks post meanwhile).
    void Deliver();
    bool HasPending() const { return !queue.empty(); }

private:
    std::vector<std::pair<Slot, std::string>> queue;
};

class Ad {
public:
    // Build-time settings of the advertising account (PUZZLEBOX_AD_APP_ID and
    // PUZZLEBOX_AD_SCENE_ID): 20 letters and digits, 19 letters.
    static const std::string_view APP_ID;
    static const std::string_view SCENE_ID;

    // The SDK in use (not owned); null: none, which can show nothing. Setting it forgets
    // the initialisation and the callbacks.
    static void SetSdk(AdSdk* sdk);
    static AdSdk* Sdk();
    static bool Initialized();

    // Each replaces the callback in the SDK's matching slot.
    static void OnAdShowSuccess(AdCallback callback);
    static void OnAdShowFailed(AdCallback callback);
    static void OnAdComplete(AdCallback callback);
    static void OnAdClose(AdCallback callback);
    static void OnAdClick(AdCallback callback);
    static void OnAdRewardSuccess(AdCallback callback);
    static void OnAdRewardFailed(AdCallback callback);

    // Initialises the SDK with APP_ID, asks it to preload and logs what the preload says.
    static void Initialize();
    // Starts a video for SCENE_ID if one can be shown: true when one was asked for. An SDK
    // not initialised can show nothing and is not asked.
    static bool ShowAd();
    // Once a frame, on the main thread: the SDK's clock, then its callbacks.
    static void Update(float deltaTime);
    // The Back key offered to the SDK first; true when a video took it.
    static bool OnBackKey();
    // 0 while the SDK has callbacks to deliver or runs its clock; infinity otherwise.
    static float NextWake();
};

}  // namespace Platform
