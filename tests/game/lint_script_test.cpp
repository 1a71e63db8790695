// The level-script lint: every kind of finding on a small faulty script, none on a clean one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "authoring/script_lint.h"
#include "core/game.h"
#include "game/register_types.h"
#include "support/lint_read.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using Puzzle::Core::LintIssue;
using Puzzle::Core::LintScript;
using Puzzle::Core::LintTemplate;
using Puzzle::Core::NamesCanMatch;

// Keeps the order of the issues, so comparing the result with a list checks wording, number and
// order at once.
Strings Lines(const std::vector<LintIssue>& issues) {
    Strings out;
    for (const LintIssue& issue : issues)
        out.push_back(issue.ToString());
    return out;
}

// A script in which each reference resolves, partly through placeholders. It has two condition
// groups and three exec groups, so whatever a test appends to it is reported as condition group 2
// or exec group 3; adding a group here shifts those numbers in the expected lines.
SceneData CleanScript() {
    SceneData data;
    // Nothing in the script gives the item "key", and that alone is no finding: an item that is
    // not given is reported only when its name is close to one that is.
    data.conditions = {Conditions("hasKey", {Is("HasItem", {"key"})}),
                       Conditions("slot{{n}}", {Is("GetData", {"slot", "{{n}}"})})};
    // "open{{n}}" can fill to the group "open1", and the executor's condition "slot3" is met by
    // the condition group "slot{{n}}". Both n and slot are set in "init", so the reads have a
    // writer too.
    data.execs = {
        Group("init", {When("", {Cmd("SetData", {"n", "1"}), Cmd("RunAction", {"open{{n}}"}),
                                 Cmd("SetData", {"slot", "3"})})}),
        Group("open1", {When("hasKey", {Cmd("SetVisible", {"Door", "false"}),
                                        Cmd("MoveObject", {"Box", "Door/Frame", "0.5"}),
                                        Cmd("PlaySound", {"click"})})}),
        Group("door", {When("slot3", {Cmd("CallPuzzler", {"P"}), Cmd("StopSound")})})};
    return data;
}

// Covers fields that must stay quiet: an empty downAction runs nothing, endAction "open{{n}}" can
// match "open1", and the clickAction of Engine.Button is not read as a group name because the
// component is not one of the game's. Frame sits below Door so that the script's path "Door/Frame"
// resolves.
const char* kTemplate = R"({
  "name": "Level_1",
  "components": [{"type": "Puzzle.Core.Scene"}],
  "children": [
    {"name": "Door", "children": [{"name": "Frame"}],
     "components": [{"type": "Puzzle.Elements.Clicker", "clickAction": "door", "downAction": ""}]},
    {"name": "Box", "components": [{"type": "Puzzle.Elements.Mover", "endAction": "open{{n}}"}]},
    {"name": "Button", "components": [{"type": "Engine.Button", "clickAction": "not a group field"}]}
  ]
})";

TEST(LintTest, CleanScriptAndTemplateHaveNoFindings) {
    Puzzle::RegisterGameTypes();
    std::string error;
    const auto level = LintRead::ReadTemplate(kTemplate, "Level_1.json", &error);
    ASSERT_TRUE(level) << error;
    // The message is built only when the check fails, so the second lint run happens just to print
    // the unexpected findings.
    EXPECT_TRUE(LintScript(CleanScript(), &*level).empty())
        << ::testing::PrintToString(Lines(LintScript(CleanScript(), &*level)));
}

