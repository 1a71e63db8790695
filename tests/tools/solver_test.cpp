// The level solver on small levels whose answer is known: each is a template and a script
// written into a content folder beside the bundled shell, explored with the game's runtime.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/solver.h"

namespace {

namespace fs = std::filesystem;

const fs::path BuiltContent = fs::path(PUZZLEBOX_BINARY_DIR) / "content";

// An object of the level: a picture that takes taps, with components of its own.
std::string Object(const std::string& name, int x, int y, const std::string& components,
                   bool active = true, const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "rect": {"anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "size": [160, 160]}, "components": [{"type": "Engine.Image"})" +
           (components.empty() ? "" : ", " + components) + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

std::string Clicker(const std::string& group) {
    return R"({"type": "Puzzle.Elements.Clicker", "elementName": ")" + group +
           R"(", "clickAction": ")" + group + R"("})";
}

std::string Dropper(const std::string& group) {
    return Clicker(group) + R"(, {"type": "Puzzle.Elements.Dropper", "elementName": ")" + group +
           R"("})";
}

struct Case {
    const char* name;
    std::string objects;     // the level's children
    std::string conditions;  // the script's condition groups
    std::string execs;       // its exec groups
    bool solved;
    int inputs;                               // of the shortest solution, when solved
    std::vector<std::string> deadEndReasons;  // a part of each reason, in order
    bool intended;                            // the dead ends are marked as wanted
    std::vector<std::string> neverRun;
    std::string inSolution;  // a line the solution holds
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SolverTable : public testing::TestWithParam<Case> {
protected:
    // One content folder for the table: a copy of the bundled shell with its pictures,
    // sounds and texts (resources never follow a link out of the folder), and each case's
    // level beside it.
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("puzzlebox_solver_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Prefab" / "Level");
        fs::create_directories(root / "Scripts");
        for (const char* folder : {"Sprites", "Sounds", "Loca", "Anim", "Prefab/UI"}) {
            if (fs::exists(BuiltContent / folder))
                fs::copy(BuiltContent / folder, root / folder, fs::copy_options::recursive);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(root); }
    void SetUp() override {
        ASSERT_TRUE(fs::exists(BuiltContent / "Prefab" / "UI" / "Shell.json"))
            << "content not built";
    }

    void Write(const Case& c) {
        const std::string level = c.name;
        std::ofstream(root / "Prefab" / "Level" / (level + ".json"))
            << R"({"name": ")" << level
            << R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Scripts/)"
            << level << R"("}], "children": [)" << c.objects << "]}";
        std::ofstream(root / "Scripts" / (level + ".script.json"))
            << R"({"type": "scene_data", "conditions": [)" << c.conditions << R"(], "execs": [)"
            << c.execs << "]}";
    }

    static inline fs::path root;
};

TEST_P(SolverTable, FindsWhatTheLevelHolds) {
    const Case& c = GetParam();
    Write(c);
    Authoring::SolveOptions options;
    options.content = root;
    options.level = c.name;
    options.budgetSeconds = 60;
    options.jobs = 2;
    std::string error;
    const auto report = Authoring::Solve(options, &error);
    ASSERT_TRUE(report) << error;
    const std::string text = Authoring::ReportText(*report);
    EXPECT_TRUE(report->exhaustive) << text;
    EXPECT_EQ(report->solved, c.solved) << text;
    if (c.solved) {
        EXPECT_EQ(report->inputs, c.inputs) << report->solution;
        EXPECT_NE(report->solution.find(c.inSolution), std::string::npos) << report->solution;
    }
    ASSERT_EQ(report->deadEnds.size(), c.deadEndReasons.size()) << text;
    for (std::size_t i = 0; i < c.deadEndReasons.size(); ++i) {
        EXPECT_NE(report->deadEnds[i].reason.find(c.deadEndReasons[i]), std::string::npos) << text;
        EXPECT_EQ(report->deadEnds[i].intended, c.intended) << text;
        EXPECT_FALSE(report->deadEnds[i].replay.empty());
    }
    EXPECT_EQ(report->neverRunGroups, c.neverRun) << text;
    EXPECT_EQ(Authoring::HasProblem(*report),
              !c.solved || (!c.deadEndReasons.empty() && !c.intended))
        << text;
}

