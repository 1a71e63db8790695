// Running groups: lookup by name, executors, repetition, delays, the fixed log lines and
// the guards against bad commands and runaway recursion.
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using RunTest = ScriptLevel;

TEST_F(RunTest, InitRunsWhenTheSceneStartsAndLogsAfterItsCommands) {
    SceneData data;
    // The nested run happens in place: a is already set when the filled copy of {{a}} is made for
    // the next group, so b becomes "1" during the same start.
    data.execs = {Group("init", {Cmd("SetData", {"a", "1"}), Cmd("RunAction", {"next"})}),
                  Group("next", {Cmd("SetData", {"b", "{{a}}"})})};
    Begin(data);
    EXPECT_EQ(Puzzle::Game::ActiveScene(), scene);
    EXPECT_EQ(Var("b"), "1");
    // The nested group finishes (and logs) before the outer one.
    EXPECT_EQ(log.Lines(), (Strings{"Run action [next]", "Run action [init]"}));
}

TEST_F(RunTest, MissingInitOrScriptLogsNotFound) {
    // Starting a scene asks for the group init even when the script has no groups, which leaves
    // this one line in the log.
    Begin(SceneData{});
    EXPECT_EQ(log.Lines(), (Strings{"Action [init] not found."}));
    log.Clear();
    scene->Run("door");
    EXPECT_EQ(log.Lines(), (Strings{"Action [door] not found."}));
}

TEST_F(RunTest, UnreadableScriptMakesEveryRunNotFoundAndEveryCheckFalse) {
    // The scene is built by hand here because the script must be bytes that do not parse, not a
    // SceneData. The asset is attached before the component joins the level, so it is in place
    // when the scene starts.
    script.path = "Test/Broken";
    script.bytes = {'n', 'o', 't', ' ', 'o', 'r', 'd'};
    auto component = std::make_unique<Puzzle::Core::Scene>();
    component->configAsset = &script;
    scene = &static_cast<Puzzle::Core::Scene&>(level->AddComponent(std::move(component)));
    driver.StepFrames(1);
    EXPECT_EQ(scene->Config(), nullptr);
    // Counting the one line leaves room for other lines that a failed load may write.
    EXPECT_EQ(Count("Action [init] not found."), 1);
    EXPECT_FALSE(scene->Check("any"));
    // An empty condition name means "no condition" and holds even without a script, while a named
    // one fails when there is nothing to look it up in.
    EXPECT_TRUE(scene->Check(""));
}

TEST_F(RunTest, FirstGroupOfANameRunsBothSidesFilled) {
    SceneData data;
    // With n = 2 the request "open{{n}}" becomes "open2", and so does the name of the third group.
    // The plain group comes earlier in the list, so it runs.
    data.execs = {Group("init", {Cmd("SetData", {"n", "2"})}),
                  Group("open2", {Cmd("SetData", {"hit", "first"})}),
                  Group("open{{n}}", {Cmd("SetData", {"hit", "second"})}),
                  Group("twice", {Cmd("SetData", {"t", "1"})}),
                  Group("twice", {Cmd("SetData", {"t", "2"})})};
    Begin(data);
    log.Clear();
    scene->Run("open{{n}}");
    EXPECT_EQ(Var("hit"), "first");
    EXPECT_EQ(log.Lines(), (Strings{"Run action [open2]"}));
    scene->Run("twice");
    EXPECT_EQ(Var("t"), "1");
    log.Clear();
    scene->Run("open{{m}}");  // unknown key stays as it is; the line shows the name as asked
    EXPECT_EQ(log.Lines(), (Strings{"Action [open{{m}}] not found."}));
}

