/*
 * Feeds argument lists to ParseCommandLine and compares the options and the error text that come
 * back together in one result; an empty error means the line was accepted. Flags that may be left
 * out are optionals, so a test can tell "not given" from a value. Two language lookups are checked
 * through tables as well: one for the codes of --lang, one for the desktop's locale settings.
 * Nothing here starts the game or reads the real environment.
 */
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include "engine/device.h"

namespace {

using Frontend::ParseCommandLine;

// "pseudo" passes as a value of --lang but sets a flag of its own and leaves the language unset,
// so code that reads the language must look at both.
TEST(CommandLine, ThePseudoLanguageIsNoDeviceLanguage) {
    const auto result = ParseCommandLine({"--lang", "pseudo", "--watch"});
    ASSERT_EQ(result.error, "");
    EXPECT_TRUE(result.options.pseudoLanguage);
    EXPECT_FALSE(result.options.language);
    EXPECT_TRUE(result.options.watch);
}

// Both ways of giving a value are mixed on purpose, "--content c" and "--data-dir=d". The error is
// asserted first, since the options mean little after a refused line.
TEST(CommandLine, ReadsEveryFlag) {
    const auto result = ParseCommandLine(
        {"--content", "c",        "--data-dir=d",   "--lang",      "ja",           "--level",
         "Level_3",   "--size",   "720x1280",       "--log",       "l.txt",        "--headless",
         "--seconds", "2.5",      "--replay",       "r.replay",    "--screenshot", "s.png",
         "--accel",   "0.5,-1,0", "--log-channels", "script,shell"});
    ASSERT_EQ(result.error, "");
    const Frontend::Options& o = result.options;
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.language, Engine::DeviceLanguage::Japanese);
    EXPECT_EQ(o.level, "Level_3");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.logChannels, (std::vector<std::string>{"script", "shell"}));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seconds, 2.5f);
    EXPECT_EQ(o.replayFile, "r.replay");
    EXPECT_EQ(o.screenshotFile, "s.png");
    // Asserted and not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(o.acceleration);
    EXPECT_EQ(*o.acceleration, (Engine::Vec3{0.5f, -1, 0}));
}

TEST(CommandLine, TenLanguageCodes) {
    using namespace Engine::DeviceLanguage;
    const std::pair<const char*, int> table[] = {
        {"zh", Chinese}, {"en", English}, {"de", German}, {"fr", French},   {"pt", Portuguese},
        {"es", Spanish}, {"it", Italian}, {"ko", Korean}, {"ja", Japanese}, {"ru", Russian}};
    for (const auto& [code, number] : table) {
        EXPECT_EQ(Frontend::LanguageForCode(code), number) << code;
    }
    // Codes match exactly, in lower case only; an unknown code gives an empty optional and not
    // some default language.
    EXPECT_FALSE(Frontend::LanguageForCode("EN"));
    EXPECT_FALSE(Frontend::LanguageForCode("xx"));
}

