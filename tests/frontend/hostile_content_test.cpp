// Content that asks for too much, as a mistake or a download may: each case ends in one
// located message, never a crash, a hang or gigabytes (peak memory stays under 500 MB).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/game_run.h"

namespace {

using namespace GameRun;

// Runs the game on a private copy of the content that each test damages first, then reads the exit
// status, the output and the log. One test plants files and a script that go past the game's
// bounds and runs one command per case against them, also measuring memory and time. The other
// points replays and symbolic links at places outside the folders they belong to. SetUp has to
// make the copy before anything is planted, and all runs within a test share that copy and its
// data directory.
class HostileContent : public LevelRun {
protected:
    void SetUp() override {
        LevelRun::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the copy would go on with a directory that may not be there.
        if (HasFatalFailure()) return;
        content = dir / "content";
        fs::copy(Content, content, fs::copy_options::recursive);
    }
    // The game on the copy; returns the exit status, the output in output and the log.
    int Run(const std::vector<std::string>& extra, std::string& output, std::string& log,
            long* peakKb) {
        const fs::path logFile = dir / "log.txt", outFile = dir / "out.txt";
        // Runs in one test share the log's path; removing it first keeps an earlier run's messages
        // from being counted for this one.
        fs::remove(logFile);
        std::vector<std::string> args = {
            "--headless", "--content",     content.string(), "--data-dir", (dir / "data").string(),
            "--log",      logFile.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The second test passes a null peakKb, as it does not measure memory.
        const int status = FinishGame(StartGame(args, outFile), 120, peakKb);
        output = ReadText(outFile);
        log = ReadText(logFile);
        return status;
    }
    fs::path content;
};

// Repeats one shape inside a 1080 by 1920 root. The root counts as an element too, so paths =
// 99999 gives a picture of 100000 elements.
std::string Svg(int paths, const std::string& shape) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920">)";
    for (int i = 0; i < paths; ++i)
        svg += shape;
    return svg + "</svg>";
}

TEST_F(HostileContent, EveryBoundGivesOneLocatedMessage) {
    // A sprite of 1 GB (sparse: no disk), SVGs of too many elements and too much area.
    const fs::path sprites = content / "Sprites" / "Level_1";
    ASSERT_EQ(::truncate((sprites / "room.svg").c_str(), 1L << 30), 0);
    // The path fills the whole picture, so each copy adds one full cover: 200 copies cover it 200
    // times, past the bound of 64, while their 201 elements stay well under the 20000 allowed.
    // That way safe.svg meets the area bound and not the element bound.
    const std::string full = R"(<path d="M0 0H1080V1920H0Z" fill="#123456"/>)";
    std::ofstream(sprites / "painting.svg") << Svg(99999, full);  // and the root
    std::ofstream(sprites / "safe.svg") << Svg(200, full);
    // A template of a million empty children, and one with text after a NUL byte.
    {
        std::ofstream out(content / "Prefab" / "Level" / "Level_2.json");
        out << R"({"name": "Level_2", "children": [)";
        // The root object is counted with its children, which makes the 1000001 objects of the
        // expected message.
        for (int i = 0; i < 1000000; ++i)
            out << (i ? ",{}" : "{}");
        out << "]}";
    }
    {
        std::ofstream out(content / "Prefab" / "Level" / "Level_3.json", std::ios::binary);
        out << "{\"name\": \"Level_3\"}\n" << std::string(1, '\0') << "{\"more\": 1}";
    }
    // Files past their size bounds (sparse: no disk).
    ASSERT_EQ(::truncate((content / "Sounds" / "creak.wav").c_str(), 33L << 20), 0);
    // These sizes, like the sound's above, lie one MiB past their bounds: here 9 << 20 is 9437184
    // bytes against 8388608.
    ASSERT_EQ(::truncate((content / "Prefab" / "Level" / "Level_5.json").c_str(), 9L << 20), 0);
    ASSERT_EQ(::truncate((content / "Scripts" / "Level_6.ord").c_str(), 5L << 20), 0);
    ASSERT_EQ(::truncate((content / "Loca" / "Loca.ord").c_str(), 17L << 20), 0);
    // A script that multiplies its own work every way it can.
    const fs::path source = content / "Scripts" / "Level_4.script.json";
    fs::copy_file(fs::path(PUZZLEBOX_SOURCE_DIR) / "content" / "Scripts" / "Level_4.script.json",
                  source, fs::copy_options::overwrite_existing);
    nlohmann::json script = nlohmann::json::parse(ReadText(source));
    for (auto& group : script["execs"]) {
        if (group["name"] != "init") continue;
        // The new executor goes to the front of the group init, which the level runs at its start,
        // so the four groups added below are set going without any tap.
        group["execs"].insert(group["execs"].begin(),
                              nlohmann::json::parse(R"({"cmds": [{"name": "RunAction",
                                  "args": ["grow"]}, {"name": "RunAction", "args": ["double"]},
                                  {"name": "RunAction", "args": ["huge"], "delay": 0.001,
                                   "range": 5}, {"name": "RunAction", "args": ["huger"]}]})"));
    }
    // Each run of grow schedules two more, so the number waiting doubles: 1, 2, 4, and 1024 after
    // ten rounds.
    script["execs"].push_back(nlohmann::json::parse(R"({"name": "grow", "execs": [{"cmds": [
        {"name": "RunAction", "args": ["grow"], "delay": 0.001},
        {"name": "RunAction", "args": ["grow"], "delay": 0.001}]}]})"));
    // A value of n bytes becomes 2n + 1. From 1 byte it goes 3, 7, 15 and reaches 65535 after
    // fifteen runs; the sixteenth would fill 131071 bytes and is cut.
    script["execs"].push_back(nlohmann::json::parse(R"({"name": "double", "execs": [{"cmds": [
        {"name": "SetData", "args": ["v", "{{v}}{{v}}x"]},
        {"name": "RunAction", "args": ["double"], "delay": 0.001}]}]})"));
    // The range of 60000 stays under the 65536 commands that may run at once, but init starts this
    // group five times, and 300000 commands are more than the 262144 of one frame. The group huger
    // below takes the other bound, with a range far past 65536 in a single run.
    script["execs"].push_back(nlohmann::json::parse(R"({"name": "huge", "execs": [{"cmds": [
        {"name": "SetData", "args": ["y", "{{i}}"], "range": 60000}]}]})"));
    script["execs"].push_back(nlohmann::json::parse(R"({"name": "huger", "execs": [{"cmds": [
        {"name": "SetData", "args": ["w", "{{i}}"], "range": 2147483647}]}]})"));
    std::ofstream(source, std::ios::trunc) << script.dump(1);
    // Dates the edited source five seconds after its compiled .ord, so that by their times the
    // source is the newer one, whatever times the copying left on the two files.
    fs::last_write_time(
        source, fs::last_write_time(content / "Scripts" / "Level_4.ord") + std::chrono::seconds(5));
    std::ofstream(dir / "wait.replay") << "wait 1\n";

    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;  // each in the output or the log, once
    };
    const std::string replay = (dir / "wait.replay").string();
    const std::string shot = (dir / "shot.png").string();
    // Status 0 goes with damage the game can play on without, such as a sprite, a sound, a data
    // asset or a runaway script. Status 2 goes with a level template that cannot be loaded, since
    // then there is no level to run.
    const Case cases[] = {
        {{"--level", "Level_1", "--seconds", "0.5", "--screenshot", shot},
         0,
         {"1073741824 bytes, more than the 16777216 a sprite file may hold",
          "100000 elements, more than the 20000 a picture may hold",
          "its shapes cover the picture 200 times over, more than the 64 a picture may draw"}},
        {{"--level", "Level_1", "--replay",
          (fs::path(PUZZLEBOX_SOURCE_DIR) / "content" / "Replays" / "Level_1.replay").string()},
         0,
         {"Cannot load sound Sounds/creak (" + (content / "Sounds" / "creak.wav").string() +
              "): 34603008 bytes, more than the 33554432 a sound file may hold",
          "Data asset \"Loca/Loca\" is 17825792 bytes, more than the 16777216 a data asset may "
          "hold; not loaded."}},
        {{"--level", "Level_5"},
         2,
         {"puzzlebox: cannot load level Level_5: Prefab/Level/Level_5.json: 9437184 bytes, more "
          "than the 8388608 a template may hold"}},
        {{"--level", "Level_6", "--seconds", "0.1"},
         0,
         {"Data asset \"Scripts/Level_6\" is 5242880 bytes, more than the 4194304 a level script "
          "may hold; not loaded."}},
        {{"--level", "Level_2"},
         2,
         {"puzzlebox: cannot load level Level_2: Prefab/Level/Level_2.json: 1000001 objects, "
          "more than the 100000 a template may hold"}},
        {{"--level", "Level_3"},
         2,
         {"puzzlebox: cannot load level Level_3: Prefab/Level/Level_3.json:2:1: /: not valid "
          "JSON (a NUL byte, which JSON text never holds)"}},
        {{"--level", "Level_4", "--replay", replay},
         0,
         {"group \"huge\", executor 0, command 0: SetData: more than 262144 commands in one "
          "frame; the rest runs in the next frames, in order.",
          "group \"huger\", executor 0, command 0: more than 65536 commands run at once (a "
          "range too large, or groups running each other); the run stops here.",
          "group \"double\", executor 0, command 0: SetData: an argument filled to more than 65535 "
          "bytes; it is cut there.",
          "delayed commands are waiting (a group that schedules itself?)"}},
    };
    for (const Case& c : cases) {
        // The second argument is the level's name in each case, so a case needs at least two
        // arguments.
        SCOPED_TRACE(c.args[1]);
        std::string output, log;
        long peakKb = 0;
        const auto start = std::chrono::steady_clock::now();
        const int status = Run(c.args, output, log, &peakKb);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(status, c.status) << output;
        for (const std::string& line : c.lines) {
            // The log goes to stderr too: once in each at most.
            auto times = [&](const std::string& text) {
                std::size_t count = 0;
                for (std::size_t at = text.find(line); at != std::string::npos;
                     at = text.find(line, at + 1))
                    ++count;
                return count;
            };
            // Taking the larger count accepts a message found in only one of the two texts. A sum
            // would give 2 for a message that is printed once and logged once. Missing from both
            // gives 0, and repeated in either gives 2 or more, and both fail.
            const std::size_t count = std::max(times(output), times(log));
            EXPECT_EQ(count, 1u) << line << "\n" << output << log.substr(0, 4000);
        }
        // The peak is in kilobytes, so the limit of 500 MB is 512000.
        EXPECT_LT(peakKb, 500 * 1024) << "peak memory";
        EXPECT_LT(seconds, 60);
    }
}