TEST_F(RunTest, GroupNamesWithPlaceholdersKeepTheirPlaceAmongPlainOnes) {
    // Which group of a name runs depends on where it was authored, whether its name is plain
    // or filled, and on the variables at the time of the run.
    SceneData data;
    // Names are compared after filling, in authored order. With n = 1 both door{{n}} and door1
    // read "door1", and the filled one wins because it comes first. With n = 2 the plain door2 at
    // the front wins instead. The tokens of {{k}}{{k}} give "bb" only while k is "b"; once k is
    // "c" the plain bb at the end is reached.
    data.execs = {Group("init", {Cmd("SetData", {"n", "1"}), Cmd("SetData", {"k", "b"})}),
                  Group("door2", {Cmd("SetData", {"hit", "plain before"})}),
                  Group("door{{n}}", {Cmd("SetData", {"hit", "filled first"})}),
                  Group("door1", {Cmd("SetData", {"hit", "plain second"})}),
                  Group("door{{n}}", {Cmd("SetData", {"hit", "filled again"})}),
                  Group("{{k}}{{k}}", {Cmd("SetData", {"hit", "two tokens"})}),
                  Group("a{b", {Cmd("SetData", {"hit", "lone brace"})}),
                  Group("bb", {Cmd("SetData", {"hit", "plain bb"})})};
    // A group with no conditions holds, so open2 is true by itself and open1, being negated, is
    // false. The first group holds only while n is "1", which makes the three results tell the
    // groups apart.
    data.conditions = {Conditions("open{{n}}", {Is("GetData", {"n", "1"})}),
                       Conditions("open1", {}, false, true), Conditions("open2", {})};
    Begin(data);
    struct Case {
        const char* n;
        const char* k;
        const char* run;
        const char* hit;  // empty: not found
    };
    const Case cases[] = {
        {"1", "b", "door1", "filled first"},
        {"2", "b", "door2", "plain before"},
        {"3", "b", "door3", "filled first"},
        {"1", "b", "door{{n}}", "filled first"},
        {"9", "b", "door{{n}}", "filled first"},
        {"1", "b", "bb", "two tokens"},
        {"1", "c", "bb", "plain bb"},
        {"1", "c", "cc", "two tokens"},
        {"1", "b", "a{b", "lone brace"},
        {"1", "b", "door{{m}}", ""},
        {"x}}", "b", "doorx}}", "filled first"},
    };
    // Each case overwrites the values set by init. Clearing hit first makes a run that finds no
    // group show up as an empty string instead of the previous case's result.
    for (const Case& c : cases) {
        scene->SetData("n", c.n);
        scene->SetData("k", c.k);
        scene->SetData("hit", "");
        scene->Run(c.run);
        EXPECT_EQ(Var("hit"), c.hit) << c.run << " with n=" << c.n << ", k=" << c.k;
    }

    // Condition groups are found the same way; the asked name is not filled.
    scene->SetData("n", "1");
    EXPECT_TRUE(scene->Check("open1"));  // the filled one, before the plain one
    EXPECT_TRUE(scene->Check("open2"));  // the filled one gives open1; the plain one matches
    // The groups now read open1, open1 and open2, and the request is compared as written, so
    // nothing matches and the check is false.
    EXPECT_FALSE(scene->Check("open{{n}}"));
    scene->SetData("n", "2");
    // The first match decides: the plain open2 would hold, but it is not tried after the filled
    // one has failed.
    EXPECT_FALSE(scene->Check("open2"));  // now the filled one matches; its condition fails
    EXPECT_FALSE(scene->Check("open1"));  // the plain one, negated
}

TEST_F(RunTest, ThousandsOfVariablesAreKeptWhileTheIndexGoesOn) {
    // The variables' table grows many times during the run, under the index being written.
    SceneData data;
    // The command runs 3000 times at once, with i going from 0 to 2999 and used in both the key
    // and the value. Each run therefore writes i and adds a new variable to the same table.
    data.execs = {Group("init", {Cmd("SetData", {"k{{i}}", "v{{i}}"}, 0, 3000),
                                 Cmd("SetData", {"last", "{{i}}"})})};
    Begin(data);
    // Sampling in steps of 7 ends at 2996, so the last key is checked separately below.
    for (int i = 0; i < 3000; i += 7)
        EXPECT_EQ(Var("k" + std::to_string(i)), "v" + std::to_string(i)) << i;
    EXPECT_EQ(Var("k2999"), "v2999");
    // The second command has a loop of its own with a single run, which sets i back to 0 before
    // its argument is filled.
    EXPECT_EQ(Var("last"), "0");
    EXPECT_EQ(Var("k3000"), "");
    // Overwriting a key in the large table must change that entry and leave its neighbour alone.
    scene->SetData("k5", "changed");
    EXPECT_EQ(scene->GetData("k5"), "changed");
    EXPECT_EQ(scene->GetData("k6"), "v6");
}