// Starts from the clean script and appends one bad condition group and one bad exec group, so each
// expected line can only come from the appended parts.
TEST(LintTest, FaultyScriptGivesOneLinePerFaultWithItsPlace) {
    SceneData data = CleanScript();
    // The repeated name makes the group unreachable, yet its conditions are still checked one by
    // one. "hasitem" differs from the real name in case only, which is enough to make it unknown.
    data.conditions.push_back(Conditions("hasKey", {Is("hasitem", {"key"}), Is("GetData", {"k"})}));
    // Again a repeated name whose commands are still checked. "opn" gets no suggestion, as the
    // nearest group, "open1", is two letters away. The last command runs 3 times, 1e30 s apart and
    // with no first delay, so its last run would wait 2 x 1e30 s; that is the 2e+30 in the
    // expected line.
    data.execs.push_back(Group(
        "door",
        {When("hasCoin", {Cmd("setvisible", {"Door", "true"}), Cmd("Teleport", {"Door"}),
                          Cmd("SetVisible", {"Door"}), Cmd("RunAction", {"close{{n}}x"}),
                          Cmd("RunAction", {"opn"}), Cmd("MoveObject", {"Box", "Door", "soon"}),
                          Cmd("MoveObject", {"Box", "Door", "1e30"}),
                          Cmd("SetData", {"a", "b"}, 0, 3, 1e30f)})}));
    // Without a template there are no node findings, so "Door" and "Box" pass here. Condition
    // groups are reported before exec groups, each in script order, and a repeated name comes
    // before the faults inside its group.
    EXPECT_EQ(
        Lines(LintScript(data, nullptr)),
        (Strings{
            "condition group 2 \"hasKey\": defined again (first as condition group 0); only the "
            "first can be tested",
            "condition group 2 \"hasKey\", condition 0: unknown condition \"hasitem\" (did you "
            "mean \"HasItem\"?)",
            "condition group 2 \"hasKey\", condition 1: GetData reads 2 arguments (key, value); "
            "the condition gives 1",
            "exec group 3 \"door\": defined again (first as exec group 2); only the first can run",
            "exec group 3 \"door\", executor 0: condition group \"hasCoin\" is not defined; the "
            "executor never runs",
            "exec group 3 \"door\", executor 0, command 0: unknown action \"setvisible\" (did you "
            "mean \"SetVisible\"?)",
            "exec group 3 \"door\", executor 0, command 1: unknown action \"Teleport\"",
            "exec group 3 \"door\", executor 0, command 2: SetVisible reads 2 arguments (node, "
            "flag); the command gives 1",
            "exec group 3 \"door\", executor 0, command 3: RunAction runs group \"close{{n}}x\", "
            "which no group name can match",
            "exec group 3 \"door\", executor 0, command 4: RunAction runs group \"opn\", which no "
            "group name can match",
            "exec group 3 \"door\", executor 0, command 5: MoveObject seconds \"soon\" is not a "
            "number",
            "exec group 3 \"door\", executor 0, command 6: MoveObject seconds \"1e30\" is longer "
            "than a day; the command is skipped",
            "exec group 3 \"door\", executor 0, command 7: a delay of 2e+30 s is not a wait a "
            "level can mean; the scene skips that run",
        }));
}

// The Scene component sits on a child instead of the root. Door is therefore beside the scene's
// object and cannot be found by a command, although the template contains it.
TEST(LintTest, TemplateNodesAndGroupFieldsAreChecked) {
    Puzzle::RegisterGameTypes();
    // The clickAction "dor" gets no suggestion, because the script defines only "init" and Door is
    // an object, not a group.
    const std::string faulty = R"({
      "name": "Level_1",
      "children": [
        {"name": "Door", "children": [{"name": "Frame"}],
         "components": [{"type": "Puzzle.Elements.Clicker", "clickAction": "dor"}]},
        {"name": "Scene", "components": [{"type": "Puzzle.Core.Scene"}],
         "children": [{"name": "Box"}]}
      ]
    })";
    std::string error;
    const auto level = LintRead::ReadTemplate(faulty, "Level_1.json", &error);
    ASSERT_TRUE(level) << error;
    SceneData data;
    // Commands 1 and 4 are the quiet ones: Box is below the scene, and "B{{n}}" can fill to "Box".
    // "Slot{{n}}" has no object it could fill to. In command 2 the node "this" is accepted and
    // only the target "Box/Lid" is reported, since Box has no child. The last command gives {{n}}
    // a writer.
    data.execs = {Group(
        "init", {Cmd("SetVisible", {"Door", "true"}), Cmd("SetVisible", {"Box", "true"}),
                 Cmd("PlaceObject", {"this", "Box/Lid"}), Cmd("SetVisible", {"Slot{{n}}", "true"}),
                 Cmd("SetVisible", {"B{{n}}", "true"}), Cmd("SetData", {"n", "1"})})};
    // Nodes are searched below the scene's own object only.
    EXPECT_EQ(
        Lines(LintScript(data, &*level)),
        (Strings{
            "exec group 0 \"init\", executor 0, command 0: SetVisible node \"Door\" names no "
            "object of the template",
            "exec group 0 \"init\", executor 0, command 2: PlaceObject target \"Box/Lid\" names no "
            "object of the template",
            "exec group 0 \"init\", executor 0, command 3: SetVisible node \"Slot{{n}}\" names no "
            "object of the template",
            "/children/0/components/0/clickAction: group \"dor\" is not defined in the script"}));
    // Template findings follow those of the script, so the last issue is the one for the clicker
    // and must carry the flag.
    EXPECT_TRUE(LintScript(data, &*level).back().fromTemplate);
}

