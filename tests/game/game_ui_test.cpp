// The shell's level flow driven headless: start-up at the menu, the level list's locks,
// switching levels behind the overlay, Back from each situation, the sound switch, the
// rating page, and a shell or a name that is not as authored.
#include <set>

#include "engine/device.h"
#include "engine/widgets.h"
#include "loca/loca_text.h"
#include "media/audio.h"
#include "media/rate_util.h"
#include "platform/store_page.h"
#include "player/player.h"
#include "support/shell_fixture.h"
#include "ui/item_bar.h"
#include "ui/level_item.h"
#include "ui/ui_button.h"

namespace ShellTest {
namespace {

using Strings = std::vector<std::string>;
// The delay between asking for a switch and the switch itself. Tests step just short of it or just
// past it rather than repeating the number.
constexpr float kSwitch = Puzzle::UI::GameUI::switchDelay;

TEST_F(ShellLevel, StartsAtTheMainMenuWithEveryPanelClosed) {
    Boot();
    EXPECT_EQ(Current(), "Prefab/Level/Level_0");
    for (const char* path : {"Transaction", "CompleteEffect", "ResetEffect", "LevelSelect",
                             "HelpPanel", "SettingPanel", "TopBar", "BottomBar"}) {
        EXPECT_FALSE(Active(path)) << path;
    }
    // The shell makes itself known to the game during start-up; nothing here sets it.
    EXPECT_EQ(Puzzle::Game::UI(), ui);
    EXPECT_EQ(ui->LevelButtons().size(), 20u);
    EXPECT_EQ(Loads("Prefab/Level/Level_0"), 1);
}

// Which buttons the list shows open, locked and hidden, and where "Continue" goes.
TEST_F(ShellLevel, LevelListFollowsTheFirstGapInProgress) {
    // One state of progress and what the list and Continue should make of it.
    struct Case {
        std::set<int> completed;
        int open;          // levels 1..open are open
        int locked;        // this one is shown locked (0: none)
        std::string next;  // what Continue opens ("" : the list after 0.6 s)
    };
    // The first unsolved level decides. With 1, 2 and 4 solved the gap is 3: levels 1 to 3 are
    // open, 4 is shown locked although it was solved, and 5 onwards are hidden. With all twenty
    // solved there is no gap, so nothing is locked and Continue has no level to open.
    const Case cases[] = {
        {{}, 1, 2, "Level_1"},
        {{1, 2, 3, 4, 5}, 6, 7, "Level_6"},
        {{1, 2, 4}, 3, 4, "Level_3"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 20, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("open " + std::to_string(c.open));
        Puzzle::Player::Reset();
        for (const int n : c.completed)
            Puzzle::Player::CompletePuzzle("Level_" + std::to_string(n));
        // The shell is built once, in the first round, and lives on. Later rounds therefore also
        // prove that ShowLevels() brings existing buttons up to date with new progress.
        if (!shell) Boot();
        ui->ShowLevels();
        for (int level = 1; level <= 20; ++level) {
            const std::string button =
                "LevelSelect/InfoGroup/Content/LevelButton_" + std::to_string(level);
            const bool shown = level <= c.open || level == c.locked;
            ASSERT_EQ(Find(button).ActiveSelf(), shown) << level;
            // The children of a hidden button are not checked; their state does not show.
            if (!shown) continue;
            const bool locked = level == c.locked;
            EXPECT_EQ(Find(button + "/Lock").ActiveSelf(), locked) << level;
            EXPECT_EQ(Find(button + "/Icon").ActiveSelf(), !locked) << level;
            EXPECT_EQ(Find(button + "/Button").GetComponent<Puzzle::UI::UIButton>()->IsEnabled(),
                      !locked)
                << level;
            // Solved marks follow the gap as well: in the third case levels 1 and 2 carry one and
            // level 4 does not. Level 20 has no level after it, so its mark needs the case in
            // which nothing is locked.
            EXPECT_EQ(Find(button + "/Solved").ActiveSelf(),
                      level < c.open || (level == 20 && c.locked == 0))
                << level;
            EXPECT_EQ(Find(button + "/Button/Text").GetComponent<Engine::Text>()->text,
                      std::to_string(level));
        }

        ui->UIEvent("Continue", "");
        if (c.next.empty()) {
            EXPECT_FALSE(Active("Transaction")) << "no overlay, the template stays";
            driver.Advance(kSwitch);
            EXPECT_TRUE(Active("LevelSelect"));
        } else {
            EXPECT_TRUE(Active("Transaction"));
            // The number changes as soon as the switch is asked for, while the level itself
            // arrives after the delay.
            EXPECT_EQ(ui->CurrentLevel(), Puzzle::UI::GameUI::LevelNumber(c.next));
            // The extra 0.02 s carries the clock past the end of the delay, so the check does not
            // hang on the exact frame.
            driver.Advance(kSwitch + 0.02f);
            // Only some levels exist in this fixture; the others lead back to the list.
            if (world.GetTemplates().Load("Prefab/Level/" + c.next, nullptr)) {
                EXPECT_EQ(Current(), "Prefab/Level/" + c.next);
            }
        }
        // The next round begins from StartGame() and not from wherever Continue led.
        ui->StartGame();
        driver.StepFrames(1);
    }
}

TEST_F(ShellLevel, SwitchSceneShowsTheNumberAtOnceAndTheLevelAfterTheOverlay) {
    Boot();
    // A Ref turns empty when its object is destroyed, so it can be tested afterwards, where a
    // plain pointer would dangle.
    const Engine::Ref<Engine::SceneObject> menu(ui->CurrentTemplate());
    ui->UIEvent("Load", "Level_12");
    EXPECT_EQ(ui->CurrentLevel(), 12);
    EXPECT_EQ(Find("TopBar/LevelText").GetComponent<Engine::Text>()->text, "12");
    EXPECT_TRUE(Active("Transaction"));
    EXPECT_FALSE(Active("TopBar"));
    EXPECT_EQ(Current(), "Prefab/Level/Level_0");

    // The two steps bracket the moment of the switch: 0.05 s before it the menu is still there,
    // 0.05 s after it the level has replaced it.
    driver.Advance(kSwitch - 0.05f);
    EXPECT_EQ(Current(), "Prefab/Level/Level_0");
    driver.Advance(0.1f);
    EXPECT_EQ(Current(), "Prefab/Level/Level_12");
    EXPECT_EQ(ui->CurrentTemplate()->Parent(), &Find("Container"));
    EXPECT_TRUE(Active("TopBar") && Active("BottomBar"));
    EXPECT_FALSE(menu) << "the menu went";
    EXPECT_NE(Puzzle::Game::ActiveScene(), nullptr) << "the level's scene started";
    // Loaded once for the whole switch, not once for the overlay and again for the level.
    EXPECT_EQ(Loads("Prefab/Level/Level_12"), 1);
}

TEST_F(ShellLevel, ABadLevelNameChangesNothingAndAMissingLevelLeadsToTheList) {
    Boot();
    // No underscore, no digits, a letter instead of digits, a letter after them, and a number too
    // large for a 32-bit int. Each is refused before anything changes: one log line, no overlay,
    // and the level number stays at 0.
    for (const char* name : {"Level", "Level_", "Level_x", "Level_7b", "Level_99999999999"}) {
        log.Clear();
        ui->SwitchScene(name);
        EXPECT_EQ(log.Lines().size(), 1u) << name;
        EXPECT_FALSE(Active("Transaction")) << name;
        EXPECT_EQ(ui->CurrentLevel(), 0) << name;
    }
    // A name with a second "_": the number ends there.
    EXPECT_EQ(Puzzle::UI::GameUI::LevelNumber("Level_12_b"), 12);

    log.Clear();
    // The name is well formed, so the switch begins. When the template turns out to be missing,
    // the list takes its place and no level is current.
    ui->SwitchScene("Level_2");  // no such template
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines()[0].find("no level Level_2"), std::string::npos) << log.Lines()[0];
    driver.Advance(kSwitch + 0.02f);
    EXPECT_TRUE(Active("LevelSelect"));
    EXPECT_FALSE(Active("TopBar"));
    EXPECT_EQ(Current(), "");
}

TEST_F(ShellLevel, BackLeadsFromALevelToTheListAndFromTheListToTheMenu) {
    Boot();
    // From the menu: the menu goes and the list comes.
    ui->UIEvent("Back", "");
    EXPECT_TRUE(Active("Transaction"));
    driver.Advance(kSwitch + 0.02f);
    EXPECT_TRUE(Active("LevelSelect"));
    EXPECT_EQ(Current(), "");

    // Level 1 is open without any progress, so its button can be tapped.
    Engine::SceneObject& open = Find("LevelSelect/InfoGroup/Content/LevelButton_1/Button");
    driver.Tap(Engine::HeadlessDriver::CenterOf(open));  // "Load" of Level_1
    // The list closes with the tap, before the delay has run.
    EXPECT_FALSE(Active("LevelSelect"));
    driver.Advance(kSwitch + 0.02f);
    ASSERT_EQ(Current(), "Prefab/Level/Level_1");
    ASSERT_NE(Puzzle::Game::ActiveScene(), nullptr);

    // From the level, by the bar's button: the scene is none at once when the template goes.
    driver.Tap(Engine::HeadlessDriver::CenterOf(Find("TopBar/Back")));
    driver.Advance(kSwitch - 0.05f);
    // The old level goes on living behind the overlay until the delay ends; after that neither its
    // template nor its scene may remain.
    EXPECT_NE(Puzzle::Game::ActiveScene(), nullptr);
    driver.Advance(0.1f);
    EXPECT_EQ(Puzzle::Game::ActiveScene(), nullptr);
    EXPECT_TRUE(Active("LevelSelect"));
    EXPECT_FALSE(Active("TopBar") || Active("BottomBar"));

    // From the list: the menu.
    ui->UIEvent("Back", "");
    driver.Advance(kSwitch + 0.02f);
    EXPECT_FALSE(Active("LevelSelect"));
    EXPECT_EQ(Current(), "Prefab/Level/Level_0");
    EXPECT_EQ(ui->CurrentLevel(), 1) << "kept when the menu is shown";
}

TEST_F(ShellLevel, BackKeyClosesPanelsFirstAndAsksToQuitOnTheMenu) {
    Boot();
    // False means the key was not used here and is left to the app; true means the shell dealt
    // with it.
    EXPECT_FALSE(ui->OnBackKey()) << "on the menu the app closes";
    ui->UIEvent("Setting", "");
    EXPECT_TRUE(Active("SettingPanel"));
    // An open panel takes the key before any change of level is considered, even on the menu,
    // where the key would otherwise close the app.
    EXPECT_TRUE(ui->OnBackKey());
    EXPECT_FALSE(Active("SettingPanel"));
    EXPECT_FALSE(Active("Transaction")) << "only the panel closed";

    ui->UIEvent("Load", "Level_1");
    EXPECT_TRUE(ui->OnBackKey()) << "ignored while the overlay is up";
    driver.Advance(kSwitch + 0.02f);
    Find("Transaction").SetActive(false);  // the authored overlay ends itself
    // The key works again now that the overlay is away. The overlay comes up with each switch, so
    // it has to be put away before each further press.
    EXPECT_TRUE(ui->OnBackKey());
    driver.Advance(kSwitch + 0.02f);
    EXPECT_TRUE(Active("LevelSelect"));
    Find("Transaction").SetActive(false);
    EXPECT_TRUE(ui->OnBackKey());
    driver.Advance(kSwitch + 0.02f);
    EXPECT_EQ(Current(), "Prefab/Level/Level_0");
    Find("Transaction").SetActive(false);
    EXPECT_FALSE(ui->OnBackKey());
}

TEST_F(ShellLevel, StartLevelOpensInTheShellWithoutTheMenu) {
    // The second argument names the level to start in. That the menu's template is never loaded is
    // checked by its count at the end, not just by what is on screen.
    Boot(ShellJson(), "Level_3");
    EXPECT_EQ(Current(), "Prefab/Level/Level_3");
    EXPECT_TRUE(Active("TopBar") && Active("BottomBar"));
    EXPECT_EQ(Find("TopBar/LevelText").GetComponent<Engine::Text>()->text, "3");
    EXPECT_EQ(Loads("Prefab/Level/Level_0"), 0);
}

TEST_F(ShellLevel, SoundSwitchStopsWhatPlaysAndComesBack) {
    Boot();
    Engine::AudioClip click, hum;
    // The path is what audioOut reports a sound by, so no real sound data is needed.
    click.path = "Sounds/click";
    hum.path = "Sounds/hum";
    auto* audio = shell->GetComponent<Puzzle::Audio>();
    audio->clips = {{"Click", &click}, {"hum", &hum}};
    // The sound is switched on first; otherwise the loop would not be there to stop.
    Puzzle::Player::SetSetting(Puzzle::Player::SettingSound, 1);
    audio->PlayAudio("hum", true);
    ASSERT_EQ(audioOut.Playing(), Strings{"Sounds/hum"});

    // The same event switches both ways: it turns 1 into 0 here and 0 back into 1 below, with the
    // two pictures changing places each time.
    ui->UIEvent("Sound", "");
    EXPECT_EQ(Puzzle::Player::GetSetting(Puzzle::Player::SettingSound), 0);
    EXPECT_TRUE(audioOut.Playing().empty()) << "the loop stopped with the sound";
    EXPECT_FALSE(Find("SettingPanel/SoundOn").ActiveSelf());
    EXPECT_TRUE(Find("SettingPanel/SoundOff").ActiveSelf());

    ui->UIEvent("Sound", "");
    EXPECT_EQ(Puzzle::Player::GetSetting(Puzzle::Player::SettingSound), 1);
    EXPECT_TRUE(Find("SettingPanel/SoundOn").ActiveSelf());
    EXPECT_FALSE(Find("SettingPanel/SoundOff").ActiveSelf());
    // Reads the setting again after a restart, so the value must have reached the save and not
    // just memory.
    Restart();
    EXPECT_EQ(Puzzle::Player::GetSetting(Puzzle::Player::SettingSound), 1) << "saved";

    // Every tap of an event button clicks, a locked one does not react at all.
    audioOut.Clear();
    ui->ShowLevels();
    // Without progress level 2 is the locked one: its button makes no sound and opens nothing.
    driver.Tap(Engine::HeadlessDriver::CenterOf(
        Find("LevelSelect/InfoGroup/Content/LevelButton_2/Button")));
    EXPECT_TRUE(audioOut.Events().empty());
    EXPECT_TRUE(Active("LevelSelect"));
    driver.Tap(Engine::HeadlessDriver::CenterOf(
        Find("LevelSelect/InfoGroup/Content/LevelButton_1/Button")));
    // An ASSERT, since back() below needs at least one event.
    ASSERT_FALSE(audioOut.Events().empty());
    EXPECT_EQ(audioOut.Events().back().clip, "Sounds/click");
    EXPECT_TRUE(Active("Transaction"));
}

TEST_F(ShellLevel, EffectsAndUnknownEventsAreSimpleSwitches) {
    Boot();
    ui->UIEvent("Complete", "");
    ui->UIEvent("Reset", "");
    EXPECT_TRUE(Active("CompleteEffect") && Active("ResetEffect"));
    ui->ShowHelpEffect();
    EXPECT_TRUE(Active("HelpEffect"));
    ui->HideHelpEffect();
    EXPECT_FALSE(Active("HelpEffect"));
    log.Clear();
    // Event names are compared by exact case, so "back" is not "Back". Unknown and empty names are
    // dropped without a message.
    ui->UIEvent("back", "");
    ui->UIEvent("", "");
    // Waiting out the delay shows that no switch was quietly under way.
    driver.Advance(kSwitch + 0.02f);
    EXPECT_EQ(Current(), "Prefab/Level/Level_0");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ShellLevel, AShortLevelListAndButtonsWithoutChildrenStillWork) {
    // A list of three buttons instead of twenty, two of them damaged below.
    std::string json = ShellJson(3);
    // The second button loses its lock and picture, the third its clickable child.
    const auto cut = [&json](const std::string& from, const std::string& what) {
        const std::size_t at = json.find(what, json.find(from));
        json.erase(at, what.size());
    };
    cut("LevelButton_2", R"({"name": "Icon"}, {"name": "Lock"}, )");
    const std::string button = R"("buttonName": "Button")";
    // The button now names a child that does not exist, so there is nothing to enable or to label.
    json.replace(json.find(button, json.find("LevelButton_3")), button.size(),
                 R"("buttonName": "Nothing")");
    Boot(json);
    // With 1 and 2 solved, level 3 is open, so the damaged buttons are among those the list must
    // fill in.
    Puzzle::Player::CompletePuzzle("Level_1");
    Puzzle::Player::CompletePuzzle("Level_2");
    log.Clear();
    ui->ShowLevels();
    // Shown twice on purpose: the fault in the shell is reported the first time and not again on
    // each showing.
    ui->ShowLevels();
    EXPECT_EQ(log.Lines().size(), 1u) << "logged once";
    EXPECT_TRUE(Find("LevelSelect/InfoGroup/Content/LevelButton_3").ActiveSelf());
    // The button's other parts are still set, so the missing child does not cut the work short.
    EXPECT_TRUE(Find("LevelSelect/InfoGroup/Content/LevelButton_3/Icon").ActiveSelf());
}

TEST(RateUtil, RateOpensTheGooglePlayPageWhateverTheStore) {
    Engine::LogCapture log;
    std::vector<std::pair<std::string, std::string>> opened;
    // Stands in for the phone's store app: it records what would be opened and reports success.
    Platform::SetStorePageOpener([&opened](const std::string& address, const std::string& pkg) {
        opened.emplace_back(address, pkg);
        return true;
    });
    Platform::RateUtil::Rate();
    Platform::RateUtil::OpenTaptap();
    // Both calls must have come through, because the pairs are indexed below.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "market://details?id=org.puzzlebox.game");
    EXPECT_EQ(opened[0].second, "com.android.vending");
    EXPECT_EQ(opened[1].first, "taptap://taptap.com/app?app_id=0&source=outer");
    EXPECT_EQ(opened[1].second, "com.taptap");

    // A bridge that throws is a failure, logged, never an escape.
    Platform::SetStorePageOpener([](const std::string&, const std::string&) -> bool {
        throw std::runtime_error("no activity");
    });
    // The exception is caught inside OpenStorePage() and turned into false. Its text ends up in
    // the one line logged.
    EXPECT_FALSE(Platform::OpenStorePage("market://x", "p"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("no activity"), std::string::npos);

    // The desktop has no store app: it says what it would open.
    Platform::SetStorePageOpener({});
    log.Clear();
    EXPECT_FALSE(
        Platform::OpenStorePage(Platform::RateUtil::MarketAddress(), "com.android.vending"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("market://details?id=org.puzzlebox.game"), std::string::npos);
}

TEST_F(ShellLevel, HandsItsSoundPlayerOverAndStopsItWhenALevelGoes) {
    // Emptied first, so that the check below sees the player Boot() handed over and not one from
    // an earlier test.
    Puzzle::Game::SetGameAudio(nullptr);
    Boot(ShellJson(), "Level_1");
    Puzzle::Audio* audio = shell->GetComponent<Puzzle::Audio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(Puzzle::Game::GameAudio(), audio);
    Engine::AudioClip hum;
    hum.path = "Sounds/hum";
    audio->clips = {{"hum", &hum}};
    Puzzle::Player::SetSetting(Puzzle::Player::SettingSound, 1);
    audio->PlayAudio("hum", true);
    ASSERT_EQ(audioOut.Playing(), Strings{"Sounds/hum"});
    // Called directly, without a switch or its delay: taking the level down is by itself enough to
    // end the loop.
    ui->DestroyPuzzle();
    EXPECT_TRUE(audioOut.Playing().empty()) << "the level's loop stopped with it";
}

TEST_F(ShellLevel, HelpGlowsOnceALevelHasRunSixtySecondsAndCountsAnewForTheNext) {
    Boot(ShellJson(), "Level_1");
    // Steps of known length make the sum exact: 30 + 30 is 60, which is not yet past the limit,
    // and another 0.5 makes 60.5, which is.
    world.Step(30.0f);  // the level's scene starts and counts this frame
    world.Step(30.0f);
    EXPECT_FALSE(Active("HelpEffect")) << "a frame ending exactly at 60 s does not count";
    world.Step(0.5f);
    EXPECT_TRUE(Active("HelpEffect"));
    ui->HideHelpEffect();
    // The level has now run 90.5 s, but its one glow is spent.
    world.Step(30.0f);
    EXPECT_FALSE(Active("HelpEffect")) << "asked for once a level";

    // Loads at once, without the overlay's delay, so no extra seconds blur the count.
    ui->LoadSceneNow("Prefab/Level/Level_3");
    // The count starts from zero: 59 and then 59.5 stay dark, 60.5 glows. Time carried over from
    // the level before would have passed the limit with the first step.
    world.Step(59.0f);
    world.Step(0.5f);
    EXPECT_FALSE(Active("HelpEffect"));
    world.Step(1.0f);
    EXPECT_TRUE(Active("HelpEffect"));

    ui->HideHelpEffect();
    ui->ShowMain();  // the menu has no scene: no time counts there
    // Longer than the limit in one step, so a clock still running from the last level would show.
    world.Step(61.0f);
    EXPECT_FALSE(Active("HelpEffect"));
}

TEST_F(ShellLevel, TheBundledListShowsHowFarThePlayerIsAndTheNamesOfOpenRooms) {
    // Points the resources at the built content, so the game's own shell is loaded in place of the
    // fixture's small one.
    world.GetResources().SetRoot(std::filesystem::path(PUZZLEBOX_BINARY_DIR) / "content");
    for (const int n : {1, 2, 4})
        Puzzle::Player::CompletePuzzle("Level_" + std::to_string(n));
    // Boot() is not used here, so the fixture's shell and ui are set by hand for helpers such as
    // Find().
    shell = world.Instantiate("Prefab/UI/Shell", world.Root());
    ASSERT_NE(shell, nullptr);
    ui = shell->GetComponent<Puzzle::UI::GameUI>();
    // The shell starts up in its first frame; the list is asked for after that.
    driver.StepFrames(1);
    ui->ShowLevels();
    // Solved rooms, wherever the gaps are: three of twenty.
    auto* progress = Find("LevelSelect/Progress").GetComponent<Loca::LocaText>();
    ASSERT_NE(progress, nullptr);
    // The solved count and the total, as the texts to be filled in. Level 4 counts although it
    // lies behind the gap at 3.
    EXPECT_EQ(progress->replaces, (std::vector<std::string>{"3", "20"}));
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        // The buttons are indexed from 0, so level 1 is at index 0.
        Puzzle::UI::LevelItem* item = ui->LevelButtons()[level - 1].Get();
        Engine::SceneObject* name = item->Owner().FindChild("Name");
        ASSERT_NE(name, nullptr);
        // The name follows the open state and not the solved one: level 3 is unsolved and named,
        // level 4 is solved but locked and stays unnamed.
        EXPECT_EQ(name->ActiveSelf(), level <= 3) << "open rooms only";
        if (level <= 3) {
            EXPECT_EQ(name->GetComponent<Loca::LocaText>()->locaId,
                      "level_" + std::to_string(level) + ".title");
        }
    }
}

}  // namespace
}  // namespace ShellTest

namespace ShellTest {
namespace {

// The bundled shell as the game loads it: twenty level buttons in order, each opening its
// own level, and the inventory bar wired to the shell.
TEST_F(ShellLevel, TheBundledShellHoldsTwentyButtonsInOrderAndTheBar) {
    world.GetResources().SetRoot(std::filesystem::path(PUZZLEBOX_BINARY_DIR) / "content");
    shell = world.Instantiate("Prefab/UI/Shell", world.Root());
    ASSERT_NE(shell, nullptr) << ::testing::PrintToString(log.Lines());
    ui = shell->GetComponent<Puzzle::UI::GameUI>();
    driver.StepFrames(1);
    EXPECT_EQ(Current(), "Prefab/Level/Level_0");
    // An ASSERT, since the loop below indexes all twenty.
    ASSERT_EQ(ui->LevelButtons().size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        Puzzle::UI::LevelItem* item = ui->LevelButtons()[i].Get();
        ASSERT_NE(item, nullptr);
        // The clickable child is found by the name the item itself holds, as authored in the
        // shell.
        Engine::SceneObject* button = item->Owner().FindChild(item->buttonName);
        ASSERT_NE(button, nullptr) << i;
        // The position must agree with the target: index 0 loads Level_1 and index 19 loads
        // Level_20. A swapped pair in the shell would show here.
        EXPECT_EQ(button->GetComponent<Puzzle::UI::UIButton>()->eventParam,
                  "Level_" + std::to_string(i + 1));
    }
    ASSERT_NE(ui->Bar(), nullptr);
    EXPECT_EQ(ui->Bar()->Slots().size(), 6u);
    // These are links set in the shell's template; a renamed or missing object there would leave
    // one of them empty.
    EXPECT_NE(ui->Bar()->GetIcon("key"), nullptr);
    EXPECT_NE(ui->Bar()->dropOutline.Get(), nullptr);
    EXPECT_NE(ui->soundOn.Get(), nullptr);
    EXPECT_NE(ui->soundOff.Get(), nullptr);
}

// A save that cannot be written is told on the bundled shell's notice, in the player's
// language, once for the kind of failure; the next change that saves hides nothing.
TEST_F(ShellLevel, ASaveThatCannotBeWrittenIsToldOnScreenInThePlayersLanguage) {
    // Set before the shell is created, so its texts start out in German. The setting is shared by
    // the whole process, which is why the end of the test puts English back.
    Engine::Device::SetLanguage(Engine::DeviceLanguage::German);
    world.GetResources().SetRoot(std::filesystem::path(PUZZLEBOX_BINARY_DIR) / "content");
    shell = world.Instantiate("Prefab/UI/Shell", world.Root());
    ASSERT_NE(shell, nullptr);
    ui = shell->GetComponent<Puzzle::UI::GameUI>();
    driver.StepFrames(2);
    Engine::SceneObject* notice = ui->notice.Get();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->ActiveSelf());

