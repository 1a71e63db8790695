/*
 * Holds one process-wide SDK pointer and forwards the game's calls to it. What the SDK posts waits
 * in its queue until Update ticks the SDK and delivers the queue through the callback slots. The
 * slots live in the SDK object, so SetSdk must come before the callbacks are registered, and
 * Initialize before ShowAd.
 */
#include "platform/ad.h"

#include <limits>

#include "engine/log.h"

#ifndef PUZZLEBOX_AD_APP_ID
#define PUZZLEBOX_AD_APP_ID "PuzzleboxDesktop0000"
#endif
#ifndef PUZZLEBOX_AD_SCENE_ID
#define PUZZLEBOX_AD_SCENE_ID "HintRewardedVideoAd"
#endif

namespace Platform {

namespace {

AdSdk* sdk = nullptr;
bool initialized = false;

// With no SDK installed the callback is dropped, not kept for a later one.
void SetSlot(AdSdk::Slot slot, AdCallback callback) {
    if (sdk) sdk->callbacks.*slot = std::move(callback);
}

}  // namespace

const std::string_view Ad::APP_ID = PUZZLEBOX_AD_APP_ID;
const std::string_view Ad::SCENE_ID = PUZZLEBOX_AD_SCENE_ID;

void AdSdk::Deliver() {
    // Index by index: a callback may post more, which then come in this delivery too.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // Copied out of the queue, because a callback that posts may reallocate it and leave a
        // reference dangling.
        auto [slot, arg] = queue[i];
        const AdCallback callback = callbacks.*slot;  // a copy: a callback may replace it
        if (callback) callback(arg);
    }
    queue.clear();
}

void Ad::SetSdk(AdSdk* newSdk) {
    sdk = newSdk;
    initialized = false;
}

AdSdk* Ad::Sdk() {
    return sdk;
}

bool Ad::Initialized() {
    return sdk && initialized;
}

void Ad::OnAdShowSuccess(AdCallback c) {
    SetSlot(&AdSdk::Callbacks::showSuccess, std::move(c));
}
void Ad::OnAdShowFailed(AdCallback c) {
    SetSlot(&AdSdk::Callbacks::showFailed, std::move(c));
}
void Ad::OnAdComplete(AdCallback c) {
    SetSlot(&AdSdk::Callbacks::complete, std::move(c));
}
void Ad::OnAdClose(AdCallback c) {
    SetSlot(&AdSdk::Callbacks::close, std::move(c));
}
void Ad::OnAdClick(AdCallback c) {
    SetSlot(&AdSdk::Callbacks::click, std::move(c));
}
void Ad::OnAdRewardSuccess(AdCallback c) {
    SetSlot(&AdSdk::Callbacks::rewardSuccess, std::move(c));
}
void Ad::OnAdRewardFailed(AdCallback c) {
    SetSlot(&AdSdk::Callbacks::rewardFailed, std::move(c));
}

void Ad::Initialize() {
    if (!sdk) {
        Engine::Log::Warning("ads", "No advertising SDK: no videos can be shown.");
        return;
    }
    sdk->Init(std::string(APP_ID));
    // Results of the preload are posted, not called directly, so the slots filled below are in
    // place before Update delivers them.
    sdk->Preload();
    sdk->callbacks.preloadSuccess = [](const std::string&) {
        Engine::Log::Info("ads", "Ad preload success.");
    };
    sdk->callbacks.preloadFailed = [](const std::string&) {
        Engine::Log::Info("ads", "Ad preload error.");
    };
    sdk->callbacks.videoLoaded = [](const std::string&) {
        Engine::Log::Info("ads", "Video Ad preload success.");
    };
    initialized = true;
}

bool Ad::ShowAd() {
    if (!Initialized()) return false;
    const std::string placement(SCENE_ID);
    if (!sdk->CouldShow(placement)) return false;
    // A failure after this point arrives through showFailed, not through the return value.
    sdk->Show(placement);
    return true;
}

void Ad::Update(float deltaTime) {
    if (!sdk) return;
    // Ticking first lets callbacks posted by this tick go out in the same frame.
    sdk->Tick(deltaTime);
    sdk->Deliver();
}

bool Ad::OnBackKey() {
    AdSdk* sdk = Sdk();
    return sdk && sdk->OnBack();
}

float Ad::NextWake() {
    // Pending callbacks count as well: a video closed by the Back key no longer ticks, yet its
    // last callbacks still need an Update.
    return sdk && (sdk->HasPending() || sdk->Ticking()) ? 0.0f
                                                        : std::numeric_limits<float>::infinity();
}

}  // namespace Platform