TEST(LintTest, NestedTemplatesAddTheirObjectsOrTurnNodeChecksOff) {
    Puzzle::RegisterGameTypes();
    // The first child renames the nested template to Lock1, adds the child Extra and overrides a
    // field of its Dial. The second names a template that the test does not provide, which leaves
    // the whole tree incomplete.
    const std::string outer = R"({"name": "Level", "components": [{"type": "Puzzle.Core.Scene"}],
      "children": [{"template": "Prefab/Lock", "name": "Lock1", "children": [{"name": "Extra"}],
                    "overrides": [{"object": "Dial", "component": "Puzzle.Elements.Clicker",
                                   "fields": {"clickAction": "turn"}}]},
                   {"template": "Prefab/Missing"}]})";
    // Runs on the resources before the template is read. The text is stored with the .json ending,
    // while the template refers to it without one.
    auto lock = [](Engine::Resources& resources) {
        resources.AddText("Prefab/Lock.json", R"({"name": "Lock", "children": [{"name": "Dial",
            "components": [{"type": "Puzzle.Elements.Clicker"}]}]})");
    };
    std::string error;
    const auto level = LintRead::ReadTemplate(outer, "Level.json", &error, lock);
    ASSERT_TRUE(level) << error;
    // The nested tree is merged under the name given by the outer template: Dial comes from the
    // nested text and Extra from the outer one, and the nested root's own name "Lock" is no longer
    // found.
    EXPECT_TRUE(level->HasNode("Lock1/Dial"));
    EXPECT_TRUE(level->HasNode("Lock1/Extra"));
    EXPECT_FALSE(level->HasNode("Lock"));
    // Prefab/Missing could hold objects of any name, so the tree must not be taken as the full
    // list of nodes.
    EXPECT_FALSE(level->complete);
    SceneData data;
    // No object is called "Anything", but with an incomplete tree this gives no finding.
    data.execs = {Group("init", {Cmd("SetVisible", {"Anything", "true"})})};
    const auto issues = LintScript(data, &*level);
    // An ASSERT, because the lines below index both issues. The first is placed at the override in
    // the outer template, where the field was written, and not at the Dial of the nested one. Of
    // the second only its being a warning is checked.
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(
        issues[0].ToString(),
        "/children/0/overrides/0/fields/clickAction: group \"turn\" is not defined in the script");
    EXPECT_TRUE(issues[1].warning) << issues[1].ToString();
}

TEST(LintTest, NestedTemplatePathsFollowTheEnginesRules) {
    // The lint reads nested templates through the engine's resources: a path the game loads
    // ("." segments and all) is read, one it refuses is not.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("puzzlebox_lint_paths_" + std::to_string(::getpid()));
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    std::filesystem::create_directories(root / "Prefab");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the first read.
    std::ofstream(root / "Prefab" / "Lock.json")
        << R"({"name": "Lock", "children": [{"name": "Dial"}]})";
    // "Prefab/../Prefab/Lock" leads to the same file on disk as "Prefab/./Lock" and is refused all
    // the same: the path's form decides, not whether a file can be reached.
    for (const auto& [path, loads] : {std::pair<std::string, bool>{"Prefab/./Lock", true},
                                      {"Prefab/../Prefab/Lock", false},
                                      {"/Prefab/Lock", false}}) {
        SCOPED_TRACE(path);
        const std::string outer =
            R"({"name": "Level", "children": [{"template": ")" + path + R"(", "name": "Lock1"}]})";
        std::string error;
        // The empty braces add no text to the resources, so the nested template can only come from
        // the directory passed as root.
        const auto level = LintRead::ReadTemplate(outer, "Level.json", &error, {}, root);
        ASSERT_TRUE(level) << error;
        // A refused nested path does not fail the read of the outer template. It shows only in
        // Dial not being found and in the tree being marked incomplete, so both are checked for
        // each path.
        EXPECT_EQ(level->HasNode("Lock1/Dial"), loads);
        EXPECT_EQ(level->complete, loads);
    }
    std::filesystem::remove_all(root);
}

