// ordtool build and dump: the known byte examples, error paths, exit codes, round trips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "authoring/json_form.h"
#include "records/hex_bytes.h"
#include "records/record_samples.h"
#include "records/serializer.h"
#include "tools/ordtool_run.h"

using VantorLib::Order::Serializer;
using Json = nlohmann::json;

namespace {

// Runs ordtool's build, dump and types commands on files in the test's folder and checks bytes,
// JSON, messages and exit codes. Most tests write an input with WriteText or WriteBytes, call Run,
// then read the output file or the captured streams. The central rule is that build and dump undo
// each other: known JSON must give known bytes, and dumped records must build back to the same
// bytes. Other tests cover refused input, the loading of level scripts directly through OrdTool,
// and the reference page compared with the tool's own output.
constexpr const char* kCommandWithDelay =
    "01 09 00 50 6C 61 79 53 6F 75 6E 64 02 01 00 05 00 43 6C 69 63 6B 03 00 00 00 3F FF";
// Only the command itself, as the "command with range and step" case describes it in JSON;
// ScriptAround adds the file header and the enclosing records.
constexpr const char* kSetDataCommand =
    "01 07 00 53 65 74 44 61 74 61 02 02 00 02 00 61 62 01 00 31 04 03 00 00 00 05 00 00 80 3E FF";
constexpr const char* kHasItemGroup =
    "01 02 00 61 62 02 01 00 01 01 07 00 48 61 73 49 74 65 6D 02 01 00 02 00 61 62 FF 03 04 FF";

// Level script around one command or one condition group, as ordtool writes it.
std::string ScriptAround(const char* bodyOfChild, bool isConditionGroup) {
    // Each child string already ends with its own FF. The tail adds one FF for each record still
    // open around it: only the script for a condition group, but the script, the outer exec and
    // the inner exec for a command, hence three.
    std::string hex = "6F 72 64 FF 01 01 00 00 00 00 0A 00 73 63 65 6E 65 5F 64 61 74 61 ";
    if (isConditionGroup) return hex + "01 01 00 01 " + bodyOfChild + " FF";
    return hex + "02 01 00 01 02 01 00 01 02 01 00 01 " + bodyOfChild + " FF FF FF";
}

}  // namespace

