/*
 * Builds a store address from the constants in the header and hands it to OpenStorePage with the
 * package name of the store app, one pair for the market and one for TapTap.
 */
#include "media/rate_util.h"

#include "platform/store_page.h"

namespace Platform {

void RateUtil::Rate() {
    RateToAndroidMarket("com.android.vending");
}

void RateUtil::RateToAndroidMarket(const std::string& marketPkg) {
    OpenStorePage(MarketAddress(), marketPkg);
}

void RateUtil::OpenTaptap() {
    OpenStorePage(TaptapAddress(), "com.taptap");
}

std::string RateUtil::MarketAddress() {
    return "market://details?id=" + std::string(packageIdentifier);
}

std::string RateUtil::TaptapAddress() {
    return "taptap://" + std::string(taptapHost) + "/app?app_id=" + std::string(taptapAppId) +
           "&source=outer";
}

}  // namespace Platform