// Goes through the kinds of name a script can misspell: items, puzzles, condition groups, nodes
// and exec groups, the last both in a command and in a template field. Each suggestion must come
// from names of its own kind, so "paintig" leads to the group "painting" and not to the object
// "Painting".
TEST(LintTest, EveryMisspeltNameGetsTheNameMeant) {
    const std::string json = R"({"name": "Level_1", "components": [{"type": "Puzzle.Core.Scene"}],
      "children": [{"name": "Darkness"},
                   {"name": "Painting", "components": [{"type": "Puzzle.Elements.Clicker",
                                                        "clickAction": "paintig"}]}]})";
    std::string error;
    const auto level = LintRead::ReadTemplate(json, "Level_1.json", &error);
    ASSERT_TRUE(level) << error;
    SceneData data;
    // "keys" is close to the item "key" and "Levl_1" to the puzzle "Level_1", both provided by the
    // "painting" group. "coin" is not given either, but it resembles nothing that is, so it gets
    // no line.
    data.conditions = {Conditions(
        "hasKey", {Is("HasItem", {"keys"}), Is("Completed", {"Levl_1"}), Is("HasItem", {"coin"})})};
    // The wrong names are one letter off, except "hasKye", which has two letters swapped.
    // RemoveItem is checked against the given items just as the HasItem condition is.
    data.execs = {
        Group("painting", {When("", {Cmd("AddItem", {"key"}), Cmd("Complete", {"Level_1"})})}),
        Group("lamp",
              {When("hasKye", {Cmd("SetVisible", {"Darknes", "false"}),
                               Cmd("RunAction", {"paintng"}), Cmd("RemoveItem", {"kee"})})})};
    EXPECT_EQ(
        Lines(LintScript(data, &*level)),
        (Strings{
            "condition group 0 \"hasKey\", condition 0: item \"keys\" is never given by this "
            "script (did you mean \"key\"?)",
            "condition group 0 \"hasKey\", condition 1: puzzle \"Levl_1\" is never completed by "
            "this script (did you mean \"Level_1\"?)",
            "exec group 1 \"lamp\", executor 0: condition group \"hasKye\" is not defined; the "
            "executor never runs (did you mean \"hasKey\"?)",
            "exec group 1 \"lamp\", executor 0, command 0: SetVisible node \"Darknes\" names no "
            "object of the template (did you mean \"Darkness\"?)",
            "exec group 1 \"lamp\", executor 0, command 1: RunAction runs group \"paintng\", "
            "which no group name can match (did you mean \"painting\"?)",
            "exec group 1 \"lamp\", executor 0, command 2: item \"kee\" is never given by this "
            "script (did you mean \"key\"?)",
            "/children/1/components/0/clickAction: group \"paintig\" is not defined in the script "
            "(did you mean \"painting\"?)",
        }));
}

// Clip names are taken from the Puzzle.Audio component, and a PlaySound is compared with them.
TEST(LintTest, SoundsAreTheSoundPlayersClips) {
    const std::string json = R"({"name": "Shell", "components": [{"type": "Engine.AudioSource"},
      {"type": "Puzzle.Audio", "clips": [{"name": "click"}, {"name": "door"}]}]})";
    std::string error;
    const auto level = LintRead::ReadTemplate(json, "Shell.json", &error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->sounds, (Strings{"click", "door"}));
    SceneData data;
    data.execs = {Group("init", {When("", {Cmd("PlaySound", {"clik"}), Cmd("PlaySound", {"door"}),
                                           Cmd("PlaySound", {"{{s}}"})})})};
    // Gives {{s}} a writer, or reading it would be a finding of its own. Being inserted at the
    // front, it moves the misspelt clip from command 0 to command 1, the place the expected line
    // names.
    data.execs[0].execs[0].cmds.insert(data.execs[0].execs[0].cmds.begin(),
                                       Cmd("SetData", {"s", "door"}));
    // Only "clik" is reported: "door" is a clip, and "{{s}}" could fill to either one.
    EXPECT_EQ(Lines(LintScript(data, &*level)),
              (Strings{"exec group 0 \"init\", executor 0, command 1: PlaySound clip \"clik\" is "
                       "not one of the sound player's; nothing plays (did you mean \"click\"?)"}));
}