// Each case is checked both ways: the JSON must build to exactly these bytes, and the dump of
// those bytes must parse to the same JSON. A new case must therefore leave out fields at their
// default, because the dump is not expected to print them; "settings with sound off" has a key and
// no value for that reason.
TEST_F(OrdtoolTest, BuildWritesTheKnownBytesAndDumpReadsThemBack) {
    const struct {
        const char* what;
        const char* json;
        std::string bytes;
    } cases[] = {
        {"level script",
         R"({"type":"scene_data","execs":[{"name":"init","execs":[{"cmds":[
             {"name":"PlaySound","args":["Click"]}]}]}]})",
         Samples::kInitScriptFile},
        {"command with delay",
         R"({"type":"scene_data","execs":[{"execs":[{"cmds":[
             {"name":"PlaySound","args":["Click"],"delay":0.5}]}]}]})",
         ScriptAround(kCommandWithDelay, false)},
        {"command with range and step",
         R"({"type":"scene_data","execs":[{"execs":[{"cmds":[
             {"name":"SetData","args":["ab","1"],"range":3,"delayStep":0.25}]}]}]})",
         ScriptAround(kSetDataCommand, false)},
        {"condition group",
         R"({"type":"scene_data","conditions":[{"name":"ab","conditions":[
             {"name":"HasItem","args":["ab"]}],"orFlag":true,"notFlag":true}]})",
         ScriptAround(kHasItemGroup, true)},
        {"settings", R"({"type":"settings","data":[{"key":"sound","value":1}]})",
         Samples::kSoundOn},
        {"settings with sound off", R"({"type":"settings","data":[{"key":"sound"}]})",
         "01 01 00 01 01 05 00 73 6F 75 6E 64 FF FF"},
        {"player data",
         R"({"type":"player_data","puzzles":["Level_1"],"statuss":[{"key":"ab","value":"cd"}]})",
         Samples::kLevel1Done},
        {"localisation table", R"({"type":"loca","languages":[{"id":"ab","en":"abc"}]})",
         Samples::kOneTextFile},
        {"empty level script", R"({"type":"scene_data"})",
         "6F 72 64 FF 01 01 00 00 00 00 0A 00 73 63 65 6E 65 5F 64 61 74 61 FF"},
    };
    for (const auto& c : cases) {
        WriteText("in.json", c.json);
        const ToolRun build = Run({"build", Path("in.json"), "-o", Path("out.bin")});
        ASSERT_EQ(build.exit, 0) << c.what << ": " << build.err;
        // Both sides go through ToHex, so a mismatch prints as readable hex and the spacing of the
        // expected text does not matter.
        EXPECT_EQ(ToHex(ReadBytes("out.bin")), ToHex(Hex(c.bytes))) << c.what;

        const Json parsed = Json::parse(c.json);
        const std::string type = parsed["type"];
        // These two types are built without an ord header, so nothing in the file says what it
        // holds and dump has to be told with --as. The option's word for player_data is player.
        const bool bare = type == "settings" || type == "player_data";
        std::vector<std::string> dumpArgs = {"dump", Path("out.bin")};
        if (bare)
            dumpArgs.insert(dumpArgs.end(), {"--as", type == "settings" ? "settings" : "player"});
        const ToolRun dump = Run(dumpArgs);
        ASSERT_EQ(dump.exit, 0) << c.what << ": " << dump.err;
        EXPECT_EQ(dump.err, "") << c.what;
        // Parsed values are compared, so indentation and the order of keys play no part.
        EXPECT_EQ(Json::parse(dump.out), parsed) << c.what;
    }
}

// The paths count from zero and name every step down, as in execs[0].execs[0].cmds[0].range. The
// number cases sit just past a limit: 2147483648 is one more than the largest 32-bit integer, and
// 1e39 is above the largest float, about 3.4e38.
TEST_F(OrdtoolTest, BuildNamesTheJsonPathOfEveryError) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"execs":[]})", "type: missing; one of scene_data, loca, player_data, settings"},
        {R"({"type":"scene"})",
         "type: \"scene\" is not one of scene_data, loca, player_data, settings"},
        {R"({"type":"scene_data","exec":[]})",
         "exec: unknown key; expected one of: type define conditions execs"},
        {R"({"type":"scene_data","execs":[{"execs":[{"cmds":[{"name":"A","delay":"soon"}]}]}]})",
         "execs[0].execs[0].cmds[0].delay: expected a number, \"NaN\", \"Infinity\" or "
         "\"-Infinity\", got \"soon\""},
        {R"({"type":"scene_data","execs":[{"execs":[{"cmds":[{"range":2147483648}]}]}]})",
         "execs[0].execs[0].cmds[0].range: integer 2147483648 is outside the 32-bit range"},
        {R"({"type":"scene_data","execs":[{"execs":[{"cmds":[{"range":1.5}]}]}]})",
         "execs[0].execs[0].cmds[0].range: expected an integer, got 1.5"},
        {R"({"type":"scene_data","execs":[{"execs":[{"cmds":[{"delay":1e39}]}]}]})",
         "execs[0].execs[0].cmds[0].delay: number 1e+39 is outside the range of a 32-bit float"},
        {R"({"type":"scene_data","conditions":[{"orFlag":1}]})",
         "conditions[0].orFlag: expected true or false, got number"},
        {R"({"type":"scene_data","conditions":[{"conditions":[{"args":["a",2]}]}]})",
         "conditions[0].conditions[0].args[1]: expected a string, got number"},
        {R"({"type":"scene_data","execs":{}})", "execs: expected an array of objects, got object"},
        {R"({"type":"loca","languages":["ab"]})", "languages[0]: expected an object, got string"},
        {R"({"type":"settings","define":"x"})",
         "define: only ord files (scene_data, loca) carry a define text"},
        {R"([1])", "(document): expected an object, got array"},
    };
    for (const auto& c : cases) {
        WriteText("in.json", c.json);
        const ToolRun run = Run({"build", Path("in.json"), "-o", Path("out.bin")});
        EXPECT_EQ(run.exit, 2) << c.json;
        // The whole of stderr is compared, so each case must hold exactly one error and the tool
        // may print nothing else.
        EXPECT_EQ(run.err, "ordtool: " + Path("in.json") + ": " + c.message + "\n") << c.json;
        EXPECT_FALSE(std::filesystem::exists(Path("out.bin"))) << c.json;
    }

    // Values past what the layout can carry are refused rather than cut.
    Json longText = {{"type", "player_data"}, {"items", {std::string(65536, 'a')}}};
    WriteText("in.json", longText.dump());
    ToolRun run = Run({"build", Path("in.json"), "-o", Path("out.bin")});
    EXPECT_EQ(run.exit, 2);
    EXPECT_NE(run.err.find("items[0]: string of 65536 bytes is longer than"), std::string::npos);

    WriteText("in.json", "{\"type\": \"loca\",");
    run = Run({"build", Path("in.json"), "-o", Path("out.bin")});
    EXPECT_EQ(run.exit, 2);
    // Only the tool's own words are checked, not any detail that follows them.
    EXPECT_NE(run.err.find("not valid JSON"), std::string::npos);
}

