// Every action, driven through a level script: what each changes in the level, the
// player store (and its save file), the shell and the sound player.
#include <fstream>
#include <sstream>

#include "core/script_names.h"
#include "core/vocabulary.h"
#include "elements/mover.h"
#include "engine/animator.h"
#include "engine/widgets.h"
#include "support/scene_fixture.h"
#include "ui/toggle_button.h"

namespace ScriptTest {
namespace {

// Commands are run one at a time by name, outside any script group. A test adds its objects first,
// then calls Start, then issues commands with Do, so that name lookups run against a started
// level.
class ActionTest : public ScriptLevel {
protected:
    // Runs one command on the started level.
    void Do(const std::string& action, Strings args) {
        // args is this helper's own copy, so whatever happens to the list during the call, the
        // caller's strings stay as they were.
        Puzzle::Core::Action::Execute(action, args);
    }
    void Start() {
        // An empty SceneData brings no groups, so what changes afterwards comes from the commands
        // the test gives.
        Begin(SceneData{});
        // Start-up lines are dropped here because the tests compare the whole log, often with an
        // exact list or with an empty one.
        log.Clear();
    }
};

TEST_F(ActionTest, RegistryHoldsTheVocabularyInOrder) {
    using E = Puzzle::Data::ActionEnum;
    const std::string_view expected[] = {
        E::RunAction,   E::SwitchScene,    E::SetVisible, E::SetEnable,     E::SetData,
        E::PlayMovie,   E::StopMovie,      E::ResetMovie, E::StartParticle, E::StopParticle,
        E::PlaceObject, E::MoveObject,     E::SetGlobal,  E::UploadGlobal,  E::DownloadGlobal,
        E::CallPuzzler, E::CallElement,    E::ActiveItem, E::AddItem,       E::RemoveItem,
        E::Complete,    E::SetButtonState, E::SetToggle,  E::SetRaycast,    E::PlaySound,
        E::StopSound,   E::ShowComplete,   E::ShowReset,  E::RemoveMaterial};
    const auto entries = Puzzle::Core::Action::Entries();
    // This has to be an ASSERT: the loop below indexes expected by the registry's size, and a
    // longer registry would read past the end of the array.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].name, expected[i]) << i;
}

TEST(ScriptVocabularyDoc, NamesEveryActionAndCondition) {
    std::ifstream in(std::string(PUZZLEBOX_SOURCE_DIR) + "/docs/script-vocabulary.md");
    // Stops at once if the document cannot be opened; otherwise the text would be empty and each
    // name would be reported as absent.
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    for (const auto& entry : Puzzle::Core::Action::Entries()) {
        // The backticks are part of the search so that a name inside a longer one does not count:
        // `ShowComplete` in the document does not satisfy the search for `Complete`.
        EXPECT_NE(doc.find("`" + std::string(entry.name) + "`"), std::string::npos) << entry.name;
    }
    for (const auto& entry : Puzzle::Core::Condition::Entries()) {
        EXPECT_NE(doc.find("`" + std::string(entry.name) + "`"), std::string::npos) << entry.name;
    }
}

TEST_F(ActionTest, UnknownNameInAnotherCaseLogsAndChangesNothing) {
    Engine::SceneObject& door = Add("Door");
    Start();
    // The door starts active and the argument is "false", so a match that ignored case would hide
    // it and fail the next line.
    Do("setVisible", {"Door", "false"});
    EXPECT_TRUE(door.ActiveSelf());
    EXPECT_EQ(log.Lines(), (Strings{"No exist action: setVisible"}));
}

TEST_F(ActionTest, SetVisibleShowsOnlyForTheExactFlag) {
    Engine::SceneObject& door = Add("Door");
    Start();
    // The door is visible beforehand, so its hiding shows that "True" is taken as false rather
    // than skipped as a bad argument.
    Do("SetVisible", {"Door", "True"});
    EXPECT_FALSE(door.ActiveSelf());
    Do("SetVisible", {"Door", "true"});
    EXPECT_TRUE(door.ActiveSelf());
    Do("SetVisible", {"Ghost", "true"});
    // The whole log is compared, so this also shows that the two commands on the existing door
    // logged nothing.
    EXPECT_EQ(log.Lines(), (Strings{"Node [Ghost] not found."}));
}

TEST_F(ActionTest, SetEnableSwitchesTheElementAndThePuzzlerOfAName) {
    auto& element = Add("E").AddComponent<ProbeElement>();
    // The shared name is set on the components while the objects are called "E" and "P", so the
    // command must match elementName and puzzlerName, not the object names.
    element.elementName = "both";
    auto& puzzler = Add("P").AddComponent<ProbePuzzler>();
    puzzler.puzzlerName = "both";
    Start();
    Do("SetEnable", {"both", "false"});
    // A name that matches neither kind is silent, unlike a missing node in SetVisible: the log is
    // still empty at the end and each probe has recorded one switch.
    Do("SetEnable", {"nobody", "false"});
    EXPECT_EQ(element.enables, (std::vector<bool>{false}));
    EXPECT_EQ(puzzler.enables, (std::vector<bool>{false}));
    EXPECT_FALSE(element.IsEnabled());
    EXPECT_FALSE(puzzler.IsEnabled());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ActionTest, CallPuzzlerAndCallElementPassTheRestAndKeepTheCommand) {
    auto& puzzler = Add("P").AddComponent<ProbePuzzler>();
    puzzler.puzzlerName = "P";
    auto& element = Add("E").AddComponent<ProbeElement>();
    element.elementName = "E";
    SceneData data;
    // The first argument picks the receiver and the rest are handed over: {"P", "AddPiece", "3"}
    // arrives as {"AddPiece", "3"}, and {"E"} arrives as an empty list.
    data.execs = {
        Group("go", {Cmd("CallPuzzler", {"P", "AddPiece", "3"}), Cmd("CallElement", {"E"})})};
    Begin(data);
    scene->Run("go");
    // The second run guards the stored command. Had the first run taken "P" off its list, this one
    // would look for a puzzler called "AddPiece" and no second call would be recorded.
    scene->Run("go");
    EXPECT_EQ(puzzler.calls, (std::vector<Strings>{{"AddPiece", "3"}, {"AddPiece", "3"}}));
    EXPECT_EQ(element.calls, (std::vector<Strings>{{}, {}}));
    EXPECT_EQ(data.execs[0].execs[0].cmds[0].args.size(), 3u);
}

TEST_F(ActionTest, GlobalsMoveBetweenTheStoreAndTheScene) {
    Start();
    // The arguments are store key, scene variable and fallback. Nothing is stored under "k" yet,
    // so "v" gets the fallback "0"; after SetGlobal the same command gives "5".
    Do("DownloadGlobal", {"k", "v", "0"});
    EXPECT_EQ(Var("v"), "0");
    Do("SetGlobal", {"k", "5"});
    Do("DownloadGlobal", {"k", "v", "0"});
    EXPECT_EQ(Var("v"), "5");
    Do("UploadGlobal", {"copy", "unset"});
    // An unset variable is logged, yet the key is still written: the result is the empty string,
    // not the fallback "none" that an absent key would give.
    EXPECT_EQ(Puzzle::Player::GetGlobal("copy", "none"), "");
    EXPECT_EQ(log.Lines(), (Strings{"Key[unset] not found."}));
    Do("SetData", {"", "x"});  // ignored
    Do("UploadGlobal", {"copy", "v"});
    EXPECT_EQ(Puzzle::Player::GetGlobal("copy", "none"), "5");
}

TEST_F(ActionTest, PlaceObjectLooksUpBothNodesAndMovesAtOnce) {
    Engine::SceneObject& box = Add("Box");
    Engine::SceneObject& spot = Add("Spot");
    spot.Rect().SetWorldPosition({300, 400, 2});
    Start();
    // The first node is missing, so nothing moves, but "Spot" must still be looked up here for the
    // rename below to do no harm.
    Do("PlaceObject", {"Ghost", "Spot"});
    EXPECT_EQ(log.Lines(), (Strings{"Node [Ghost] not found."}));
    spot.SetName("Renamed");  // the second node was cached all the same
    Do("PlaceObject", {"Box", "Spot"});
    EXPECT_EQ(box.Rect().WorldPosition(), (Engine::Vec3{300, 400, 2}));
    // Still only the line about "Ghost": finding "Spot" under its old name added no second one.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(ActionTest, MoveObjectDrivesTheMoverAndRestartsIt) {
    Engine::SceneObject& token = Add("Token");
    auto& mover = token.AddComponent<Puzzle::Elements::Mover>();
    Add("A").Rect().SetWorldPosition({100, 0, 0});
    Add("B").Rect().SetWorldPosition({0, 200, 0});
    Engine::SceneObject& plain = Add("Plain");
    Start();
    Do("MoveObject", {"Token", "A", "1"});
    EXPECT_EQ(mover.duration, 1.0f);
    // Halfway through the one-second move, so the next command interrupts a mover that is still
    // running.
    driver.Advance(0.5f);
    Do("MoveObject", {"Token", "B", "0.5"});  // again: from where it stands now
    EXPECT_EQ(mover.target.Get(), level->FindChild("B"));
    // 0.6 seconds against a duration of 0.5 leaves a margin for whole frames, so the token must
    // stand exactly on "B".
    driver.Advance(0.6f);
    EXPECT_EQ(token.Rect().WorldPosition(), (Engine::Vec3{0, 200, 0}));
    const Engine::Vec3 before = plain.Rect().WorldPosition();
    Do("MoveObject", {"Plain", "A", "1"});  // no mover: nothing
    driver.Advance(1.1f);
    EXPECT_EQ(plain.Rect().WorldPosition(), before);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ActionTest, WidgetsFollowButtonToggleRaycastAndMaterialActions) {
    Engine::SceneObject& button = Add("Button");
    button.AddComponent<Engine::Image>();
    auto& look = button.AddComponent<Util::ToggleButton>();
    auto& toggle = Add("Toggle").AddComponent<Engine::Toggle>();
    Engine::SceneObject& panel = Add("Panel");
    auto& top = panel.AddComponent<Engine::Image>();
    auto& child = Add("Child", &panel).AddComponent<Engine::Image>();
    top.material = "grayscale";
    Start();

    Do("SetButtonState", {"Button", "2"});
    EXPECT_EQ(look.CurrentState(), Util::ToggleButton::State::Pressed);
    // 7 lies outside 0 to 3, so the button keeps the Pressed state from the command before, and
    // one line names the bad argument.
    Do("SetButtonState", {"Button", "7"});
    EXPECT_EQ(look.CurrentState(), Util::ToggleButton::State::Pressed);
    EXPECT_EQ(log.Lines(),
              (Strings{"SetButtonState: argument 2 (state) is not a state from 0 to 3: "
                       "\"7\"; the command is skipped."}));
    Do("SetToggle", {"Toggle", "true"});
    EXPECT_TRUE(toggle.isOn);
    // The toggle is on at this point, so "1" visibly turns it off: only "true" counts as on.
    Do("SetToggle", {"Toggle", "1"});
    EXPECT_FALSE(toggle.isOn);
    // The flag reaches images below the named object as well, which is why the child is checked in
    // both directions.
    Do("SetRaycast", {"Panel", "false"});
    EXPECT_FALSE(top.raycastTarget);
    EXPECT_FALSE(child.raycastTarget);
    Do("SetRaycast", {"Panel", "true"});
    EXPECT_TRUE(child.raycastTarget);
    Do("RemoveMaterial", {"Panel"});
    EXPECT_EQ(top.material, "");
    Do("RemoveMaterial", {"Toggle"});  // no image: nothing
}

TEST_F(ActionTest, MoviesAndParticlesDriveTheirComponents) {
    Engine::SceneObject& movie = Add("Movie");
    auto& animator = movie.AddComponent<Engine::Animator>();
    auto& particles = Add("Sparks").AddComponent<Engine::ParticleSystem>();
    Start();
    Do("StopMovie", {"Movie"});
    EXPECT_FALSE(animator.IsEnabled());
    Do("ResetMovie", {"Movie", "Open"});
    EXPECT_FALSE(animator.IsEnabled()) << "a reset leaves a stopped animator stopped";
    // Playing both enables the animator again and sets the named trigger; the reset after it
    // clears only the trigger.
    Do("PlayMovie", {"Movie", "Open"});
    EXPECT_TRUE(animator.IsEnabled());
    EXPECT_TRUE(animator.IsTriggerSet("Open"));
    Do("ResetMovie", {"Movie", "Open"});
    EXPECT_FALSE(animator.IsTriggerSet("Open"));
    Do("StartParticle", {"Sparks"});
    EXPECT_TRUE(particles.IsEmitting());
    Do("StopParticle", {"Sparks"});
    EXPECT_FALSE(particles.IsEmitting());
    Do("PlayMovie", {"Sparks", "Open"});  // no animator: nothing, no line
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ActionTest, ItemsAndCompletionAreSavedAndShownInTheBar) {
    Start();
    Do("AddItem", {"key"});
    // The repeat is deliberate: the bar is told of each add and each remove, even when the same
    // item comes twice in a row.
    Do("AddItem", {"key"});
    Do("ActiveItem", {"coin"});  // not held: nothing
    EXPECT_FALSE(Puzzle::Player::UsingItem("coin"));
    Do("ActiveItem", {"key"});
    EXPECT_TRUE(Puzzle::Player::UsingItem("key"));
    Do("Complete", {"Level_3"});
    // The key is in use at this moment, so removing it must also end its use.
    Do("RemoveItem", {"key"});
    EXPECT_FALSE(Puzzle::Player::UsingItem("key"));
    Do("RemoveItem", {"key"});
    EXPECT_EQ(ui->calls,
              (Strings{"AddItem key", "AddItem key", "RemoveItem key", "RemoveItem key"}));

    Do("AddItem", {"coin"});
    Restart();  // progress survives; the item in use does not
    EXPECT_EQ(Puzzle::Player::AllItems(), (Strings{"coin"}));
    EXPECT_TRUE(Puzzle::Player::PuzzleCompleted("Level_3"));
}

TEST_F(ActionTest, SoundPlaysByNameAndLoopsOnlyForTheExactFlag) {
    Start();
    Do("PlaySound", {"click", "true"});
    Do("PlaySound", {"click", "True"});
    Do("PlaySound", {"click"});
    Do("StopSound", {"ignored"});
    Strings seen;
    // Flattens each event to one string; clip and loop flag are kept only for "play", so a stop
    // compares as plain "stop".
    for (const auto& event : audioOut.Events()) {
        seen.push_back(event.what + (event.what == "play"
                                         ? " " + event.clip + (event.loop ? " loop" : "")
                                         : ""));
    }
    // The first two stops come from the next PlaySound, which ends the sound before it; the last
    // one comes from StopSound.
    EXPECT_EQ(seen, (Strings{"play Sound/click loop", "stop", "play Sound/click", "stop",
                             "play Sound/click", "stop"}));
}

TEST_F(ActionTest, ShellActionsAskTheShell) {
    Start();
    Do("SwitchScene", {"Level_7"});
    Do("ShowComplete", {});
    // The extra argument is ignored; the shell receives the same plain request.
    Do("ShowReset", {"x"});
    EXPECT_EQ(ui->calls, (Strings{"SwitchScene Level_7", "ShowCompleteEffect", "ShowResetEffect"}));
}

TEST_F(ActionTest, WithoutShellSoundOrSceneTheActionsDoNothing) {
    Start();
    Puzzle::Game::SetUI(nullptr);
    Puzzle::Game::SetGameAudio(nullptr);
    // First pass: the level is still active but there is no shell or sound player, so each action
    // that needs one must cope with null.
    for (const auto& entry : Puzzle::Core::Action::Entries()) {
        Do(std::string(entry.name), {"Level_1", "true", "1"});
    }
    Puzzle::Game::SetActiveScene(nullptr);
    // Second pass, with no level either. In the first, UploadGlobal found no variable called
    // "true" and left "Level_1" empty; now SetGlobal writes "true" again and it must stay.
    for (const auto& entry : Puzzle::Core::Action::Entries()) {
        Do(std::string(entry.name), {"Level_1", "true", "1"});
    }
    EXPECT_TRUE(ui->calls.empty());
    EXPECT_TRUE(audioOut.Events().empty());
    // "SetGlobal" needs no level; "UploadGlobal" without one has no variable to copy over it.
    EXPECT_EQ(Puzzle::Player::GetGlobal("Level_1", "unset"), "true");
}

}  // namespace
}  // namespace ScriptTest