TEST(LintTest, NamesWithPlaceholdersMatchWhatTheyCanFillTo) {
    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // A placeholder may fill to nothing, so "open{{n}}" matches "open" and "a{{x}}b{{y}}c" matches
    // "abc". The text around it must appear in order: "{{a}}-{{b}}" needs the hyphen that "xy"
    // lacks, and "a{{x}}b" cannot become "ba". "{{a b}}" has a space inside and is not a
    // placeholder, so it is compared as plain text.
    const Case cases[] = {
        {"open", "open", true},       {"open", "Open", false},        {"open{{n}}", "open2", true},
        {"open{{n}}", "open", true},  {"open{{n}}", "close2", false}, {"{{a}}-{{b}}", "x-y", true},
        {"{{a}}-{{b}}", "xy", false}, {"a{{x}}b{{y}}c", "abc", true}, {"a{{x}}b", "ba", false},
        {"slot{{n}}", "{{m}}", true}, {"{{a b}}", "x", false},
    };
    // Either side may hold the placeholders, so each pair is tried both ways round and must give
    // the same answer.
    for (const Case& c : cases) {
        EXPECT_EQ(NamesCanMatch(c.a, c.b), c.match) << c.a << " ~ " << c.b;
        EXPECT_EQ(NamesCanMatch(c.b, c.a), c.match) << c.b << " ~ " << c.a;
    }
}

// A group that runs itself at once: the run would be cut at 64 nested runs.
TEST(LintTest, GroupsThatRunThemselvesWithoutADelayAreFound) {
    SceneData data;
    // Nothing writes "left", but without a template such reads give no note, so only the rings are
    // reported.
    data.conditions = {Conditions("more", {Is("GetData", {"left", "yes"})})};
    // "spin" runs itself directly, while "ping" and "pong" run each other. The delay of one second
    // takes "tick" out of the search, since its next run starts later and not inside the current
    // one.
    data.execs = {
        Group("spin", {Cmd("SetData", {"a", "1"}), Cmd("RunAction", {"spin"})}),
        Group("ping", {Cmd("RunAction", {"pong"})}),
        Group("pong", {When("more", {Cmd("RunAction", {"ping"})})}),
        Group("tick", {Cmd("RunAction", {"tick"}, 1.0f)}),  // a delay between: a timer
        Group("n{{i}}", {Cmd("RunAction", {"n{{i}}"})})};   // placeholders are not followed
    // The ring of two groups is reported once. Followed from "ping", it closes at the command in
    // "pong", so the finding is placed there. Its wording adds the condition because the executor
    // in "pong" depends on "more"; "spin" has no condition to stop it.
    EXPECT_EQ(
        Lines(LintScript(data, nullptr)),
        (Strings{"exec group 0 \"spin\", executor 0, command 1: RunAction: the group runs "
                 "itself with no delay between; the run is cut at 64 nested runs and the rest "
                 "of the outer groups dropped; give the RunAction a delay",
                 "exec group 2 \"pong\", executor 0, command 0: RunAction: the group runs "
                 "itself through \"ping\" -> \"pong\" -> \"ping\" with no delay between; the "
                 "run is cut at 64 nested runs and the rest of the outer groups dropped (unless "
                 "a condition stops it first); give the RunAction a delay"}));
    EXPECT_TRUE(LintScript(data, nullptr).back().warning) << "a condition may stop the ring";
}

// A group that schedules itself more than once a run multiplies its waiting runs.
TEST(LintTest, GroupsThatScheduleThemselvesMoreThanOnceAreWarnedAbout) {
    SceneData data;
    // Runs are counted for the whole group: "init" has two commands that run once each, "burst"
    // one command that runs 3 times. With two runs per run the waiting ones double each round, so
    // a single start gives 8192 after 13 rounds and would pass 10000 in the 14th. "tick" leaves
    // one waiting run behind and stays level.
    data.execs = {
        Group("init", {Cmd("RunAction", {"init"}, 0.001f), Cmd("RunAction", {"init"}, 0.001f)}),
        Group("burst", {Cmd("RunAction", {"burst"}, 0.5f, 3)}),
        Group("tick", {Cmd("RunAction", {"tick"}, 1.0f)})};  // a timer: once
    const auto issues = LintScript(data, nullptr);
    // One finding per group, placed at its first self-scheduling command, even where a second
    // command adds to the count. The delays keep both groups out of the check for runs without a
    // delay.
    EXPECT_EQ(Lines(issues),
              (Strings{"exec group 0 \"init\", executor 0, command 0: RunAction: the group "
                       "schedules itself 2 times a run, so its waiting runs multiply at every "
                       "run until 10000 wait and the rest are dropped; schedule it once",
                       "exec group 1 \"burst\", executor 0, command 0: RunAction: the group "
                       "schedules itself 3 times a run, so its waiting runs multiply at every "
                       "run until 10000 wait and the rest are dropped; schedule it once"}));
    for (const auto& issue : issues)
        EXPECT_TRUE(issue.warning);
}