// Exit code 1 does not mean empty output here: stdout still holds a well-formed document of what
// was read before the cut. The command keeps its name but has lost its argument, so a caller must
// look at the exit code before using the JSON.
TEST_F(OrdtoolTest, DumpOfACutFilePrintsWhatWasReadAndFails) {
    auto bytes = Hex(Samples::kInitScriptFile);
    bytes.resize(22 + 31);  // inside the command, after its name
    WriteBytes("cut.ord", bytes);
    const ToolRun run = Run({"dump", Path("cut.ord")});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(Json::parse(run.out),
              Json::parse(R"({"type":"scene_data","execs":[{"name":"init","execs":[{"cmds":[
                  {"name":"PlaySound"}]}]}]})"));
    EXPECT_NE(run.err.find("incomplete"), std::string::npos);
}

TEST_F(OrdtoolTest, DumpTellsWhatItCannotRead) {
    auto badVersion = Hex(Samples::kInitScriptFile);
    badVersion[5] = 0x02;
    WriteBytes("version.ord", badVersion);
    WriteBytes("bare.bin", Hex(Samples::kSoundOn));
    // The same settings as in bare.bin but under an ord header, so this one can be dumped without
    // --as.
    WriteBytes("other.ord", Serializer::WriteFile(Samples::SoundOn(), ""));  // "settings"
    auto unknown = Hex(Samples::kOneTextFile);
    unknown[12] = 'x';  // element name "xoca"
    WriteBytes("unknown.ord", unknown);

    // Exit code 1 stands for a file that is missing or cannot be read as a known record, 2 for a
    // command line that has to change, which includes a bare file given without --as.
    const struct {
        std::vector<std::string> args;
        int exit;
        const char* message;
    } cases[] = {
        {{"dump", Path("version.ord")}, 1, "the ord header is damaged or cut short"},
        {{"dump", Path("bare.bin")}, 2, "not an ord file; say what it holds with --as"},
        {{"dump", Path("unknown.ord")}, 1, "\"xoca\", which is not a record ordtool knows"},
        {{"dump", Path("missing.ord")}, 1, "No such file or directory"},
        {{"dump", Path("bare.bin"), "--as", "sound"}, 2, "--as takes one of"},
        {{"dump"}, 2, "no file given"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exit, c.exit) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // An ord file is read as its header says; --as overrides that and reads a bare record.
    EXPECT_EQ(Json::parse(Run({"dump", Path("other.ord")}).out)["type"], "settings");
    EXPECT_EQ(
        Json::parse(Run({"dump", Path("bare.bin"), "--as", "settings"}).out)["data"][0]["value"],
        1);
}

// The records hold values that are easily lost on the way through JSON text: empty strings,
// quotes, backslashes, control characters, text beyond ASCII, and floats and integers at the ends
// of their range.
TEST_F(OrdtoolTest, DumpThenBuildGivesBackTheSameBytes) {
    Puzzle::Data::SceneData scene = Samples::InitScript();
    Puzzle::Data::Command& odd = scene.execs[0].execs[0].cmds.emplace_back();
    odd.name = "Wait\xC3\xA9\xE4\xB8\xAD \"quoted\" \\ {{key}}";
    odd.args = {"", "0.1", "\n"};
    odd.delay = 0.1f;
    odd.range = -7;
    // JSON has no number for NaN or infinity, so these pass through the dump in another form that
    // build has to accept.
    odd.delayStep = std::numeric_limits<float>::quiet_NaN();
    // Each command is filled in before the next is added, because emplace_back may move the
    // vector's elements and leave the earlier reference dangling.
    Puzzle::Data::Command& extremes = scene.execs[0].execs[0].cmds.emplace_back();
    // The smallest positive float; a dump with too few digits, or one that rounds to zero, would
    // not give it back.
    extremes.delay = std::numeric_limits<float>::denorm_min();
    extremes.delayStep = -std::numeric_limits<float>::infinity();
    extremes.range = std::numeric_limits<std::int32_t>::min();
    Puzzle::Data::Command& nanBits = scene.execs[0].execs[0].cmds.emplace_back();
    // A NaN with its sign bit and lowest bit set, unlike the plain quiet NaN above, to cover NaNs
    // that differ only in their bits.
    nanBits.delay = std::bit_cast<float>(0xFFC00001u);
    // The largest finite float; rounding it up in the text would push it out of range.
    nanBits.delayStep = 3.4028235e38f;
    scene.conditions.emplace_back().notFlag = true;

    Loca::Loca table = Samples::OneText();
    table.languages[0].ja = "\xE3\x81\x82";
    // This entry has no id. The loca command refuses such a row in a CSV file, but dump and build
    // must carry it unchanged.
    table.languages.emplace_back().ru = "\xD0\x94\\n{{0}}";

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Null for files with an ord header, which already names the record; otherwise the word to
        // pass to --as.
        const char* as;
    } files[] = {
        {"scene.ord", Serializer::WriteFile(scene, "build 7"), nullptr},
        {"loca.ord", Serializer::WriteFile(table, ""), nullptr},
        {"save.bin", Hex(Samples::kLevel1Done), "player"},
        {"setting.bin", Hex(Samples::kSoundOn), "settings"},
    };
    for (const auto& f : files) {
        WriteBytes(f.name, f.bytes);
        std::vector<std::string> args = {"dump", Path(f.name)};
        if (f.as) args.insert(args.end(), {"--as", f.as});
        const ToolRun dump = Run(args);
        ASSERT_EQ(dump.exit, 0) << f.name << dump.err;
        EXPECT_EQ(dump.err, "") << f.name;
        WriteText("dump.json", dump.out);
        // Odd names on purpose: the round trip holds for any record, known vocabulary or not.
        const ToolRun build =
            Run({"build", Path("dump.json"), "-o", Path("again"), "--allow-unknown"});
        ASSERT_EQ(build.exit, 0) << f.name << build.err;
        // Bytes are compared rather than records, since a NaN is not equal to itself and would
        // make equal records look different.
        EXPECT_EQ(ToHex(ReadBytes("again")), ToHex(f.bytes)) << f.name;
    }
}

