// `ordtool lint` end to end: scripts as JSON and as ord files, with and without a template,
// and its exit codes.
#include "authoring/json_form.h"
#include "ordtool_run.h"
#include "records/serializer.h"

namespace {

// A script without findings, shared by several tests, so a change here reaches them all. Its group
// "door" is what kTemplate's clicker runs, "Door" is an object there, and "hasKey" also serves the
// hint stages further down.
const char* kCleanScript = R"({
  "type": "scene_data",
  "conditions": [{"name": "hasKey", "conditions": [{"name": "HasItem", "args": ["key"]}]}],
  "execs": [
    {"name": "init", "execs": [{"cmds": [{"name": "PlaySound", "args": ["Click"]}]}]},
    {"name": "door", "execs": [{"condition": "hasKey", "cmds": [
      {"name": "RemoveItem", "args": ["key"]},
      {"name": "PlayMovie", "args": ["Door", "Open"]},
      {"name": "SwitchScene", "args": ["Level_2"], "delay": 1.5}]}]}
  ]
})";

// Well-formed JSON that converts to a document, so its four mistakes are ones of meaning: an
// undefined condition group, an action in the wrong case, a group "opn" that does not exist, and a
// second "init".
const char* kFaultyScript = R"({
  "type": "scene_data",
  "execs": [
    {"name": "init", "execs": [{"condition": "hasKey", "cmds": [
      {"name": "playMovie", "args": ["Door", "Open"]},
      {"name": "RunAction", "args": ["opn"]}]}]},
    {"name": "init"}
  ]
})";

// Its clicker needs a script with a group "door". It has no object called "Window", which the node
// check test relies on.
const char* kTemplate = R"({
  "name": "Level_1",
  "components": [{"type": "Puzzle.Core.Scene"}],
  "children": [{"name": "Door",
                "components": [{"type": "Puzzle.Elements.Clicker", "clickAction": "door"}]}]
})";

using LintCliTest = OrdtoolTest;

TEST_F(LintCliTest, CleanScriptPrintsNothingAndExitsZero) {
    WriteText("level.json", kCleanScript);
    WriteText("Level_1.json", kTemplate);
    const ToolRun run = Run({"lint", Path("level.json"), "--template", Path("Level_1.json")});
    EXPECT_EQ(run.exit, 0) << run.out << run.err;
    // Findings are printed to standard output, so it must be empty; the error stream only helps to
    // explain a failure.
    EXPECT_EQ(run.out, "");
}

TEST_F(LintCliTest, FaultyOrdFileGivesOneLineEachAndExitsOne) {
    std::vector<OrdTool::JsonError> errors;
    const auto document = OrdTool::FromJson(OrdTool::Json::parse(kFaultyScript), errors);
    // The check must stop the test here, since the next line dereferences the document.
    ASSERT_TRUE(document) << (errors.empty() ? "" : errors[0].ToString());
    // The ord form is written from the same document. Its findings name a place by group, executor
    // and command index, without the line and column that JSON files get.
    WriteBytes("level.ord", OrdTool::ToBytes(*document));
    WriteText("Level_1.json", R"({"name": "L", "components": [{"type": "Puzzle.Core.Scene"},
        {"type": "Puzzle.Elements.Clicker", "clickAction": "close"}]})");

    const ToolRun run = Run({"lint", Path("level.ord"), "--template", Path("Level_1.json")});
    EXPECT_EQ(run.exit, 1);
    const std::string script = Path("level.ord") + ": ";
    // The whole output is compared, so the order counts too: the script's findings by group and
    // command, then the template's. The commands of executor 0 are still checked although its
    // missing condition means it never runs.
    EXPECT_EQ(
        run.out,
        script +
            "exec group 0 \"init\", executor 0: condition group \"hasKey\" is not defined; "
            "the executor never runs\n" +
            script +
            "exec group 0 \"init\", executor 0, command 0: unknown action \"playMovie\" (did "
            "you mean \"PlayMovie\"?)\n" +
            script +
            "exec group 0 \"init\", executor 0, command 1: RunAction runs group \"opn\", "
            "which no group name can match\n" +
            script +
            "exec group 1 \"init\": defined again (first as exec group 0); only the first "
            "can run\n" +
            Path("Level_1.json") +
            ":2:60: /components/1/clickAction: group \"close\" is not defined in the script\n");
}

