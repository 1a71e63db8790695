// `ordtool lint` end to end: scripts as JSON and as ord files, with and without a template,
// and its exit codes.
#include "ordtool/json_form.h"
#include "ordtool_run.h"
#include "records/serializer.h"

namespace {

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

const char* kFaultyScript = R"({
  "type": "scene_data",
  "execs": [
    {"name": "init", "execs": [{"condition": "hasKey", "cmds": [
      {"name": "playMovie", "args": ["Door", "Open"]},
      {"name": "RunAction", "args": ["opn"]}]}]},
    {"name": "init"}
  ]
})";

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
    EXPECT_EQ(run.out, "");
}

TEST_F(LintCliTest, FaultyOrdFileGivesOneLineEachAndExitsOne) {
    std::vector<OrdTool::JsonError> errors;
    const auto document = OrdTool::FromJson(OrdTool::Json::parse(kFaultyScript), errors);
    ASSERT_TRUE(document) << (errors.empty() ? "" : errors[0].ToString());
    WriteBytes("level.ord", OrdTool::ToBytes(*document));
    WriteText("Level_1.json", R"({"name": "L", "components": [{"type": "Puzzle.Core.Scene"},
        {"type": "Puzzle.Elements.Clicker", "clickAction": "close"}]})");

    const ToolRun run = Run({"lint", Path("level.ord"), "--template", Path("Level_1.json")});
    EXPECT_EQ(run.exit, 1);
    const std::string script = Path("level.ord") + ": ";
    EXPECT_EQ(run.out,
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
                  ": /components/1/clickAction: group \"close\" is not defined in the script\n");
}

TEST_F(LintCliTest, NodeChecksNeedTheTemplate) {
    WriteText("level.json", R"({"type": "scene_data", "execs": [{"name": "init", "execs": [
        {"cmds": [{"name": "SetVisible", "args": ["Window", "true"]}]}]}]})");
    WriteText("Level_1.json", kTemplate);
    EXPECT_EQ(Run({"lint", Path("level.json")}).exit, 0);
    const ToolRun run = Run({"lint", Path("level.json"), "--template", Path("Level_1.json")});
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("SetVisible node \"Window\" names no object of the template"),
              std::string::npos)
        << run.out;
}

TEST_F(LintCliTest, UnreadableInputAndUsageErrors) {
    WriteText("broken.json", "{\"type\": \"scene_data\", \"execs\": [");
    EXPECT_EQ(Run({"lint", Path("broken.json")}).exit, 1);
    EXPECT_EQ(Run({"lint", Path("missing.ord")}).exit, 1);
    WriteText("level.json", kCleanScript);
    EXPECT_EQ(Run({"lint", Path("level.json"), "--template", Path("missing.json")}).exit, 1);
    EXPECT_EQ(Run({"lint"}).exit, 2);
    EXPECT_EQ(Run({"lint", Path("level.json"), "--template"}).exit, 2);
    EXPECT_EQ(Run({"lint", Path("level.json"), "--fast"}).exit, 2);
}

// A number past a double and nesting deep enough to overflow a recursive walk are errors
// with a place, for build and for lint (as the script and as the template), not a crash.
TEST_F(LintCliTest, HugeNumbersAndDeepNestingAreLocatedErrors) {
    const std::string deep = "{\"type\": \"scene_data\", \"x\":\n" + std::string(100000, '[');
    const struct {
        std::string text, where;
    } cases[] = {
        {"{\"type\": \"scene_data\",\n \"execs\": [{\"name\": 1e400}]}",
         "line 2, column 21: number overflow parsing '1e400'"},
        {deep, "line 2, column 256: nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        WriteText("bad.json", c.text);
        ToolRun run = Run({"build", Path("bad.json"), "-o", Path("out.bin")});
        EXPECT_EQ(run.exit, 2);
        EXPECT_EQ(run.err, "ordtool: " + Path("bad.json") + ": not valid JSON: " + c.where + "\n");
        run = Run({"lint", Path("bad.json")});
        EXPECT_EQ(run.exit, 1);
        EXPECT_NE(run.out.find(c.where), std::string::npos) << run.out;
        WriteText("level.json", kCleanScript);
        run = Run({"lint", Path("level.json"), "--template", Path("bad.json")});
        EXPECT_EQ(run.exit, 1);
        EXPECT_NE((run.out + run.err).find(c.where), std::string::npos) << run.out << run.err;
    }
}

}  // namespace