TEST_F(OrdtoolTest, DefineComesFromTheDocumentOrTheCommandLine) {
    WriteText("in.json", R"({"type":"loca","define":"from json"})");
    ASSERT_EQ(Run({"build", Path("in.json"), "-o", Path("a.ord")}).exit, 0);
    // The document still says "from json", so this run shows that the command line wins when both
    // give a define.
    ASSERT_EQ(Run({"build", Path("in.json"), "-o", Path("b.ord"), "--define", "cli"}).exit, 0);
    const auto aBytes = ReadBytes("a.ord"), bBytes = ReadBytes("b.ord");
    VantorLib::Order::ByteReader a(aBytes), b(bBytes);
    EXPECT_EQ(Serializer::ReadHeader(a)->define, "from json");
    EXPECT_EQ(Serializer::ReadHeader(b)->define, "cli");

    WriteText("in.json", R"({"type":"settings"})");
    // Settings are written without a header, so there is no place for a define; the option is
    // refused rather than dropped.
    const ToolRun run = Run({"build", Path("in.json"), "-o", Path("c.bin"), "--define", "x"});
    EXPECT_EQ(run.exit, 2);
}

TEST_F(OrdtoolTest, DumpNotesAFileThatWouldNotBuildBackTheSame) {
    // A delay of 0 stored anyway, which the writer leaves out.
    WriteBytes("zero.bin", Hex("01 01 00 01 02 00 00 00 00 FF FF"));
    const ToolRun run = Run({"dump", Path("zero.bin"), "--as", "settings"});
    // The dump itself succeeds, so only the note on stderr tells that building it back would give
    // different bytes.
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(run.err.find("not in the layout ordtool build writes"), std::string::npos);
}