const std::string kComplete = R"({"name": "Complete", "args": ["LEVEL"]})";
std::string Complete(const std::string& level) {
    std::string s = kComplete;
    s.replace(s.find("LEVEL"), 5, level);
    return s;
}
std::string Group(const std::string& name, const std::string& execs) {
    return R"({"name": ")" + name + R"(", "execs": [)" + execs + "]}";
}
std::string Do(const std::string& cmds, const std::string& condition = "") {
    return (condition.empty() ? std::string("{") : R"({"condition": ")" + condition + R"(", )") +
           R"("cmds": [)" + cmds + "]}";
}
std::string Cmd(const std::string& name, const std::string& args, float delay = 0) {
    return R"({"name": ")" + name + R"(", "args": [)" + args + "]" +
           (delay > 0 ? R"(, "delay": )" + std::to_string(delay) : "") + "}";
}
std::string If(const std::string& name, const std::string& conditions) {
    return R"({"name": ")" + name + R"(", "conditions": [)" + conditions + "]}";
}

// The key from the box goes onto the door, or down the drain for good.
Case SoftLock(const char* name, bool intended) {
    return {
        name,
        Object("Box", -300, 300, Clicker("box")) + "," + Object("Door", 300, 300, Dropper("door")) +
            "," + Object("Drain", 0, -300, Dropper("drain")),
        If("KeyUsed", R"({"name": "UsingItem", "args": ["key"]})"),
        Group("box", Do(Cmd("SetEnable", R"("box", "false")") + "," + Cmd("AddItem", R"("key")"))) +
            "," +
            Group("door", Do(Cmd("RemoveItem", R"("key")") + "," + Complete(name), "KeyUsed")) +
            "," +
            Group("drain",
                  Do(Cmd("RemoveItem", R"("key")") +
                         (intended
                              ? "," + Cmd("SetData", R"("intendedDeadEnd", "lost down the drain")")
                              : ""),
                     "KeyUsed")),
        true,
        2,
        {"drag the key onto Drain (uses up the key"},
        intended,
        {},
        "drag @Slot_0 @Door"};
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SolverTable,
    testing::Values(
        // A tap shows the next thing to tap.
        Case{"Chain",
             Object("Lever", -200, 0, Clicker("lever")) + "," +
                 Object("Button", 200, 0, Clicker("button"), false),
             "",
             Group("lever", Do(Cmd("SetVisible", R"("Button", "true")"))) + "," +
                 Group("button", Do(Complete("Chain"))),
             true,
             2,
             {},
             false,
             {},
             "tap @Button"},
        SoftLock("SoftLock", false), SoftLock("IntendedLoss", true),
        // Nothing ever runs the group that completes the level.
        Case{"Unreachable",
             Object("Lamp", 0, 0, Clicker("lamp")),
             "",
             Group("lamp", Do(Cmd("SetData", R"("light", "on")"))) + "," +
                 Group("win", Do(Complete("Unreachable"))),
             false,
             0,
             {},
             false,
             {"win"},
             ""},
        // Three buttons pressed in the order of the answer.
        Case{"Sequence",
             Object(
                 "Pad", 0, 0,
                 R"({"type": "Puzzle.Puzzles.Sequencer", "puzzlerName": "pad", "answer": [2, 0, 1],
                        "completeAction": "open"})",
                 true,
                 Object("Key0", -250, 0, R"({"type": "Puzzle.Elements.Cell"})") + "," +
                     Object("Key1", 0, 0, R"({"type": "Puzzle.Elements.Cell"})") + "," +
                     Object("Key2", 250, 0, R"({"type": "Puzzle.Elements.Cell"})")),
             "",
             Group("open", Do(Complete("Sequence"))),
             true,
             3,
             {},
             false,
             {},
             "tap @Key2"},
        // The lamp stays on for three seconds; the safe opens only while it is on.
        Case{"Timed",
             Object("Lamp", -200, 0, Clicker("lamp")) + "," +
                 Object("Safe", 200, 0, Clicker("safe")),
             If("Lit", R"({"name": "GetData", "args": ["light", "on"]})"),
             Group("lamp", Do(Cmd("SetData", R"("light", "on")") + "," +
                              Cmd("SetData", R"("light", "off")", 3))) +
                 "," + Group("safe", Do(Complete("Timed"), "Lit")),
             true,
             2,
             {},
             false,
             {},
             "tap @Safe"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
