// The settings panel of the bundled shell played headless: each of the ten languages chosen
// in turn and kept over a restart, the reset that asks first and keeps the settings, and the
// sound switch that silences the game and stays off.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "records/player_data.h"
#include "support/game_run.h"

namespace {

using namespace GameRun;

// Pixels that differ in the settings window, sampled every 4 px.
int Differing(const Picture& a, const Picture& b) {
    int n = 0;
    for (int y = 300; y < 1620; y += 4) {
        for (int x = 120; x < 960; x += 4) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
        }
    }
    return n;
}

class SettingsRun : public LevelRun {
protected:
    int Setting(const std::string& key) {
        for (const auto& s :
             Record<Puzzle::Data::Settings>(ReadText(dir / "data" / "setting.bin")).data)
            if (s.key == key) return s.value;
        return -1;
    }
    Result Replay(const std::string& lines, std::vector<std::string> extra = {}) {
        const fs::path file = dir / "run.replay";
        std::ofstream(file) << lines;
        extra.insert(extra.begin(), {"--replay", file.string()});
        return Play(extra);
    }
};

TEST_F(SettingsRun, EachLanguageChosenInTurnIsSavedShownAndKeptOverARestart) {
    const std::pair<const char*, int> languages[] = {{"de", 15}, {"fr", 14}, {"pt", 28}, {"es", 34},
                                                     {"it", 21}, {"ko", 23}, {"ja", 22}, {"ru", 30},
                                                     {"zh", 6},  {"en", 10}};
    std::vector<fs::path> shots;
    for (const auto& [code, number] : languages) {
        SCOPED_TRACE(code);
        const std::string name = code;
        // A new start each time: the panel opens in the language chosen the time before.
        const Result run = Replay("wait 0.2\ntap @Settings\nwait 0.5\nscreenshot " + name +
                                  "_before.png\ntap @Language\nwait 0.5\ntap @Toggle_" + name +
                                  "\ntap @LanguageOk\nwait 0.5\nscreenshot " + name + ".png\n");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Setting("language"), number);
        Picture before(name + "_before.png"), after(name + ".png");
        ASSERT_TRUE(before.Loaded() && after.Loaded());
        if (!shots.empty()) {
            Picture last(shots.back());
            EXPECT_LT(Differing(before, last), 50) << "the last choice after a restart";
        }
        for (const fs::path& other : shots) {
            EXPECT_GT(Differing(after, Picture(other)), 200) << "the texts differ from " << other;
        }
        shots.push_back(name + ".png");
    }
    for (const fs::path& shot : shots) {
        fs::remove(shot);
        fs::remove(shot.stem().string() + "_before.png");
    }
}

