// Facts about the device the game runs on. The front end or the command line sets them;
// tests set them directly.
#pragma once

#include <string>

#include "engine/math.h"

namespace Engine {

class Device {
public:
    // Screen size in pixels: the window's (headless: --size, else the reference canvas).
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 size);

    // The device's language as the platform's language number (see DeviceLanguage below).
    static int Language();
    static void SetLanguage(int language);

    // Acceleration in units of g, x to the right, y up, z out of the screen. (0, -1, 0)
    // is a phone held upright.
    static Vec3 Acceleration();
    static void SetAcceleration(Vec3 acceleration);

    // Directory for files that outlive the process. No trailing separator.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
};

// The platform's language numbers for the languages the game speaks.
namespace DeviceLanguage {
inline constexpr int Chinese = 6;
inline constexpr int English = 10;
inline constexpr int French = 14;
inline constexpr int German = 15;
inline constexpr int Italian = 21;
inline constexpr int Japanese = 22;
inline constexpr int Korean = 23;
inline constexpr int Portuguese = 28;
inline constexpr int Russian = 30;
inline constexpr int Spanish = 34;
inline constexpr int ChineseSimplified = 40;
inline constexpr int ChineseTraditional = 41;
inline constexpr int Unknown = 42;
}  // namespace DeviceLanguage

}  // namespace Engine