// A save or settings record under an ord header dumps as the bare record, which builds.
TEST_F(OrdtoolTest, OrdHeadedSavesAndSettingsDumpToWhatBuilds) {
    const auto save = Hex(Samples::kLevel1Done), setting = Hex(Samples::kSoundOn);
    Puzzle::Data::PlayerData player;
    Puzzle::Data::Settings settings;
    {
        VantorLib::Order::ByteReader a(save), b(setting);
        ASSERT_TRUE(player.Unmarshal(a));
        ASSERT_TRUE(settings.Unmarshal(b));
    }
    const struct {
        const char* as;
        // The same record twice: headed is the input to dump, bare is what the later build must
        // write.
        std::vector<std::uint8_t> headed, bare;
    } files[] = {{"player", Serializer::WriteFile(player, "build 7"), save},
                 {"settings", Serializer::WriteFile(settings, "build 7"), setting}};
    for (const auto& f : files) {
        WriteBytes("headed.bin", f.headed);
        const ToolRun dump = Run({"dump", Path("headed.bin"), "--as", f.as});
        ASSERT_EQ(dump.exit, 0) << f.as << dump.err;
        // The header carries "build 7", but build refuses a define for these two types, so the
        // dump has to leave it out.
        EXPECT_EQ(dump.out.find("define"), std::string::npos) << dump.out;
        WriteText("dump.json", dump.out);
        const ToolRun build = Run({"build", Path("dump.json"), "-o", Path("again")});
        ASSERT_EQ(build.exit, 0) << f.as << build.err;
        // The result is compared with the bare bytes, not with the file that was dumped: the
        // header does not come back.
        EXPECT_EQ(ToHex(ReadBytes("again")), ToHex(f.bare)) << f.as;
    }
}