// The messages are compared word for word, so a change of wording in the parser must be repeated
// here.
TEST(CommandLine, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Some cases fix less obvious rules. "--level=" counts as a missing value, just like "--level"
    // at the end. "-5x9" is taken as the value of --size despite its dash and then refused as a
    // size. "nan" is refused although number parsers commonly accept it. --watch clashes with a
    // --headless that comes after it, so that check can't be made from the flags read so far.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"Level_1"}, "unexpected argument 'Level_1'"},
        {{"--level"}, "--level needs a value"},
        {{"--level="}, "--level needs a value"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--lang", "xx"},
         "--lang: unknown language 'xx' (one of zh en de fr pt es it ko ja ru, or pseudo)"},
        {{"--size", "540"}, "--size: expected WIDTHxHEIGHT in pixels, e.g. 540x960, not '540'"},
        {{"--size", "0x960"}, "--size: expected WIDTHxHEIGHT in pixels, e.g. 540x960, not '0x960'"},
        {{"--size", "-5x9"}, "--size: expected WIDTHxHEIGHT in pixels, e.g. 540x960, not '-5x9'"},
        {{"--seconds", "-1"}, "--seconds: expected a number of seconds, not '-1'"},
        {{"--seconds", "nan"}, "--seconds: expected a number of seconds, not 'nan'"},
        {{"--seconds", "3s"}, "--seconds: expected a number of seconds, not '3s'"},
        {{"--screenshot", "out.jpg"}, "--screenshot: the file must end in .png"},
        {{"--accel", "1,2"}, "--accel: expected X,Y,Z in units of g, e.g. 0,-1,0, not '1,2'"},
        {{"--accel", "1,2,3,4"},
         "--accel: expected X,Y,Z in units of g, e.g. 0,-1,0, not '1,2,3,4'"},
        {{"--headless", "--record", "r.replay"},
         "--record records a player's input and needs a windowed run"},
        {{"--watch", "--headless"}, "--watch reloads a level in a window; not headless"},
        {{"--watch=1"}, "--watch takes no value"},
        {{"--renderer", "opengl"}, "--renderer: expected auto, gpu or software, not 'opengl'"},
        {{"--log-channels", "script,"},
         "--log-channels: expected channel names separated by commas, e.g. script,shell, not "
         "'script,'"},
        {{"--log-channels", "Script"},
         "--log-channels: expected channel names separated by commas, e.g. script,shell, not "
         "'Script'"},
        {{"--headless", "--renderer=gpu"},
         "--renderer gpu draws a window; headless runs draw in software"},
    };
    for (const Case& c : cases) {
        // The first argument labels a failure, so each case needs at least one.
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args.front();
    }
}

TEST(CommandLine, DefaultsWithoutFlags) {
    const auto result = ParseCommandLine({});
    EXPECT_EQ(result.error, "");
    EXPECT_FALSE(result.options.headless);
    // No number stands in for a missing --seconds: the option stays empty, unlike the size, which
    // falls back to 540 x 960.
    EXPECT_FALSE(result.options.seconds);
    EXPECT_EQ(result.options.width, 540);
    EXPECT_EQ(result.options.height, 960);
    // Asking for help is not an error; it only sets an option for the caller to act on.
    EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
    EXPECT_EQ(result.options.renderer, Frontend::RendererMode::Auto);
    EXPECT_EQ(ParseCommandLine({"--renderer", "software"}).options.renderer,
              Frontend::RendererMode::Software);
    EXPECT_EQ(ParseCommandLine({"--renderer=gpu"}).options.renderer, Frontend::RendererMode::Gpu);
}

}  // namespace

namespace {

// The values are passed in as LC_ALL, LC_MESSAGES and LANG would hold them, and the first that is
// neither null nor empty decides alone.
TEST(CommandLine, TheDesktopLanguageComesFromTheLocaleInPosixOrder) {
    using namespace Engine::DeviceLanguage;
    struct Case {
        const char *all, *messages, *lang;
        std::optional<int> want;
    };
    // "ru_RU.UTF-8" in the first place beats the Japanese and German after it, while two empty
    // strings let "fr_CA" through. "POSIX" also decides: it gives no language and does not fall
    // through to the German. A real language outside the table, as in "nl_NL", gives Unknown,
    // which differs from the empty result for "C" or nothing set. The region matters for Chinese,
    // where CN and TW part.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", German},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", Japanese},
        {"ru_RU.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", Russian},
        {"", "", "fr_CA", French},
        {nullptr, nullptr, "pt_BR.utf8@euro", Portuguese},
        {nullptr, nullptr, "zh_CN.UTF-8", ChineseSimplified},
        {nullptr, nullptr, "zh_TW.UTF-8", ChineseTraditional},
        {nullptr, nullptr, "ko", Korean},
        {nullptr, nullptr, "nl_NL.UTF-8", Unknown},
        {nullptr, nullptr, "C.UTF-8", std::nullopt},
        {"POSIX", nullptr, "de_DE.UTF-8", std::nullopt},
        {nullptr, nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // A null pointer can't go into a std::string, so "-" is shown for an unset value.
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        EXPECT_EQ(Frontend::LanguageFromLocale(c.all, c.messages, c.lang), c.want);
    }
}

}  // namespace