    const std::string moved = dir + "-moved";  // the directory is gone: no save can be written
    std::filesystem::rename(dir, moved);
    Puzzle::Player::AddItem("a");
    // A second change fails in the same way. The two failures are to give one notice between them.
    Puzzle::Player::AddItem("b");
    // The failure is noticed by the shell in its next frame, not inside AddItem().
    driver.StepFrames(1);
    // The directory goes back before the first ASSERT that follows, which could leave the test
    // early with the directory still moved.
    std::filesystem::rename(moved, dir);
    ASSERT_TRUE(notice->ActiveSelf());
    auto* text = notice->GetComponentsInChildren<Engine::Text>(true).at(0);
    EXPECT_EQ(text->text,
              "Dein Fortschritt konnte nicht gespeichert werden. Das Spiel versucht "
              "es bei deinem nächsten Zug erneut.");
    // The notice's time at 60 frames a second, with two frames to spare for rounding.
    driver.StepFrames(static_cast<int>(Puzzle::UI::GameUI::noticeSeconds * 60) + 2);
    EXPECT_FALSE(notice->ActiveSelf()) << "shown for a while, then gone";
    Puzzle::Player::AddItem("c");  // saved: nothing more to tell
    driver.StepFrames(1);
    EXPECT_FALSE(notice->ActiveSelf());
    Engine::Device::SetLanguage(Engine::DeviceLanguage::English);
}

// In a window the save is written on the writer's thread: a failure there is told on the
// game's thread all the same, a frame or so later, and the shell looks again while the
// write is out rather than sleeping on.
TEST_F(ShellLevel, ASaveThatFailsBehindTheFramesIsToldOnScreenToo) {
    world.GetResources().SetRoot(std::filesystem::path(PUZZLEBOX_BINARY_DIR) / "content");
    shell = world.Instantiate("Prefab/UI/Shell", world.Root());
    ASSERT_NE(shell, nullptr);
    ui = shell->GetComponent<Puzzle::UI::GameUI>();
    driver.StepFrames(2);
    Engine::SceneObject* notice = ui->notice.Get();
    ASSERT_NE(notice, nullptr);

    // From here a save is handed to another thread, so AddItem() returns before the outcome is
    // known.
    Puzzle::Player::SetWriteBehind(true);
    const std::string moved = dir + "-moved";
    std::filesystem::rename(dir, moved);
    Puzzle::Player::AddItem("a");
    // While a write is pending the shell asks to be woken within 0.1 s. With a longer sleep the
    // failure would be seen late.
    EXPECT_LE(ui->NextWake(), 0.1f) << "a write is out";
    // The writer runs in real time, which stepping frames does not advance, so the loop really
    // sleeps: at most 200 times 5 ms, about one second. It ends as soon as the notice is up.
    for (int frame = 0; frame < 200 && !notice->ActiveSelf(); ++frame) {
        ::usleep(5000);
        driver.StepFrames(1);
    }
    std::filesystem::rename(moved, dir);
    ASSERT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(notice->GetComponentsInChildren<Engine::Text>(true).at(0)->text,
              "Your progress could not be saved. The game keeps trying at your next move.");
    // With the write finished, the next thing to wait for is the end of the notice.
    EXPECT_FLOAT_EQ(ui->NextWake(), Puzzle::UI::GameUI::noticeSeconds) << "wakes to hide it";
    // Returns to writing within the call, which the other tests count on when they move the
    // directory or read a save back.
    Puzzle::Player::SetWriteBehind(false);
}

}  // namespace
}  // namespace ShellTest