TEST_F(LintCliTest, NodeChecksNeedTheTemplate) {
    WriteText("level.json", R"({"type": "scene_data", "execs": [{"name": "init", "execs": [
        {"cmds": [{"name": "SetVisible", "args": ["Window", "true"]}]}]}]})");
    WriteText("Level_1.json", kTemplate);
    // Alone, the script passes: without a template there are no objects to compare "Window" with.
    // The same file fails below once the template is given.
    EXPECT_EQ(Run({"lint", Path("level.json")}).exit, 0);
    const ToolRun run = Run({"lint", Path("level.json"), "--template", Path("Level_1.json")});
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("SetVisible node \"Window\" names no object of the template"),
              std::string::npos)
        << run.out;
}

TEST_F(LintCliTest, UnreadableInputAndUsageErrors) {
    // The file exists but breaks off inside an array, so the lint can report it as a finding and
    // exits 1. Exit code 2 is for the cases below, where a file is missing or the arguments are
    // wrong.
    WriteText("broken.json", "{\"type\": \"scene_data\", \"execs\": [");
    EXPECT_EQ(Run({"lint", Path("broken.json")}).exit, 1);  // a finding, with its place
    EXPECT_EQ(Run({"lint", Path("missing.ord")}).exit, 2);
    WriteText("level.json", kCleanScript);
    // The script is the clean one, so the 2 can only come from the missing template.
    EXPECT_EQ(Run({"lint", Path("level.json"), "--template", Path("missing.json")}).exit, 2);
    EXPECT_EQ(Run({"lint"}).exit, 2);
    // The option is there without its value; the next line gives an option the tool does not know.
    EXPECT_EQ(Run({"lint", Path("level.json"), "--template"}).exit, 2);
    EXPECT_EQ(Run({"lint", Path("level.json"), "--fast"}).exit, 2);
}

// A number past a double and nesting deep enough to overflow a recursive walk are errors
// with a place, for build and for lint (as the script and as the template), not a crash.
TEST_F(LintCliTest, HugeNumbersAndDeepNestingAreLocatedErrors) {
    // The line break puts the brackets on a line of their own, so a bracket's column is its count.
    // The outer object is level 1 and 255 brackets reach level 256, so bracket 256, at 2:256, is
    // the first one too deep.
    const std::string deep = "{\"type\": \"scene_data\", \"x\":\n" + std::string(100000, '[');
    const struct {
        std::string text, where;
    } cases[] = {
        {"{\"type\": \"scene_data\",\n \"execs\": [{\"name\": 1e400}]}",
         ":2:21: /: not valid JSON (number overflow parsing '1e400')"},
        {deep, ":2:256: /: not valid JSON (nested deeper than 256 levels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        WriteText("bad.json", c.text);
        ToolRun run = Run({"build", Path("bad.json"), "-o", Path("out.bin")});
        // The same file gives different codes: build cannot go on and exits 2 with the message on
        // the error stream, while lint counts it as a finding and exits 1.
        EXPECT_EQ(run.exit, 2);
        EXPECT_EQ(run.err, "ordtool: " + Path("bad.json") + c.where + "\n");
        run = Run({"lint", Path("bad.json")});
        EXPECT_EQ(run.exit, 1);
        EXPECT_NE(run.out.find(c.where), std::string::npos) << run.out;
        WriteText("level.json", kCleanScript);
        // Now the bad file is the template and the script is clean, so the failure must come from
        // the template.
        run = Run({"lint", Path("level.json"), "--template", Path("bad.json")});
        EXPECT_EQ(run.exit, 1);
        // The two streams are joined because this test leaves open which of them carries the
        // message.
        EXPECT_NE((run.out + run.err).find(c.where), std::string::npos) << run.out << run.err;
    }
}

}  // namespace

// The template is checked as the game loads it, every finding at once, each with its line
// and column; the script's findings follow with theirs.
struct LintCase {
    // Names the case in the trace of a failure.
    const char* what;
    const char* templateJson;  // one object under the level's children
    // Holds line, column, JSON path and message; the test adds the file path in front and the line
    // end.
    const char* finding;       // the line expected, after "Level_1.json:"
};

