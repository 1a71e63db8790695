// Hints: the panel's states with and without the video gate, the per-level unlock, the
// reward that arrives late, a service that cannot or was never set up, and the desktop
// stand-in's modes.
#include <filesystem>

#include "engine/headless.h"
#include "game/register_types.h"
#include "platform/ad.h"
#include "platform/desktop_ads.h"
#include "player/player.h"
#include "support/shell_fixture.h"

namespace ShellTest {
namespace {

// An SDK that shows a video whenever asked and answers only when the test says so.
class FakeSdk : public Platform::AdSdk {
public:
    // Keeps the id so that a test can tell whether the service was set up at all: it stays empty
    // until Init is called.
    void Init(const std::string& appId) override { initWith = appId; }
    void Preload() override { Post(&Callbacks::preloadSuccess, ""); }
    bool CouldShow(const std::string&) override {
        // Counts refused queries as well as granted ones, so a count of zero proves that the game
        // never reached the SDK.
        ++asked;
        return available;
    }
    void Show(const std::string& placement) override { shown.push_back(placement); }

    std::string initWith;
    // Affects only the answer of CouldShow. Show records a placement without looking at it, so an
    // unwanted Show call would still be seen in the list.
    bool available = true;
    int asked = 0;
    std::vector<std::string> shown;
};

// Builds the shell's JSON by editing text. The bare HelpPanel object gets a picture, a video
// button, a decoration and a notice, and the fields that point at them are added beside
// "container". Both search strings must occur in ShellJson(): a failed find gives npos, and
// replace or insert then throws std::out_of_range.
std::string HintShell(bool showAd) {
    std::string json = ShellJson();
    const std::string panel = R"({"name": "HelpPanel", "children": [
      {"name": "Picture", "components": [{"type": "Engine.Image"}]},
      {"name": "ShowAd"}, {"name": "Locked"}, {"name": "NoAd"}]})";
    // 21 is the length of {"name": "HelpPanel"}, so exactly that object is replaced and the text
    // around it stays valid.
    json.replace(json.find(R"({"name": "HelpPanel"})"), 21, panel);
    const std::string fields =
        R"("helpContent": "HelpPanel/Picture", "helpShowBtn": "HelpPanel/ShowAd",
     "helpAnimation": "HelpPanel/Locked", "helpNoAd": "HelpPanel/NoAd", "showAd": )" +
        std::string(showAd ? "true" : "false") + ", ";
    // The inserted text ends in a comma, which lets "container" follow as the next member of the
    // same object.
    json.insert(json.find(R"("container")"), fields);
    return json;
}

class Hints : public ShellLevel {
protected:
    void SetUp() override {
        ShellLevel::SetUp();
        Platform::Ad::SetSdk(&sdk);
    }
    void TearDown() override {
        // The fake is a member of the fixture and dies with it, so the pointer is withdrawn before
        // that happens.
        Platform::Ad::SetSdk(nullptr);
        ShellLevel::TearDown();
    }
    // One second outlasts the switch: in the bulb test below the old level's glow is still on 0.3
    // s after SwitchScene and gone at 0.8 s. This second also counts towards the new level's
    // minute.
    void Enter(int level) {
        ui->SwitchScene("Level_" + std::to_string(level));
        driver.Advance(1);
    }
    // Picture, video button, decoration, notice.
    std::vector<bool> Panel() {
        return {Active("HelpPanel/Picture"), Active("HelpPanel/ShowAd"), Active("HelpPanel/Locked"),
                Active("HelpPanel/NoAd")};
    }
    FakeSdk sdk;
};

const std::vector<bool> kShown = {true, false, false, false};
// A locked hint shows the video button and the decoration together, with the picture hidden.
const std::vector<bool> kLocked = {false, true, true, false};
const std::vector<bool> kNoVideo = {false, false, false, true};