TEST_F(RunTest, UnknownActionLogsAndTheGroupGoesOn) {
    SceneData data;
    // Action names are matched with their exact case, so "setData" is unknown. The miss is logged
    // when the command is reached, ahead of the line that closes the group.
    data.execs = {Group("init", {Cmd("setData", {"a", "1"}), Cmd("SetData", {"b", "2"})})};
    Begin(data);
    EXPECT_EQ(log.Lines(), (Strings{"No exist action: setData", "Run action [init]"}));
    EXPECT_EQ(Var("b"), "2");
}

TEST_F(RunTest, ExecutorsAreCheckedWhenReached) {
    SceneData data;
    data.conditions = {Conditions("open", {Is("GetData", {"door", "open"})})};
    // The same condition is asked twice with different answers: the first time door is unset, and
    // the second executor, which has no condition, sets it in between. Checking the conditions
    // once up front would leave "after" empty. A condition that is not defined counts as false.
    data.execs = {Group("init", {When("open", {Cmd("SetData", {"before", "yes"})}),
                                 When("", {Cmd("SetData", {"door", "open"})}),
                                 When("open", {Cmd("SetData", {"after", "yes"})}),
                                 When("undefined", {Cmd("SetData", {"never", "yes"})})})};
    Begin(data);
    EXPECT_EQ(Var("before"), "");
    EXPECT_EQ(Var("after"), "yes");
    EXPECT_EQ(Var("never"), "");
}

TEST_F(RunTest, RepeatedCommandRunsAtOnceThenAfterEachDelayStep) {
    SceneData data;
    // Arguments are filled when each run is scheduled: {{seen}} is "0" for runs 1 and 2.
    data.execs = {Group("init", {Cmd("SetData", {"seen", "{{seen}}{{i}}"}, 0, 3, 0.5f)})};
    // Without this first command {{seen}} would be unset and stay in the text of the first run.
    data.execs[0].execs[0].cmds.insert(data.execs[0].execs[0].cmds.begin(),
                                       Cmd("SetData", {"seen", ""}));
    Begin(data);
    EXPECT_EQ(Var("seen"), "0");
    EXPECT_EQ(Var("i"), "2");  // the loop's last index, written before the delayed runs
    driver.Advance(0.45f);
    EXPECT_EQ(Var("seen"), "0");
    driver.Advance(0.1f);
    EXPECT_EQ(Var("seen"), "01");
    driver.Advance(0.5f);
    EXPECT_EQ(Var("seen"), "02");
}

TEST_F(RunTest, CountsBelowOneRunOnceAndNegativeDelaysRunAtOnce) {
    SceneData data;
    data.execs = {Group(
        "init", {Cmd("SetData", {"zero", "{{zero}}x"}, 0, 0),
                 Cmd("SetData", {"neg", "{{neg}}x"}, 0, -4), Cmd("SetData", {"late", "now"}, -1)})};
    Begin(data);
    // The leftover token is the proof of a single run. A second run would find the variable set
    // and make it "{{zero}}xx".
    EXPECT_EQ(Var("zero"), "{{zero}}x");
    EXPECT_EQ(Var("neg"), "{{neg}}x");
    EXPECT_EQ(Var("late"), "now");
}

TEST_F(RunTest, NestedRunOverwritesTheIndex) {
    SceneData data;
    data.execs = {
        Group("init", {Cmd("RunAction", {"inner"}, 0, 2), Cmd("SetData", {"after", "{{i}}"})}),
        Group("inner", {Cmd("SetData", {"in{{i}}", "x"}, 0, 3)})};
    Begin(data);
    EXPECT_EQ(Var("in2"), "x");
    EXPECT_EQ(Var("after"), "0");  // the last command wrote i = 0 again
    EXPECT_EQ(Count("Run action [inner]"), 2);
}