TEST_F(LintCliTest, EveryTemplateMistakeIsOneLocatedFinding) {
    std::filesystem::create_directories(Path("Prefab/Level"));
    std::filesystem::create_directories(Path("Sprites"));
    std::filesystem::create_directories(Path("Prefab/UI"));
    // This file makes "Sprites/lamp" the suggestion for the misspelled "Sprites/lmap"; sprites are
    // named without their extension.
    WriteText("Sprites/lamp.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    // The nested template has a child "Label" and no "Lable", so the last case's override finds
    // nothing to change.
    WriteText("Prefab/UI/Badge.json", R"({"name": "Badge", "children": [{"name": "Label"}]})");
    // The column is that of the value, even when the key is what is wrong. In the first case
    // "clikAction" begins at column 55 and its value "door" at 69, so the finding says 3:69.
    const LintCase cases[] = {
        {"misspelled field",
         R"({"components": [{"type": "Puzzle.Elements.Clicker", "clikAction": "door"}]})",
         "3:69: /children/0/components/0/clikAction: unknown field \"clikAction\" of "
         "Puzzle.Elements.Clicker (did you mean \"clickAction\"?)"},
        {"unknown type", R"({"components": [{"type": "Puzzle.Elements.Clickker"}]})",
         "3:28: /children/0/components/0/type: unknown type \"Puzzle.Elements.Clickker\" (did "
         "you mean \"Puzzle.Elements.Clicker\"?)"},
        {"wrong value kind", R"({"components": [{"type": "Engine.Text", "fontSize": "big"}]})",
         "3:55: /children/0/components/0/fontSize: expected an integer"},
        {"missing sprite",
         R"({"components": [{"type": "Engine.Image", "sprite": "Sprites/lmap"}]})",
         "3:54: /children/0/components/0/sprite: sprite \"Sprites/lmap\" was not found (did you "
         "mean \"Sprites/lamp\"?)"},
        {"missing sound",
         R"({"components": [{"type": "Engine.AudioSource", "clip": "Sounds/none"}]})",
         "3:58: /children/0/components/0/clip: audio clip \"Sounds/none\" was not found"},
        {"dangling reference",
         R"({"components": [{"type": "Engine.Button", "targetGraphic": "Lid"}]})",
         "3:62: /children/0/components/0/targetGraphic: no object at \"Lid\" in the template"},
        {"misspelled object key", R"({"nmae": "Lamp"})",
         "3:12: /children/0/nmae: unknown key \"nmae\" in an object (did you mean \"name\"?)"},
        {"missing nested template", R"({"template": "Prefab/UI/Badgee"})",
         "3:16: /children/0/template: template \"Prefab/UI/Badgee\" does not load "
         "(Prefab/UI/Badgee.json: no such template)"},
        {"override of nothing",
         R"({"template": "Prefab/UI/Badge", "overrides": [{"object": "Lable", "active": false}]})",
         "3:60: /children/0/overrides/0/object: no object at \"Lable\" in template "
         "\"Prefab/UI/Badge\""},
    };
    for (const LintCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("Prefab/Level/Level_1.json",
                  std::string("{\"name\": \"Level_1\", \"components\": [{\"type\": "
                              "\"Puzzle.Core.Scene\"}],\n\"children\": [\n  ") +
                      c.templateJson + "\n]}");
        const ToolRun run = Run({"lint", "--template", Path("Prefab/Level/Level_1.json")});
        EXPECT_EQ(run.exit, 1) << run.err;
        // An exact match also proves that a mistake brings no further findings in its wake.
        EXPECT_EQ(run.out, Path("Prefab/Level/Level_1.json") + ":" + c.finding + "\n");
    }
}

TEST_F(LintCliTest, OneRunNamesEveryMistakeOfATreeWithPlaces) {
    std::filesystem::create_directories(Path("game/Prefab/Level"));
    std::filesystem::create_directories(Path("game/Scripts"));
    // The scene names its script as "Scripts/Level_1", without the ".script.json" ending of the
    // file written next. That link is how the script gets checked against this level's objects.
    WriteText("game/Prefab/Level/Level_1.json", R"({"name": "Level_1",
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Scripts/Level_1"}],
  "children": [
    {"name": "Door", "components": [{"type": "Puzzle.Elements.Clicker", "clickAction": "door"}]},
    {"name": "Lamp", "components": [{"type": "Puzzle.Elements.Clicker", "clickActoin": "lamp"}]}
  ]})");
    // "Dor" can be recognised as a mistake, and "Door" suggested, only with the objects of the
    // level that uses this script.
    WriteText("game/Scripts/Level_1.script.json", R"({"type": "scene_data", "execs": [
  {"name": "door", "execs": [{"cmds": [
    {"name": "PlaySond", "args": ["door"]},
    {"name": "SetVisible", "args": ["Dor", "true"]}]}]}
]})");
    WriteText("game/Prefab/Broken.json", "{\"name\": \"x\",\n  \"children\": [}\n");
    const ToolRun run = Run({"lint", Path("game")});
    EXPECT_EQ(run.exit, 1);
    const std::string level = Path("game/Prefab/Level/Level_1.json");
    const std::string script = Path("game/Scripts/Level_1.script.json");
    // A script's findings follow those of the level that names it, and Broken.json comes last
    // although its name sorts before "Level". Command places point at the command's opening brace,
    // such as 3:5.
    EXPECT_EQ(run.out,
              level +
                  ":5:88: /children/1/components/0/clickActoin: unknown field \"clickActoin\" "
                  "of Puzzle.Elements.Clicker (did you mean \"clickAction\"?)\n" +
                  script +
                  ":3:5: exec group 0 \"door\", executor 0, command 0: unknown action "
                  "\"PlaySond\" (did you mean \"PlaySound\"?)\n" +
                  script +
                  ":4:5: exec group 0 \"door\", executor 0, command 1: SetVisible node \"Dor\" "
                  "names no object of the template (did you mean \"Door\"?)\n" +
                  Path("game/Prefab/Broken.json") +
                  ":2:16: /: not valid JSON (syntax error while parsing value - unexpected '}'; "
                  "expected '[', '{', or a literal)\n");
}

