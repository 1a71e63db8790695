// The game's command line. Sections: number and size readers · language codes · the parser
// (flags without a value, then those with one, then the combinations refused) · the usage text.
#include "frontend/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/device.h"
#include "engine/languages.h"

namespace Frontend {
namespace {

// Reads the whole text as one finite number. On failure out may already hold a value ("1.5s"
// stores 1.5 and then returns false), so callers must check the result before using it.
bool ParseFloat(std::string_view text, float& out) {
    if (text.empty()) return false;
    // std::from_chars takes a minus sign but no plus sign, so "+1.5" would be refused without
    // this. A lone "+" becomes empty text, which from_chars refuses.
    if (text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The end check refuses trailing characters, and isfinite refuses "inf" and "nan", which
    // from_chars accepts.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Whole-text decimal integer. Unlike ParseFloat it refuses a leading plus; a number too large for
// int fails through ec.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Splits at the first x of either case: "540x960" gives 540 and 960. In "1x2x3" the height text is
// "2x3", which ParseInt refuses. Width and height may be overwritten even when the result is
// false.
bool ParseSize(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    if (!ParseInt(text.substr(0, x), width) || !ParseInt(text.substr(x + 1), height)) return false;
    constexpr int maxSide = 16384;
    // Both sides must lie in 1 to 16384 inclusive; ParseInt lets zero and negative numbers
    // through, so they are stopped here.
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide;
}

// Reads exactly three numbers separated by commas. The output is assigned only after all three
// have parsed, so a failure leaves it untouched.
bool ParseVector(std::string_view text, Engine::Vec3& out) {
    float parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',');
        const bool last = i == 2;
        // The first two parts need a comma after them and the third must have none. So "1,2" fails
        // at the second part and "1,2,3,4" at the third.
        if (last != (comma == std::string_view::npos)) return false;
        if (!ParseFloat(last ? text : text.substr(0, comma), parts[i])) return false;
        if (!last) text.remove_prefix(comma + 1);
    }
    out = {parts[0], parts[1], parts[2]};
    return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test must come first: with a shorter text the unsigned subtraction would wrap and
    // substr would throw. The comparison is case-sensitive.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<int> LanguageForCode(const std::string& code) {
    const Engine::SpokenLanguage* language = Engine::FindSpokenLanguage(code);
    if (!language) return std::nullopt;
    return language->device;
}

std::optional<int> LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = nullptr;
    for (const char* value : {lcAll, lcMessages, lang}) {
        // A variable set to the empty string counts as unset, so an empty LC_ALL falls through to
        // LC_MESSAGES and then LANG.
        if (value && *value) {
            chosen = value;
            break;
        }
    }
    if (!chosen) return std::nullopt;
    const std::string locale(chosen);
    // language[_territory][.codeset][@modifier]
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    // The codeset is already cut off, so "C.UTF-8" also ends here as no language.
    if (name == "C" || name == "POSIX") return std::nullopt;
    const std::string code = name.substr(0, name.find_first_of("_-"));
    // Lowercases ASCII letters only, by hand, so the result does not depend on the process's own C
    // locale.
    std::string lower;
    for (const char c : code)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "zh") {
        // The size test covers a bare "zh": there is no separator to skip, and substr one past the
        // end would throw.
        const std::string territory =
            name.size() > code.size() ? name.substr(code.size() + 1) : std::string();
        // The whole locale is searched for the script name because "zh_Hant_TW" leaves "Hant_TW"
        // as territory, which matches none of the three codes.
        const bool traditional = territory == "TW" || territory == "HK" || territory == "MO" ||
                                 locale.find("Hant") != std::string::npos;
        return traditional ? Engine::DeviceLanguage::ChineseTraditional
                           : Engine::DeviceLanguage::ChineseSimplified;
    }
    // A language was named but not found, so this yields Unknown rather than none; callers can
    // tell the two cases apart.
    return LanguageForCode(lower).value_or(Engine::DeviceLanguage::Unknown);
}