// The unlock is recorded as a completed puzzle named "Ad_" plus the level number. With the gate
// off the picture shows without any record; with it on, "Ad_7" opens level 7 but leaves level 8
// locked.
TEST_F(Hints, TheGateDependsOnShowAdAndTheLevelsOwnKey) {
    struct Case {
        bool showAd;
        const char* recorded;
        int level;
        std::vector<bool> panel;
    };
    const Case cases[] = {
        {false, "", 7, kShown},
        {true, "", 7, kLocked},
        {true, "Ad_7", 7, kShown},
        {true, "Ad_7", 8, kLocked},
    };
    AddLevel(7);
    AddLevel(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.showAd) + " " + c.recorded + " in " +
                     std::to_string(c.level));
        // The player's progress is shared between the cases, so it is cleared before each one and
        // then given only that row's key. An empty string records nothing.
        Puzzle::Player::Reset();
        if (*c.recorded) Puzzle::Player::CompletePuzzle(c.recorded);
        // Each case needs a shell built from its own JSON, so the one left by the previous pass is
        // destroyed and a frame is run before the next Boot.
        if (shell) shell->Destroy();
        driver.StepFrames(1);
        Boot(HintShell(c.showAd));
        Enter(c.level);
        ui->UIEvent("Help", "");
        EXPECT_EQ(Panel(), c.panel);
    }
}

TEST_F(Hints, AGrantedRewardUnlocksTheLevelThatAskedAndSavesAtOnce) {
    AddLevel(7);
    Boot(HintShell(true));
    EXPECT_EQ(sdk.initWith, Platform::Ad::APP_ID);
    // FakeSdk::Preload only posts its answer, so a frame has to run before the log line can be
    // there.
    driver.StepFrames(1);
    EXPECT_TRUE(log.Contains("Ad preload success."));
    Enter(7);
    ui->UIEvent("Help", "");
    ui->UIEvent("ShowAd", "");
    EXPECT_EQ(sdk.shown, std::vector<std::string>{std::string(Platform::Ad::SCENE_ID)});
    EXPECT_EQ(Panel(), kLocked) << "a video that plays is not a failure";

    // Posted callbacks wait for the frame.
    sdk.Post(&Platform::AdSdk::Callbacks::complete, "");
    // Finishing and closing the video are delivered without a reward, and the level has to stay
    // locked after both.
    sdk.Post(&Platform::AdSdk::Callbacks::close, "");
    driver.StepFrames(1);
    EXPECT_FALSE(Puzzle::Player::PuzzleCompleted("Ad_7")) << "only the reward unlocks";
    sdk.Post(&Platform::AdSdk::Callbacks::rewardSuccess, "");
    EXPECT_EQ(Panel(), kLocked);
    driver.StepFrames(1);
    // The open panel changes on the frame that delivers the reward, with no second Help event.
    EXPECT_EQ(Panel(), kShown);
    // No step between the reward and this restart asks for a save, so the key can be read back
    // only if it was written when the reward came.
    Restart();
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("Ad_7"));
}

// The level to unlock is fixed when the video is asked for, not when the reward arrives. Level 7
// asks, the player goes to level 3, and the reward still records "Ad_7".
TEST_F(Hints, ALateRewardUnlocksOnlyTheLevelThatAsked) {
    AddLevel(7);
    Boot(HintShell(true));
    Enter(7);
    ui->UIEvent("Help", "");
    ui->UIEvent("ShowAd", "");
    sdk.available = false;
    // This refused request must not cancel the one already waiting, or the reward below would
    // unlock nothing.
    ui->UIEvent("ShowAd", "");  // a second tap while it plays finds none
    Enter(3);                   // the player moved on before the reward came
    ui->UIEvent("Help", "");
    sdk.Post(&Platform::AdSdk::Callbacks::rewardSuccess, "");
    driver.StepFrames(1);
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("Ad_7"));
    EXPECT_FALSE(Puzzle::Player::PuzzleCompleted("Ad_3"));
    EXPECT_EQ(Panel(), kLocked) << "level 3's hint stays locked";

    // A reward nobody asked for (a second one) unlocks nothing.
    sdk.Post(&Platform::AdSdk::Callbacks::rewardSuccess, "");
    driver.StepFrames(1);
    // Comparing the whole list also rules out a second "Ad_7" entry, which the two PuzzleCompleted
    // checks above would not notice.
    EXPECT_EQ(Puzzle::Player::Progress().puzzles, std::vector<std::string>{"Ad_7"});
}

// The notice is reached by two paths: a refusal from CouldShow shows it within the same event and
// never calls Show, while a refused reward shows it on the frame that delivers the callback.
TEST_F(Hints, NoVideoOrARefusedRewardShowsTheNotice) {
    Boot(HintShell(true));
    Enter(3);
    ui->UIEvent("Help", "");
    sdk.available = false;
    ui->UIEvent("ShowAd", "");
    EXPECT_EQ(Panel(), kNoVideo) << "at once";
    EXPECT_TRUE(sdk.shown.empty());

    sdk.available = true;
    ui->UIEvent("Help", "");
    EXPECT_EQ(Panel(), kLocked) << "opening again asks anew";
    ui->UIEvent("ShowAd", "");
    sdk.Post(&Platform::AdSdk::Callbacks::rewardFailed, "");
    driver.StepFrames(1);
    EXPECT_EQ(Panel(), kNoVideo);
    EXPECT_FALSE(Puzzle::Player::PuzzleCompleted("Ad_3"));
}

