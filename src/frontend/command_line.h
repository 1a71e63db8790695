// The command line of the game executable: every flag, its checks and the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "frontend/renderer_choice.h"

namespace Frontend {

struct Options {
    std::string contentDir;       // empty: the bundled content
    std::string dataDir;          // empty: the per-user data directory
    std::optional<int> language;  // platform language number from --lang
    bool pseudoLanguage = false;  // --lang pseudo
    std::string level;            // empty: the game's first level
    bool help = false;
    int width = 540;  // window size in pixels
    int height = 960;
    bool sizeGiven = false;
    std::string logFile;
    std::vector<std::string> logChannels;  // --log-channels: only these channels' lines
    bool headless = false;
    bool watch = false;            // reload the current level when its files change
    std::optional<float> seconds;  // game time to run for
    std::string replayFile;
    std::string screenshotFile;
    std::string recordFile;
    std::optional<Engine::Vec3> acceleration;
    // Rewarded videos: "none", "grant", "refuse" or "error"; empty: the player decides in
    // a window, and headless there is none.
    std::string ads;
    RendererMode renderer = RendererMode::Auto;  // what draws the window
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the command line is good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The platform language number for one of the ten language codes, or none.
std::optional<int> LanguageForCode(const std::string& code);

// The device language of a desktop: the first set of LC_ALL, LC_MESSAGES and LANG, as
// POSIX orders them ("de_DE.UTF-8" is German; "zh_TW" and "zh_HK" traditional Chinese,
// other "zh" simplified). None when none is set or it is "C" or "POSIX"; a language the game
// does not speak is Unknown, which the game shows in English.
std::optional<int> LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

std::string UsageText();

}  // namespace Frontend