// Parsing starts at index 0, so the caller must leave out the program name. The first error ends
// the parse. A repeated flag that stores a value overwrites the earlier one.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    // Returns a copy of the result, so options read before the error are still filled in; callers
    // must look at error first.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Accepts the --flag=value form. Only the first equals sign splits, so later ones stay in
        // the value. An empty value still sets inlineValue, which makes "--help=" an error.
        if (const std::size_t eq = flag.find('=');
            flag.starts_with("--") && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // Flags without a value.
        if (flag == "--help" || flag == "-h") {
            if (inlineValue) return fail(flag + " takes no value");
            // Parsing goes on after help, so a bad argument later on the line is still reported as
            // an error.
            o.help = true;
            continue;
        }
        if (flag == "--headless") {
            if (inlineValue) return fail(flag + " takes no value");
            o.headless = true;
            continue;
        }
        if (flag == "--watch") {
            if (inlineValue) return fail(flag + " takes no value");
            o.watch = true;
            continue;
        }
        // A flag with a value needs both an entry here and a branch below. Without the entry it is
        // refused as unknown; without the branch its value is read and silently dropped.
        static const char* const valued[] = {
            "--content", "--data-dir",     "--lang",    "--level",   "--size",
            "--log",     "--log-channels", "--seconds", "--replay",  "--screenshot",
            "--record",  "--accel",        "--ads",     "--renderer"};
        bool known = false;
        for (const char* name : valued)
            known = known || flag == name;
        // Checked before a value is fetched, so an unknown last argument is reported as unknown
        // and not as lacking a value.
        if (!known) {
            if (!flag.starts_with("-")) return fail("unexpected argument '" + flag + "'");
            return fail("unknown option '" + flag + "'");
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return fail(flag + " needs a value");
            // The next argument is taken as it stands, even with a leading dash, which lets
            // "--accel -1,0,0" work. The increment keeps the loop from reading it again as a flag.
            value = args[++i];
        }
        if (value.empty()) return fail(flag + " needs a value");

        if (flag == "--content") {
            o.contentDir = value;
        } else if (flag == "--data-dir") {
            o.dataDir = value;
        } else if (flag == "--lang" && value == "pseudo") {
            o.pseudoLanguage = true;
        } else if (flag == "--lang") {
            o.language = LanguageForCode(value);
            if (!o.language) {
                return fail("--lang: unknown language '" + value + "' (one of " +
                            Engine::SpokenLanguageCodes() + ", or pseudo)");
            }
        } else if (flag == "--level") {
            o.level = value;
        } else if (flag == "--size") {
            if (!ParseSize(value, o.width, o.height)) {
                return fail("--size: expected WIDTHxHEIGHT in pixels, e.g. 540x960, not '" + value +
                            "'");
            }
            o.sizeGiven = true;
        } else if (flag == "--log") {
            o.logFile = value;
        } else if (flag == "--log-channels") {
            // A repeated --log-channels replaces the earlier list instead of adding to it.
            o.logChannels.clear();
            // The bound includes value.size() so that a trailing comma yields one more, empty name
            // and is refused: "script," has size 7 and the second pass starts at 7. For
            // "script,shell" the passes start at 0 and 7, then 13 exceeds 12 and ends the loop.
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                const std::string name = value.substr(at, comma - at);
                const bool plain =
                    !name.empty() && std::all_of(name.begin(), name.end(),
                                                 [](char c) { return c >= 'a' && c <= 'z'; });
                if (!plain) {
                    return fail(
                        "--log-channels: expected channel names separated by commas, "
                        "e.g. script,shell, not '" +
                        value + "'");
                }
                o.logChannels.push_back(name);
                at = comma + 1;
            }
        } else if (flag == "--seconds") {
            float s = 0;
            // Zero is accepted. ParseFloat has already refused NaN, so the comparison with zero is
            // enough.
            if (!ParseFloat(value, s) || s < 0) {
                return fail("--seconds: expected a number of seconds, not '" + value + "'");
            }
            o.seconds = s;
        } else if (flag == "--replay") {
            o.replayFile = value;
        } else if (flag == "--screenshot") {
            if (!EndsWith(value, ".png")) return fail("--screenshot: the file must end in .png");
            o.screenshotFile = value;
        } else if (flag == "--record") {
            o.recordFile = value;
        } else if (flag == "--accel") {
            Engine::Vec3 a;
            if (!ParseVector(value, a)) {
                return fail("--accel: expected X,Y,Z in units of g, e.g. 0,-1,0, not '" + value +
                            "'");
            }
            o.acceleration = a;
        } else if (flag == "--ads") {
            if (value != "none" && value != "grant" && value != "refuse" && value != "error") {
                return fail("--ads: expected none, grant, refuse or error, not '" + value + "'");
            }
            o.ads = value;
        } else if (flag == "--renderer") {
            const std::optional<RendererMode> mode = ParseRendererMode(value);
            if (!mode) {
                return fail("--renderer: expected auto, gpu or software, not '" + value + "'");
            }
            o.renderer = *mode;
        }
    }
    // Combinations are checked after the loop because flags may come in any order; --headless can
    // follow the flag it conflicts with.
    if (o.headless && !o.recordFile.empty()) {
        return fail("--record records a player's input and needs a windowed run");
    }
    if (o.headless && o.watch) return fail("--watch reloads a level in a window; not headless");
    // Only an explicit gpu is refused; auto, the default, and software pass with --headless.
    if (o.headless && o.renderer == RendererMode::Gpu) {
        return fail("--renderer gpu draws a window; headless runs draw in software");
    }
    return result;
}

std::string UsageText() {
    std::string text = R"(Usage: puzzlebox [options]

Starts the game in a window, or runs it offscreen with --headless.

  --content DIR      content root (default: the bundled content)
  --data-dir DIR     directory for save files (default: the per-user data directory;
                     headless: a fresh temporary one)
  --lang CODE        device language: @LANGUAGES@; pseudo shows
                     every text accented and 40 % longer (not saved)
  --level NAME       start in that level, e.g. Level_1
  --size WxH         window (and screen) size in pixels (default 540x960)
  --log FILE         also write the log to FILE
  --log-channels C   only the information lines of these channels, e.g. script,shell
                     (warnings and errors always show)
  --accel X,Y,Z      device acceleration in units of g (default 0,-1,0)
  --record FILE      write the player's input to FILE as a replay (windowed runs)
  --watch            reload the current level when its files change on disk (windowed)
  --renderer MODE    what draws the window: auto (default: the GPU when GL is real
                     hardware, else SDL's software renderer straight into the window),
                     gpu or software; SDL_RENDER_DRIVER also chooses
  --headless         run offscreen at a fixed step of 1/60 s, without display or sound
  --seconds S        stop after S seconds of game time (default: when the replay ends)
  --replay FILE      play the input of a replay file (see docs/replay.md)
  --screenshot FILE  write the last frame to FILE (.png)
  --ads MODE         rewarded videos: none, grant (watched), refuse (skipped) or error,
                     each after a fixed game time (default: headless none, in a window
                     the player watches or skips)
  --help             show this text

In a window the mouse is the finger; the arrow keys tilt the device.
Exit status: 0 after a normal end, 2 for a bad command line or content that does not load.
)";
    // 11 is the length of the placeholder, which must stay in the text: if find fails, replace
    // throws std::out_of_range. The codes come from the same call as the --lang error message, so
    // the two lists agree.
    text.replace(text.find("@LANGUAGES@"), 11, Engine::SpokenLanguageCodes());
    return text;
}

}  // namespace Frontend