TEST_F(Hints, WithoutTheGateTheServiceIsNeverSetUpNorAsked) {
    Boot(HintShell(false));
    Enter(3);
    ui->UIEvent("Help", "");
    // The event is sent directly, although with the gate off the panel has no video button to tap.
    // It must end in the notice without a call to the SDK.
    ui->UIEvent("ShowAd", "");
    EXPECT_TRUE(sdk.initWith.empty());
    EXPECT_EQ(sdk.asked, 0) << "an SDK not initialised is not called";
    EXPECT_EQ(Panel(), kNoVideo);
    sdk.Post(&Platform::AdSdk::Callbacks::rewardSuccess, "");
    driver.StepFrames(1);
    EXPECT_FALSE(Puzzle::Player::PuzzleCompleted("Ad_3")) << "no callback was registered";
}

TEST_F(Hints, AMissingPictureOrPanelPartIsSkippedQuietly) {
    // No Help/Pic/L_3 in this world, and a panel with nothing in it.
    std::string json = ShellJson();
    // Only showAd is added here, so the shell names no picture, button, decoration or notice, and
    // HelpPanel has no children. The request and the reward must work all the same.
    json.insert(json.find(R"("container")"), R"("showAd": true, )");
    Boot(json);
    Enter(3);
    // Cleared after the level is entered, so the loop at the end looks only at lines logged by the
    // hint.
    log.Clear();
    ui->UIEvent("Help", "");
    ui->UIEvent("ShowAd", "");
    sdk.Post(&Platform::AdSdk::Callbacks::rewardSuccess, "");
    driver.StepFrames(1);
    EXPECT_TRUE(Active("HelpPanel"));
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("Ad_3"));
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Help/Pic"), std::string::npos) << line;
}

TEST_F(Hints, TheBulbGlowsAfterAMinuteUntilTheNextLevelIsLoaded) {
    Boot(HintShell(true));
    Enter(3);
    // With the second spent in Enter this makes 59 s, just short of the minute; the next 3 s bring
    // it to 62.
    driver.Advance(58);
    EXPECT_FALSE(Active("HelpEffect"));
    driver.Advance(3);
    EXPECT_TRUE(Active("HelpEffect"));
    ui->UIEvent("Help", "");
    ui->UIEvent("HideHelp", "");
    driver.StepFrames(1);
    EXPECT_TRUE(Active("HelpEffect")) << "the hint itself does not end it";
    ui->SwitchScene("Level_6");
    driver.Advance(0.3f);
    EXPECT_TRUE(Active("HelpEffect")) << "still on behind the overlay";
    driver.Advance(0.5f);
    EXPECT_FALSE(Active("HelpEffect"));
    // The count restarts when the new level is loaded, between 0.3 and 0.8 s after the switch.
    // These 59 s therefore end at most 59.5 s into the visit, and 2 s more pass the minute.
    driver.Advance(59);
    EXPECT_FALSE(Active("HelpEffect"));
    driver.Advance(2);
    EXPECT_TRUE(Active("HelpEffect")) << "each visit has its own minute";
}