TEST_F(SettingsRun, ResetAsksFirstThenClearsProgressAndKeepsTheSettings) {
    // Progress and settings: Level_1 solved with the key used up, an unlocked hint, sound
    // off, German.
    Result run =
        Play({"--level", "Level_1", "--replay", (Content / "Replays" / "Level_1.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    run = Replay(
        "wait 0.2\ntap @Settings\nwait 0.5\ntap @Sound\ntap @Language\nwait 0.5\n"
        "tap @Toggle_de\ntap @LanguageOk\nwait 0.5\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string settings = ReadText(dir / "data" / "setting.bin");
    const std::vector<std::string> solved = Completed(dir / "data" / "save.bin");
    ASSERT_NE(std::find(solved.begin(), solved.end(), "Level_1"), solved.end());

    // Asking is not doing: cancelled, nothing changes.
    run = Replay(
        "wait 0.2\ntap @Settings\nwait 0.5\ntap @Reset\nwait 0.5\ntap @ResetCancel\n"
        "wait 0.5\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Completed(dir / "data" / "save.bin"), solved);

    // Confirmed: progress gone, back at the menu with the panel closed, settings as they were.
    run = Replay(
        "wait 0.2\ntap @Settings\nwait 0.5\ntap @Reset\nwait 0.5\ntap @ResetConfirm\n"
        "wait 1\ntap @Levels\nwait 1\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto save = SaveOf(ReadText(dir / "data" / "save.bin"));
    EXPECT_TRUE(save.puzzles.empty());
    EXPECT_TRUE(save.items.empty());
    EXPECT_EQ(ReadText(dir / "data" / "setting.bin"), settings);
    // The list opens with level 1 only: level 2's button is shown locked, 3 not at all.
    run = Replay("wait 0.2\ntap @Levels\nwait 1\ntap @LevelButton_3\n");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("no active object named 'LevelButton_3'"), std::string::npos)
        << run.output;
}

TEST_F(SettingsRun, TheSoundSwitchSilencesEverythingAndStaysOffAfterARestart) {
    const std::string level = ReadText(Content / "Replays" / "Level_1.replay");
    // Sound off from the menu, then the whole first level: the switch's own click is the
    // last sound.
    Result run = Replay(
        "wait 0.2\ntap @Settings\nwait 0.5\ntap @Sound\ntap @Close\nwait 0.5\n"
        "tap @Continue\nwait 1.5\n" +
        level);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Setting("sound"), 0);
    std::vector<std::string> played;
    bool won = false;
    for (const std::string& line : Lines(ReadText(dir / "log.txt"))) {
        if (line.starts_with("[audio] Playing")) played.push_back(line);
        won = won || line.find("Run action [door]") != std::string::npos;
    }
    EXPECT_TRUE(won);
    EXPECT_EQ(played, (std::vector<std::string>{"[audio] Playing Music/Menu (loop)",
                                                "[audio] Playing Sounds/click"}))
        << "the menu's loop and the tap on Settings, then nothing";

    fs::remove(dir / "log.txt");
    fs::remove(dir / "data" / "save.bin");
    run =
        Play({"--level", "Level_1", "--replay", (Content / "Replays" / "Level_1.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadText(dir / "log.txt").find("[audio] Playing"), std::string::npos);
}

}  // namespace

namespace {

using namespace GameRun;

// On a notched phone's screen the letterbox around the canvas already clears the notch: the
// bars stay where they are on a plain screen, off the room (they were pulled 105 px over it).
TEST_F(LevelRun, OnANotchedPhonesScreenTheBarsStayOffTheRoom) {
    auto shoot = [&](const std::string& size) {
        fs::path shot = dir / (size + ".png");
        const Result run = Play({"--level", "Level_1", "--size", size, "--seconds", "0.5",
                                 "--screenshot", shot.string()});
        EXPECT_EQ(run.status, 0) << run.output;
        return shot;
    };
    const Picture plain(shoot("1080x1920")), notched(shoot("1125x2436"));
    ASSERT_TRUE(plain.Loaded() && notched.Loaded());
    for (const int y : {50, 155, 250, 1750, 1880}) {
        SCOPED_TRACE(y);
        ExpectNear(notched.At(540, y), plain.At(540, y), "as on a plain screen");
    }
}

}  // namespace

namespace {

// Back closes the open sub-panel and leaves the settings panel open; the settings panel,
// closed by Back or by a reset, opens next time on itself, not on a stale sub-panel.
TEST_F(SettingsRun, BackClosesTheSubPanelFirstAndClosingSettingsClosesThemAll) {
    struct Case {
        const char* name;
        const char* lines;
        const char* missing;  // an object that must not be shown at the end; "" none
    };
    const Case cases[] = {
        {"credits, Back: settings stay", "tap @Team\nwait 0.5\nback\nwait 0.5\ntap @Sound\n", ""},
        {"language, Back: settings stay, no choice applied",
         "tap @Language\nwait 0.5\ntap @Toggle_ja\nback\nwait 0.5\ntap @Team\nwait 0.5\n", ""},
        {"reset question, Back twice, reopened",
         "tap @Reset\nwait 0.5\nback\nwait 0.5\nback\nwait 0.8\ntap @Settings\nwait 0.5\n"
         "tap @ResetConfirm\n",
         "ResetConfirm"},
        {"language after a reset, reopened",
         "tap @Reset\nwait 0.5\ntap @ResetConfirm\nwait 1\ntap @Settings\nwait 0.5\n"
         "tap @LanguageOk\n",
         "LanguageOk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "data");
        const Result run = Replay(std::string("wait 0.2\ntap @Settings\nwait 0.5\n") + c.lines);
        if (*c.missing) {
            EXPECT_EQ(run.status, 2) << run.output;
            EXPECT_TRUE(Has(run.output, std::string("no active object named '") + c.missing))
                << run.output;
        } else {
            EXPECT_EQ(run.status, 0) << run.output;
        }
    }
    // The language list closed by Back applied nothing.
    EXPECT_NE(Setting("language"), 22);
}

}  // namespace

namespace {

// The transition overlay lets taps through as soon as it starts to fade (0.7 s after Back,
// the level list shown under it since 0.6 s); it used to hold them until it was gone, 1.15 s.
TEST_F(SettingsRun, TapsReachTheLevelListAsSoonAsTheOverlayFades) {
    for (const char* wait : {"0.65", "0.72"}) {
        SCOPED_TRACE(wait);
        fs::remove_all(dir / "data");
        fs::remove(dir / "log.txt");
        const Result run = Replay(
            std::string("wait 0.5\ntap @Back\nwait ") + wait + "\ntap @LevelButton_1\nwait 1\n",
            {"--level", "Level_1"});
        ASSERT_EQ(run.status, 0) << run.output;
        int loaded = 0;
        for (const std::string& line : Lines(ReadText(dir / "log.txt")))
            loaded += line.find("Loaded Prefab/Level/Level_1") != std::string::npos;
        EXPECT_EQ(loaded, std::string(wait) == "0.65" ? 1 : 2) << "opaque, then see-through";
    }
}

}  // namespace

namespace {

// The music switch: a missing "music" setting plays the loops (the menu's, then the room's);
// switched off it is saved and kept over a restart, and the sound effects still play.
TEST_F(SettingsRun, TheMusicSwitchStopsTheLoopsAndStaysOffAfterARestart) {
    auto loops = [&] {
        std::vector<std::string> out;
        for (const std::string& line : Lines(ReadText(dir / "log.txt")))
            if (line.starts_with("[audio] Playing Music/")) out.push_back(line);
        return out;
    };
    Result run = Replay("wait 0.2\ntap @Continue\nwait 1.5\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(loops(), (std::vector<std::string>{"[audio] Playing Music/Menu (loop)",
                                                 "[audio] Playing Music/Level_1 (loop)"}));

    fs::remove(dir / "log.txt");
    run = Replay("wait 0.2\ntap @Settings\nwait 0.5\ntap @Music\ntap @Close\nwait 0.5\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Setting("music"), 0);
    EXPECT_EQ(Setting("sound"), 1) << "sound stays on";

    fs::remove(dir / "log.txt");
    run =
        Play({"--level", "Level_1", "--replay", (Content / "Replays" / "Level_1.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(loops().empty());
    EXPECT_TRUE(Has(ReadText(dir / "log.txt"), "[audio] Playing Sounds/")) << "effects still play";
}

}  // namespace

namespace {

// Music off and colour marks on are saved in setting.bin and kept over a restart; the marks
// (off by default) then show on the coloured things, here a white circle on Level 4's red
// door button.
TEST_F(SettingsRun, MusicAndColourMarksSurviveARestart) {
    constexpr int kRedButtonX = 763, kRedButtonY = 563;  // canvas pixels, y down
    auto redButton = [&](const std::string& shot) {
        const Result run =
            Play({"--level", "Level_4", "--seconds", "0.5", "--screenshot", (dir / shot).string()});
        EXPECT_EQ(run.status, 0) << run.output;
        Picture picture(dir / shot);
        EXPECT_TRUE(picture.Loaded());
        return picture.Loaded() ? picture.At(kRedButtonX, kRedButtonY) : Rgb{0, 0, 0};
    };
    const Rgb plain = redButton("plain.png");
    EXPECT_EQ(Setting("colourmarks"), -1) << "off by default, nothing written";
    EXPECT_LT(plain.g, 150) << "the red button without a mark";

    Result run = Replay(
        "wait 0.2\ntap @Settings\nwait 0.5\ntap @Music\ntap @ColourMarks\ntap @Close\n"
        "wait 0.5\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Setting("music"), 0);
    EXPECT_EQ(Setting("colourmarks"), 1);

    // A new start: the level shows the marks and plays no loop.
    fs::remove(dir / "log.txt");
    const Rgb marked = redButton("marked.png");
    EXPECT_FALSE(Has(ReadText(dir / "log.txt"), "Playing Music/"));
    EXPECT_EQ(Setting("music"), 0);
    EXPECT_EQ(Setting("colourmarks"), 1);
    EXPECT_GT(marked.r, 200);
    EXPECT_GT(marked.g, 200) << "the white circle of red";
    EXPECT_GT(marked.b, 200);
}

}  // namespace