namespace {

TEST_F(LintCliTest, HintStagesNameGroupsTextsAndPicturesThatExist) {
    std::filesystem::create_directories(Path("game/Prefab/Level"));
    std::filesystem::create_directories(Path("game/Scripts"));
    std::filesystem::create_directories(Path("game/Loca"));
    std::filesystem::create_directories(Path("game/Help/Pic"));
    // The first column holds the ids that a stage's "text" refers to; "hint.dor" in the second run
    // is not among them.
    WriteText("game/Loca/Loca.csv", "id,en\nhint.door,Drag the key.\nhint.start,Look around.\n");
    WriteText("game/Help/Pic/L_1_door.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    // For Level_1 this is the level's own picture, shown by a stage that names none. The second
    // stage of the first run depends on it.
    WriteText("game/Help/Pic/L_1.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    WriteText("game/Scripts/Level_1.script.json", kCleanScript);
    // Writes the level anew around the given stages and lints the whole tree, so both runs differ
    // only in the stages and the files present.
    const auto level = [&](const std::string& stages) {
        WriteText("game/Prefab/Level/Level_1.json",
                  R"({"name": "Level_1", "components": [
  {"type": "Puzzle.Core.Scene", "configAsset": "Scripts/Level_1"},
  {"type": "Puzzle.UI.HintStages", "stages": [)" +
                      stages + R"(]}],
  "children": [{"name": "Door",
                "components": [{"type": "Puzzle.Elements.Clicker", "clickAction": "door"}]}]})");
        return Run({"lint", Path("game")});
    };
    // The last stage has an empty condition here, which avoids the warning that the second run
    // expects.
    ToolRun run =
        level(R"({"condition": "hasKey", "text": "hint.door", "picture": "Help/Pic/L_1_door"},
    {"condition": "", "text": "hint.start"})");
    EXPECT_EQ(run.exit, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");

    // Without a picture of its own a stage shows the level's single one, which must be there.
    std::filesystem::remove(Path("game/Help/Pic/L_1.svg"));
    // The first stage has three mistakes: its condition, its text and its picture. The second has
    // a valid condition and text, but being last it should have no condition, and its fallback
    // picture has just been removed.
    run = level(R"({"condition": "hasKye", "text": "hint.dor", "picture": "Help/Pic/L_9"},
    {"condition": "hasKey", "text": "hint.start"})");
    EXPECT_EQ(run.exit, 1);
    const std::string file = Path("game/Prefab/Level/Level_1.json");
    for (const char* want :
         {"/components/1/stages/0/condition: hint stage condition group \"hasKye\" is not "
          "defined in the script",
          "/components/1/stages/0/text: hint stage text \"hint.dor\" is not in the text table",
          "/components/1/stages/0/picture: hint stage picture \"Help/Pic/L_9\" not found",
          "/components/1/stages/1: hint stage without a picture, and the level's own "
          "\"Help/Pic/L_1\" is not there",
          "/components/1/stages/1: warning: the last hint stage has a condition"}) {
        // Only the path and message are searched for, so the line, the column and the order of the
        // findings are left open.
        EXPECT_NE(run.out.find(want), std::string::npos) << want << "\n" << run.out;
    }
}

}  // namespace