TEST_F(HostileContent, ReplaysAndLinksCannotReachOutside) {
    std::string output, log;
    // The device never reaches an end, so the read has to stop at the bound itself; no file size
    // could be checked beforehand.
    EXPECT_EQ(Run({"--replay", "/dev/zero"}, output, log, nullptr), 2);
    EXPECT_EQ(output,
              "puzzlebox: cannot read replay /dev/zero: more than the 4194304 bytes a "
              "replay may hold\n");
    EXPECT_EQ(Run({"--replay", dir.string()}, output, log, nullptr), 2);
    EXPECT_EQ(output, "puzzlebox: cannot read replay " + dir.string() + ": it is a directory\n");

    // A replay's screenshot through a link, and a link as a folder on the way.
    const fs::path work = dir / "work", outside = dir / "outside";
    fs::create_directories(work);
    fs::create_directories(outside);
    std::ofstream(outside / "kept.png") << "kept";
    fs::create_symlink(outside / "kept.png", work / "link.png");
    fs::create_symlink(outside, work / "folder");
    for (const std::string name : {"link.png", "folder/new.png"}) {
        std::ofstream(dir / "shot.replay") << "wait 0.1\nscreenshot " << name << "\n";
        // The screenshot names are relative, so the game has to start in work, where the links
        // are. With false as the last argument the command is run as given, which is why it names
        // the binary and the offscreen drivers itself.
        const Result run = RunGame(
            {"sh", "-c",
             "cd " + Quote(work.string()) + " && exec env " +
                 "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Quote(Binary.string()) +
                 " --headless --content " + Quote(content.string()) + " --level Level_1 --replay " +
                 Quote((dir / "shot.replay").string())},
            false);
        EXPECT_EQ(run.status, 2) << run.output;
        // The message names the part of the path that is the link: for folder/new.png that is
        // folder, not the file.
        const std::string link = name == "link.png" ? "link.png" : "folder";
        EXPECT_TRUE(Has(run.output, ":2: screenshot " + name + ": " + link +
                                        " is a symbolic link, which a replay does not write "
                                        "through"))
            << run.output;
    }
    // The exit status alone would not show that nothing was written before the refusal, so the
    // link's target and the folder behind the other link are looked at too.
    EXPECT_EQ(ReadText(outside / "kept.png"), "kept");
    EXPECT_FALSE(fs::exists(outside / "new.png"));

    // Sources linked in from outside the content folder are not compiled, nor read.
    std::ofstream(outside / "secret.script.json") << "Zsecret";
    std::ofstream(outside / "secret.csv") << "Zsecret";
    // Without the .ord only the source is left for this level's script. The source must go as
    // well, because create_symlink fails on a name that exists.
    fs::remove(content / "Scripts" / "Level_5.ord");
    fs::remove(content / "Scripts" / "Level_5.script.json");
    fs::create_symlink(outside / "secret.script.json", content / "Scripts" / "Level_5.script.json");
    fs::create_symlink(outside / "secret.csv", content / "Loca" / "Extra.csv");
    // The run opens Level_1, yet a link among Level_5's sources must be reported, so the check is
    // not limited to the level being played.
    EXPECT_EQ(Run({"--level", "Level_1", "--seconds", "0.1"}, output, log, nullptr), 0) << output;
    EXPECT_TRUE(Has(log,
                    "Scripts/Level_5.script.json: a link leading out of the content "
                    "folder; not read"))
        << log;
    EXPECT_TRUE(Has(log, "Loca/Extra.csv: a link leading out of the content folder; not read"))
        << log;
    // Both planted files begin with Z, which cannot start JSON text. A parser's complaint might
    // quote the whole word or just that character, so either one in the log would show that a file
    // had been read.
    EXPECT_FALSE(Has(log, "Zsecret")) << log;
    EXPECT_FALSE(Has(log, "'Z'")) << log;
}

}  // namespace
