// Platform::RateUtil: opens the game's page in a store app so that the player can rate it.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

class RateUtil {
public:
    // The store identifiers of the release build.
    static constexpr std::string_view packageIdentifier = "org.puzzlebox.game";
    static constexpr std::string_view taptapHost = "taptap.com";
    static constexpr std::string_view taptapAppId = "0";  // not listed on TapTap yet

    // Always the Google Play page, whichever store installed the game.
    static void Rate();
    static void RateToAndroidMarket(const std::string& marketPkg);
    static void OpenTaptap();

    static std::string MarketAddress();  // "market://details?id=" + packageIdentifier
    static std::string TaptapAddress();
};

}  // namespace Platform