TEST(DesktopAds, EachModeAnswersAfterItsFixedTime) {
    using Mode = Platform::DesktopAds::Mode;
    struct Case {
        Mode mode;
        bool couldShow;
        // Not used by the None row, which leaves the loop body before any video is shown.
        float at;                       // game time of the answer
        std::vector<std::string> said;  // callbacks, in order
    };
    const Case cases[] = {
        {Mode::None, false, 0, {"preloadFailed"}},
        {Mode::Grant, true, 5, {"showSuccess", "complete", "rewardSuccess", "close"}},
        {Mode::Refuse, true, 3, {"showSuccess", "rewardFailed", "close"}},
        {Mode::Error, true, 0.5f, {"showFailed"}},
    };
    for (const Case& c : cases) {
        Engine::LogCapture log;
        Engine::World world;
        Platform::DesktopAds ads(world, c.mode);
        std::vector<std::string> said;
        // The returned callback copies the pointer in what, because the parameter is gone once
        // note returns; the string literals behind it last for the whole program.
        auto note = [&](const char* what) {
            return [&said, what](const std::string&) { said.push_back(what); };
        };
        // The entries are matched to the members of Callbacks by position, so their order matters.
        // The two empty ones are callbacks this test does not record.
        ads.callbacks = {note("preloadSuccess"),
                         note("preloadFailed"),
                         {},
                         note("showSuccess"),
                         note("showFailed"),
                         note("complete"),
                         note("close"),
                         {},
                         note("rewardSuccess"),
                         note("rewardFailed")};
        EXPECT_FALSE(ads.CouldShow("P")) << "not before Init";
        ads.Init("app");
        ads.Preload();
        ASSERT_EQ(ads.CouldShow("P"), c.couldShow);
        if (!c.couldShow) {
            ads.Deliver();
            EXPECT_EQ(said, c.said);
            continue;
        }
        // Takes the preload answer out of the way, so that said holds only what Show leads to.
        ads.Deliver();
        said.clear();
        ads.Show("P");
        EXPECT_TRUE(said.empty()) << "nothing is called from Show";
        EXPECT_FALSE(ads.CouldShow("P")) << "one video at a time";
        float t = 0;
        const float step = 1.0f / 60;
        // Stops one tick short of the answer. For 0.5 s that is 29 ticks, about 0.483 s, and the
        // three ticks further down reach 0.533 s. The 0.01 s of slack keeps float rounding from
        // letting the deciding tick in early.
        while (t + step < c.at - 0.01f) {
            ads.Tick(step);
            t += step;
        }
        ads.Deliver();
        EXPECT_LE(said.size(), 1u) << "only the start, before " << c.at << " s";
        for (int i = 0; i < 3; ++i)
            ads.Tick(step);
        ads.Deliver();
        EXPECT_EQ(said, c.said);
        // Holds for Error too, where the video ends without a close callback.
        EXPECT_FALSE(ads.Playing());
    }
}

// In a window the player decides: the bundled video's button appears after 3 s, skips
// before the end and closes with the reward after it.
TEST(DesktopAds, ThePlayerSkipsOrWatchesTheBundledVideo) {
    Puzzle::RegisterGameTypes();
    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        Engine::LogCapture log;
        Engine::World world(std::filesystem::path(PUZZLEBOX_BINARY_DIR) / "content");
        Engine::HeadlessDriver driver(world);
        Platform::DesktopAds ads(world, Platform::DesktopAds::Mode::Player);
        std::vector<std::string> said;
        ads.callbacks.rewardSuccess = [&](const std::string&) { said.push_back("granted"); };
        ads.callbacks.rewardFailed = [&](const std::string&) { said.push_back("refused"); };
        ads.Init("app");
        ads.Show("P");
        Engine::SceneObject* video = world.Root().FindChild("AdVideo");
        ASSERT_NE(video, nullptr) << ::testing::PrintToString(log.Lines());
        auto tick = [&](float seconds) {
            for (float t = 0; t < seconds; t += Engine::HeadlessDriver::FixedStep) {
                driver.StepFrames(1);
                ads.Tick(Engine::HeadlessDriver::FixedStep);
            }
        };
        tick(2.5f);
        EXPECT_FALSE(video->FindChild("Close")->ActiveSelf()) << "no way out yet";
        // Makes 5.5 s in all when watching, after the video's end, and 3.5 s when skipping, when
        // the button is out but the video still runs.
        tick(watch ? 3.0f : 1.0f);
        Engine::SceneObject* close = video->FindChild("Close");
        ASSERT_TRUE(close->ActiveSelf());
        EXPECT_EQ(close->FindChild("Done")->ActiveSelf(), watch);
        EXPECT_EQ(close->FindChild("Skip")->ActiveSelf(), !watch);
        // The same button is tapped in both passes; only the time of the tap decides between
        // reward and refusal. The answer is queued until Deliver.
        driver.Tap(Engine::HeadlessDriver::CenterOf(*close));
        ads.Deliver();
        EXPECT_EQ(said, std::vector<std::string>{watch ? "granted" : "refused"});
        driver.StepFrames(1);
        EXPECT_EQ(world.Root().FindChild("AdVideo"), nullptr) << "the video is gone";
    }
}

}  // namespace
}  // namespace ShellTest
