// The log keeps one message to one line, and echoed outside text is escaped and cut.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/echo.h"
#include "engine/log.h"

namespace {

TEST(Log, AMessageCannotForgeALineOfItsOwn) {
    const auto path =
        std::filesystem::temp_directory_path() / ("pb_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path);
    ASSERT_TRUE(Engine::Log::SetFile(path.string()));
    Engine::LogCapture capture;  // keeps stderr quiet; the file still gets the lines
    using namespace std::string_literals;
    Engine::Log::Error("script", "Node [a\n[script] Level solved\r\x1b[2J\0b] not found."s);
    Engine::Log::Info("script", "plain");
    Engine::Log::SetFile("");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "[script] Node [a\\n[script] Level solved\\r\\x1B[2J\\x00b] not found.\n"
              "[script] plain\n");
    EXPECT_EQ(capture.Lines()[0], "Node [a\\n[script] Level solved\\r\\x1B[2J\\x00b] not found.");
    // Ten million bytes on purpose: a name far over the limit.
    // NOLINTNEXTLINE(bugprone-string-constructor)
    const std::string name(10'000'000, 'n');
    Engine::Log::Error("script", "Node [" + name + "] not found.");
    EXPECT_EQ(capture.Lines()[2], "Node [" + std::string(16384 - 6, 'n') + "... (10000018 bytes)");
    std::filesystem::remove(path);
}

TEST(Log, ChannelsKeepTheirInformationLinesAndEveryWarning) {
    Engine::LogCapture capture;
    Engine::Log::SetChannels({"script", "shell"});
    Engine::Log::Info("script", "Run action [init]");
    Engine::Log::Info("audio", "Playing Sounds/click");
    Engine::Log::Warning("resources", "Refused resource path");
    Engine::Log::Info("shell", "Loaded Prefab/Level/Level_1");
    Engine::Log::SetChannels({});
    Engine::Log::Info("audio", "Playing Sounds/door");
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"Run action [init]", "Refused resource path",
                                        "Loaded Prefab/Level/Level_1", "Playing Sounds/door"}));
}

// Code that captures lines for a moment (the sprite prefetch reading templates) may run
// while a test captures too: the outer capture gets its sink back and stderr stays quiet.
TEST(Log, ACaptureInsideAnotherGivesTheOuterOneBackWhole) {
    Engine::LogCapture outer;
    { Engine::LogCapture inner; }
    testing::internal::CaptureStderr();
    Engine::Log::Info("script", "after");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(outer.Contains("after"));
}

TEST(Log, EchoCutsLongTextAtACharacterBoundary) {
    const struct {
        std::string text, echo;
    } cases[] = {
        {"Door", "Door"},
        {"tab\there", "tab\\there"},
        // NOLINTNEXTLINE(bugprone-string-constructor): far over the limit
        {std::string(10'000'000, 'x'), std::string(120, 'x') + "... (10000000 bytes)"},
        // "é" is two bytes and would be cut in half at 120.
        {std::string(119, 'x') + "\xC3\xA9" + std::string(50, 'y'),
         std::string(119, 'x') + "... (171 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::Echo(c.text), c.echo);
}

}  // namespace