// Both forms of the file must load to an equal record. A document of another type and one with an
// unknown key are refused, and each leaves a message.
TEST_F(OrdtoolTest, LevelScriptsLoadFromOrdFilesAndFromJson) {
    WriteBytes("init.ord", Hex(Samples::kInitScriptFile));
    WriteText("init.json", OrdTool::ToJson({Samples::InitScript(), ""}).dump());
    WriteText("loca.json", R"({"type":"loca"})");
    WriteText("broken.json", R"({"type":"scene_data","execs":[{"nam":"x"}]})");
    std::vector<std::string> problems;
    EXPECT_EQ(OrdTool::LoadLevelScript(Path("init.ord"), problems), Samples::InitScript());
    EXPECT_EQ(OrdTool::LoadLevelScript(Path("init.json"), problems), Samples::InitScript());
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(OrdTool::LoadLevelScript(Path("loca.json"), problems));
    EXPECT_FALSE(OrdTool::LoadLevelScript(Path("broken.json"), problems));
    // LoadLevelScript adds to the list without clearing it, so the two failed loads leave one
    // message each, in call order. A caller that reuses the list keeps the older messages.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[1],
              Path("broken.json") + ": execs[0].nam: unknown key; expected one of: name execs");
}

// The JSON is well formed and has only known keys; just the two names are misspelt. Both must be
// reported in one run, each with the nearest known name, and no file may be written.
TEST_F(OrdtoolTest, BuildRefusesUnknownActionsAndConditionsUnlessAllowed) {
    WriteText("level.json", R"({"type": "scene_data",
      "conditions": [{"name": "ready", "conditions": [{"name": "HasItme", "args": ["key"]}]}],
      "execs": [{"name": "init", "execs": [{"cmds": [
        {"name": "SetVisibel", "args": ["Door", "true"]}]}]}]})");
    const ToolRun refused = Run({"build", Path("level.json"), "-o", Path("level.ord")});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_FALSE(std::filesystem::exists(Path("level.ord")));
    EXPECT_NE(refused.err.find("unknown action \"SetVisibel\" (did you mean \"SetVisible\"?)"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("unknown condition \"HasItme\" (did you mean \"HasItem\"?)"),
              std::string::npos)
        << refused.err;

    const ToolRun allowed =
        Run({"build", Path("level.json"), "-o", Path("level.ord"), "--allow-unknown"});
    EXPECT_EQ(allowed.exit, 0) << allowed.err;
    // The refused run left no level.ord, so this file comes from the run with --allow-unknown.
    EXPECT_TRUE(std::filesystem::exists(Path("level.ord")));
}

TEST_F(OrdtoolTest, TypesListsFieldsWithKindsAndDefaultsAndMethods) {
    const ToolRun run = Run({"types", "--json"});
    ASSERT_EQ(run.exit, 0) << run.err;
    const Json types = Json::parse(run.out);
    // Points into types, so types has to stay alive and unchanged while the pointer is used.
    const Json* clicker = nullptr;
    for (const Json& t : types) {
        if (t["name"] == "Puzzle.Elements.Clicker") clicker = &t;
    }
    ASSERT_NE(clicker, nullptr);
    // Without this flag the loop would pass in silence if the field were renamed or gone.
    bool sawClickAction = false;
    for (const Json& f : (*clicker)["fields"]) {
        if (f["name"] != "clickAction") continue;
        sawClickAction = true;
        EXPECT_EQ(f["kind"], "string");
        EXPECT_EQ(f["default"], "");
    }
    EXPECT_TRUE(sawClickAction);
    EXPECT_EQ(Run({"types", "--yaml"}).exit, 2);
}

// The component reference is generated from the registry; a type or field added without
// regenerating it would leave authors reading a stale page.
TEST_F(OrdtoolTest, ComponentReferenceIsCurrent) {
    const ToolRun run = Run({"types", "--markdown"});
    ASSERT_EQ(run.exit, 0) << run.err;
    // Opened as binary so that line ends are compared as stored; a page saved with CR LF would not
    // match output that has LF. A missing page reads as empty text and fails the comparison below.
    std::ifstream in(std::string(PUZZLEBOX_SOURCE_DIR) + "/docs/components.md", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Comparing inside EXPECT_TRUE keeps a failure down to the hint below, where EXPECT_EQ would
    // print both texts.
    EXPECT_TRUE(page == run.out)
        << "docs/components.md is out of date: run scripts/update-docs.sh and commit it";
}