TEST_F(RunTest, DelayedCommandsDieWithTheLevel) {
    SceneData data;
    // A global is used because it can be read from the player after the scene is gone, which a
    // scene variable could not.
    data.execs = {Group("init", {Cmd("SetGlobal", {"late", "ran"}, 0.5f)})};
    Begin(data);
    level->Destroy();
    // One second is well past the 0.5 second delay, so the default can only mean that the command
    // was dropped.
    driver.Advance(1.0f);
    EXPECT_EQ(Puzzle::Player::GetGlobal("late", "never"), "never");
}

TEST_F(RunTest, DelayedCommandSurvivesTheGroupAndRunsOnTheActiveScene) {
    SceneData data;
    data.execs = {Group("init", {Cmd("SetGlobal", {"late", "ran"}, 0.5f)})};
    Begin(data);
    EXPECT_EQ(Puzzle::Player::GetGlobal("late", "none"), "none");
    // The init group ended long before this, so the command does not depend on its group still
    // running.
    driver.Advance(0.6f);
    EXPECT_EQ(Puzzle::Player::GetGlobal("late", "none"), "ran");
}

TEST_F(RunTest, GroupRunningItselfStopsAtTheDepthLimitWithOneLine) {
    SceneData data;
    // Two self-calls a level would be 2^64 runs without the limit.
    data.execs = {Group("loop", {Cmd("SetData", {"depth", "{{depth}}."}),
                                 Cmd("RunAction", {"loop"}), Cmd("RunAction", {"loop"})}),
                  Group("init", {Cmd("SetData", {"depth", ""})}),
                  Group("other", {Cmd("SetData", {"ok", "1"})})};
    Begin(data);
    log.Clear();
    scene->Run("loop");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("[loop]"), std::string::npos) << log.Lines()[0];
    // Equality shows that reaching the limit ends the whole run. If only the deepest call were
    // refused, the second call at each level would still go ahead and add further dots.
    EXPECT_EQ(Var("depth").size(), static_cast<std::size_t>(Puzzle::Core::Scene::kMaxRunDepth));
    log.Clear();
    scene->Run("other");  // the next run starts afresh
    EXPECT_EQ(log.Lines(), (Strings{"Run action [other]"}));
}

// The line names the level, the group and the command's place as lint counts them, also
// for a nested group and a delayed command.
TEST_F(RunTest, CommandMissingAnArgumentIsSkippedWithOneLineSayingWhere) {
    // Each skipped command leaves its line at the point where it was reached, so the inner group's
    // line comes before that group's own closing line.
    SceneData data;
    data.execs = {
        Group("init", {Cmd("SetVisible", {"Door"}), Cmd("MoveObject", {"Door", "Door", "soon"}),
                       Cmd("RunAction", {"inner"}), Cmd("DownloadGlobal", {"g", "v"}),
                       Cmd("SetData", {"after", "1"}), Cmd("SetVisible", {"Door"}, 0.5f)}),
        Group("inner", {Cmd("SetData", {"x"})})};
    // The object exists, so that the arguments are the only thing wrong with these commands.
    Add("Door");
    Begin(data);
    EXPECT_EQ(log.Lines(),
              (Strings{"Level: group \"init\", executor 0, command 0: SetVisible: argument 2 "
                       "(flag) is missing; the command is skipped.",
                       "Level: group \"init\", executor 0, command 1: MoveObject: argument 3 "
                       "(seconds) is not a number: \"soon\"; the command is skipped.",
                       "Level: group \"inner\", executor 0, command 0: SetData: argument 2 "
                       "(value) is missing; the command is skipped.",
                       "Run action [inner]",
                       "Level: group \"init\", executor 0, command 3: DownloadGlobal: argument 3 "
                       "(default) is missing; the command is skipped.",
                       "Run action [init]"}));
    // A missing flag is not read as false: the door would then be hidden.
    EXPECT_TRUE(level->FindChild("Door")->ActiveSelf());
    EXPECT_EQ(Var("after"), "1");
    log.Clear();
    world.Step(0.6f);
    // The arguments of the delayed command are checked when it is due, not when it is scheduled,
    // since the list above has no line for it. By then its place in the group is no longer given,
    // only the group's name.
    EXPECT_EQ(log.Lines(), (Strings{"Level: group \"init\" (delayed): SetVisible: argument 2 "
                                    "(flag) is missing; the command is skipped."}));
}

}  // namespace
}  // namespace ScriptTest