// Drop targets that can never be hit, and sequencers without a pace.
TEST(LintTest, TemplateComponentsThatCannotWorkAreFound) {
    Puzzle::RegisterGameTypes();
    // Tilted shows that a small rotation is no obstacle, unlike the half turn of Upside and the
    // negative scale of Flipped. Lights lacks actionDuration, while Tune and Chimes set it, Chimes
    // inside a "fields" object, so that both ways of writing a field are read.
    const std::string level = R"({
      "name": "Level_1", "components": [{"type": "Puzzle.Core.Scene"}],
      "children": [
        {"name": "Flipped", "rect": {"scale": [-1, 1]},
         "components": [{"type": "Puzzle.Elements.Dropper"}]},
        {"name": "Upside", "rect": {"rotation": 180},
         "components": [{"type": "Puzzle.Elements.Cell"}]},
        {"name": "Tilted", "rect": {"rotation": 10},
         "components": [{"type": "Puzzle.Elements.Dropper"}]},
        {"name": "Lights", "components": [
          {"type": "Puzzle.Puzzles.SequencerLooper", "answer": [1], "numChildren": 2}]},
        {"name": "Tune", "components": [
          {"type": "Puzzle.Puzzles.SequencerPlayer", "answer": [1], "actionDuration": 0.4}]},
        {"name": "Chimes", "components": [{"type": "Puzzle.Puzzles.SequencerPlayer",
          "fields": {"answer": [1], "actionDuration": 0.3}}]}
      ]
    })";
    std::string error;
    const auto lint = LintRead::ReadTemplate(level, "Level_1.json", &error);
    ASSERT_TRUE(lint) << error;
    // With an empty script the findings can only be about the components. Lights has no
    // actionDuration to point at, so its finding is placed at the "type" of the component.
    EXPECT_EQ(Lines(LintScript(SceneData{}, &*lint)),
              (Strings{"/children/0/components/0/type: Dropper on an object mirrored (a negative "
                       "scale): drops can never hit it; turn or flip its picture instead",
                       "/children/1/components/0/type: Cell on an object turned round: drops can "
                       "never hit it; turn or flip its picture instead",
                       "/children/3/components/0/type: actionDuration of "
                       "Puzzle.Puzzles.SequencerLooper is not above zero; set the seconds each "
                       "step lasts"}));
}

}  // namespace
}  // namespace ScriptTest

namespace {

// The lint's node lookup finds what the engine's deep lookup finds: a path from any object
// below the scene's, each step the first child of that name.
TEST(LintTest, NodeLookupTakesTheFirstChildOfANameAsTheEngineDoes) {
    Puzzle::RegisterGameTypes();
    // The scene is on Room, so the search covers what lies below Room and leaves out Room itself
    // and its sibling Outside. The two shelves share a name on purpose, with different children.
    const std::string json = R"({"name": "Level", "children": [
      {"name": "Room", "components": [{"type": "Puzzle.Core.Scene"}], "children": [
        {"name": "Shelf", "children": [{"name": "Book"}]},
        {"name": "Shelf", "children": [{"name": "Vase"}]},
        {"name": "Desk", "children": [{"name": "Drawer", "children": [{"name": "Key"}]}]}]},
      {"name": "Outside"}]})";
    std::string error;
    Engine::World world;
    // Calls the reader directly with the templates of a real world, without the LintRead helper
    // the other tests go through.
    const auto level =
        Puzzle::Core::ReadLintTemplate(world.GetTemplates(), json, "Level.json", &error);
    ASSERT_TRUE(level) << error;
    // A path may start at any depth, so "Drawer/Key" is found without "Desk". From there each step
    // must be a direct child: the empty step in "Desk//Key" matches nothing. "S{{n}}elf" fills to
    // "Shelf" with "h", and "this" is accepted although no object has that name.
    const std::pair<const char*, bool> cases[] = {
        {"Shelf/Book", true}, {"Shelf/Vase", false},  // the second shelf is never reached
        {"Drawer/Key", true}, {"Desk/Drawer/Key", true},
        {"Key", true},        {"Desk//Key", false},
        {"Outside", false},  // beside the scene's object
        {"Room", false},      {"Drawer/Lock", false},
        {"S{{n}}elf", true},  {"Nothing{{n}}", false},
        {"this", true},
    };
    for (const auto& [node, found] : cases)
        EXPECT_EQ(level->HasNode(node), found) << node;
}

}  // namespace
