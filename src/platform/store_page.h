// Opening an app store's page for the game. On a phone the page opens in the store app;
// on a desktop there is no store app, so the address is logged and nothing opens.
#pragma once

#include <functional>
#include <string>

namespace Platform {

// Asks the store app whose package is `package` to open `address`. True when the
// platform took the request; false (with a log line) when it could not. Never throws.
bool OpenStorePage(const std::string& address, const std::string& package);

// Replaces what OpenStorePage does (a phone port's bridge, a test double); an empty
// function restores the desktop behaviour.
using StorePageOpener = std::function<bool(const std::string& address, const std::string& package)>;
void SetStorePageOpener(StorePageOpener opener);

}  // namespace Platform
