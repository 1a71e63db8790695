// A content folder holding sources, not the build's compiled files (an author's own folder,
// or the source tree): the game compiles a level script or text table whose .ord is missing
// or older, plays what the author wrote, and says which it did.
#include "support/game_run.h"

namespace {

using namespace GameRun;

// Runs the real game headless on a copy of the content and judges it by its exit status and log.
// The process id in the folder name keeps test processes running side by side apart.
class ContentSources : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("puzzlebox_sources_" + std::to_string(::getpid()));
        // A run that was cut short may have left a folder of the same name, and its log or content
        // would spoil the checks.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every run in a test shares the same data folder and the same log path.
    Result Play(const fs::path& content, const std::string& replay) {
        return RunGame({"--headless", "--content", content.string(), "--data-dir",
                        (dir / "data").string(), "--log", (dir / "log.txt").string(), "--level",
                        "Level_1", "--replay", replay});
    }
    fs::path dir;
};

// The copy comes from the source tree, where scripts and tables have no .ord beside them, so both
// a script and a table must be reported as compiled.
TEST_F(ContentSources, ScriptsAndTablesWithoutOrdFilesAreCompiledAtStart) {
    const fs::path sources = dir / "content";
    fs::copy(fs::path(PUZZLEBOX_SOURCE_DIR) / "content", sources, fs::copy_options::recursive);
    const Result run = Play(sources, (sources / "Replays" / "Level_1.replay").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_NE(log.find("[content] Compiled Scripts/Level_1.script.json (no .ord)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[content] Compiled Loca/Loca.csv (no .ord)"), std::string::npos) << log;
    EXPECT_NE(log.find("Run action [door]"), std::string::npos) << "the script ran";
}

// Starts from the built content, which has the .ord files, and puts the script's source beside
// them. The first run has a newer script that compiles, the second a newer one that does not.
TEST_F(ContentSources, AnEditedScriptWinsOverItsOlderOrdAndABrokenOneKeepsTheOrd) {
    const fs::path content = dir / "content";
    fs::copy(Content, content, fs::copy_options::recursive);
    const fs::path script = content / "Scripts" / "Level_1.script.json";
    // The author's edit: a start that logs a variable nothing else sets.
    fs::copy(fs::path(PUZZLEBOX_SOURCE_DIR) / "content" / "Scripts" / "Level_1.script.json",
             script);
    std::string text = ReadText(script);
    const std::string init = "{\"name\": \"init\", \"execs\": [";
    // Must stop the test here: replace throws when given the npos of a failed search.
    ASSERT_NE(text.find(init), std::string::npos);
    // Puts one more executor at the front of the "init" group, ahead of those it had; the trailing
    // comma joins it to them. One command refers to the key "edited", which gives the log line
    // looked for below, and the other carries a misspelt name.
    text.replace(text.find(init), init.size(),
                 init +
                     "{\"cmds\": [{\"name\": \"UploadGlobal\", \"args\": [\"g\", \"edited\"]},\n" +
                     "{\"name\": \"PlaySond\", \"args\": [\"click\"]}]},");
    std::ofstream(script, std::ios::trunc) << text;
    // The .ord was itself copied a moment ago, so the two times could be equal or too close to
    // tell apart. Five seconds make the script plainly newer.
    fs::last_write_time(
        script, fs::last_write_time(content / "Scripts" / "Level_1.ord") + std::chrono::seconds(5));
    std::ofstream(dir / "short.replay") << "wait 0.2\n";
    Result run = Play(content, (dir / "short.replay").string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string log = ReadText(dir / "log.txt");
    EXPECT_NE(log.find("[content] Compiled Scripts/Level_1.script.json (its .ord is older)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Key[edited] not found."), std::string::npos) << "the edit ran\n" << log;
    // The author's typo is named with its place and the name meant, as the build's lint does.
    EXPECT_NE(log.find("Scripts/Level_1.script.json:"), std::string::npos) << log;
    // The unknown action is reported but does not stop the compile: the edit's own log line comes
    // from this same run.
    EXPECT_NE(log.find(": exec group 0 \"init\", executor 0, command 1: unknown action "
                       "\"PlaySond\" (did you mean \"PlaySound\"?)"),
              std::string::npos)
        << log;

    // Without this, lines from the first run could satisfy or break the checks on the second.
    fs::remove(dir / "log.txt");
    std::ofstream(script, std::ios::trunc) << "{\"type\": \"scene_data\", \"execs\": [";
    fs::last_write_time(
        script, fs::last_write_time(content / "Scripts" / "Level_1.ord") + std::chrono::seconds(5));
    run = Play(content, (dir / "short.replay").string());
    ASSERT_EQ(run.status, 0) << run.output;
    log = ReadText(dir / "log.txt");
    EXPECT_NE(log.find("Scripts/Level_1.script.json:1:34: /: not valid JSON"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Scripts/Level_1.script.json does not compile; the older .ord is used."),
              std::string::npos)
        << log;
    // The first run's edit must not show up again, which also means that its compile left the .ord
    // on disk as it was.
    EXPECT_EQ(log.find("Key[edited] not found."), std::string::npos) << "the old script ran";
}

}  // namespace
