/*
 * Hands store-page requests to one process-wide, replaceable function and turns an exception from
 * it into a warning and false. Until SetStorePageOpener swaps it, the default logs the address and
 * refuses.
 */
#include "platform/store_page.h"

#include <exception>
#include <utility>

#include "engine/log.h"

namespace Platform {

namespace {

constexpr std::string_view kChannel = "store";

bool DesktopOpener(const std::string& address, const std::string& package) {
    Engine::Log::Info(kChannel, "No store app on this platform; the page " + address + " (for " +
                                    package + ") is not opened.");
    return false;
}

StorePageOpener& Current() {
    static StorePageOpener opener = DesktopOpener;
    return opener;
}

}  // namespace

bool OpenStorePage(const std::string& address, const std::string& package) {
    try {
        return Current()(address, package);
    } catch (const std::exception& e) {
        Engine::Log::Warning(kChannel,
                             "Opening the store page " + address + " failed: " + e.what());
    } catch (...) {
        Engine::Log::Warning(kChannel, "Opening the store page " + address + " failed.");
    }
    return false;
}

void SetStorePageOpener(StorePageOpener opener) {
    // Calling an empty std::function throws, so the desktop opener takes its place here and
    // OpenStorePage can call without a test.
    Current() = opener ? std::move(opener) : StorePageOpener(DesktopOpener);
}

}  // namespace Platform
