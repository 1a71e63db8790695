/*
 * Keeps one set of device facts for the whole process, which the static getters read and the
 * setters replace; until something is set, the defaults below apply.
 */
#include "engine/device.h"

#include <utility>

namespace Engine {
namespace {

struct DeviceState {
    Vec2 screenSize{1080, 1920};
    int language = DeviceLanguage::English;
    Vec3 acceleration{0, -1, 0};
    std::string persistentDataPath = ".";
};

DeviceState& State() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static DeviceState state;
    return state;
}

}  // namespace

Vec2 Device::ScreenSize() {
    return State().screenSize;
}
void Device::SetScreenSize(Vec2 size) {
    State().screenSize = size;
}
int Device::Language() {
    return State().language;
}
void Device::SetLanguage(int language) {
    State().language = language;
}
Vec3 Device::Acceleration() {
    return State().acceleration;
}
void Device::SetAcceleration(Vec3 acceleration) {
    State().acceleration = acceleration;
}
const std::string& Device::PersistentDataPath() {
    return State().persistentDataPath;
}

void Device::SetPersistentDataPath(std::string path) {
    // Stops at one character so that the root survives: "/data//" becomes "/data", but "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    State().persistentDataPath = std::move(path);
}

}  // namespace Engine
