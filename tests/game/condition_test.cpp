// Condition groups (and, or, not, short-circuit) and the seven predicates.
#include "core/vocabulary.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using ConditionTest = ScriptLevel;

// Besides the results, this pins which conditions are evaluated at all, using an unknown condition
// that logs a line when it is reached.
TEST_F(ConditionTest, GroupsCombineShortCircuitAndNegate) {
    SceneData data;
    const Condition yes = Is("IsEditor", {});  // false
    // Evaluating this writes a log line, so a quiet log proves that a group stopped before it.
    const Condition unknown = Is("Mystery", {});
    const Condition holds = Is("GetGlobal", {"unset", ""});  // true
    data.conditions = {
        Conditions("emptyAnd", {}),
        Conditions("emptyAndNot", {}, false, true),
        Conditions("emptyOr", {}, true),
        Conditions("emptyOrNot", {}, true, true),
        Conditions("andStops", {yes, unknown}),
        Conditions("orStops", {holds, unknown}, true),
        Conditions("andAll", {holds, holds}),
        Conditions("orLast", {yes, holds}, true),
        Conditions("notUnknown", {unknown}, false, true),
        Conditions("box{{n}}", {holds}),
        Conditions("twice", {holds}),
        Conditions("twice", {yes}),
    };
    Begin(data);
    // Set after the level has begun, so the name "box{{n}}" must be expanded with the current
    // value: "box3" is found and the raw spelling is not.
    scene->SetData("n", "3");
    log.Clear();
    struct Case {
        const char* group;
        bool result;
    };
    // An empty "and" is true, an empty "or" is false, and negation flips both. Of two groups with
    // the same name the first counts, so "twice" holds. A group that does not exist is false,
    // while an empty group name means no condition and is true.
    const Case cases[] = {
        {"emptyAnd", true},  {"emptyAndNot", false}, {"emptyOr", false}, {"emptyOrNot", true},
        {"andStops", false}, {"orStops", true},      {"andAll", true},   {"orLast", true},
        {"box3", true},      {"box{{n}}", false},    {"twice", true},    {"nothing", false},
        {"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene->Check(c.group), c.result) << c.group;
    EXPECT_TRUE(log.Lines().empty()) << "short-circuited conditions are never evaluated";

    // Comes after the quiet-log check because it writes a line. The unknown condition is false,
    // and negating the group makes it true.
    EXPECT_TRUE(scene->Check("notUnknown"));
    EXPECT_EQ(log.Lines(), (Strings{"No exist condition: Mystery"}));
}

TEST_F(ConditionTest, PredicatesAskThePlayerAndTheScene) {
    Begin(SceneData{});
    // The item is held before it is made the active one; UsingItem depends on both.
    Puzzle::Player::AddItem("key");
    Puzzle::Player::ActiveItem("key");
    Puzzle::Player::CompletePuzzle("door");
    Puzzle::Player::SetGlobal("g", "5");
    scene->SetData("k", "v");
    log.Clear();
    using Puzzle::Core::Condition;
    struct Case {
        const char* name;
        Strings args;
        bool result;
    };
    // Names, items and values are compared by exact case, an unset global reads as empty, and
    // surplus arguments are ignored.
    const std::vector<Case> cases = {
        {"HasItem", {"key"}, true},
        {"HasItem", {"Key"}, false},
        {"UsingItem", {"key"}, true},
        {"UsingItem", {"coin"}, false},
        {"Completed", {"door"}, true},
        {"NotCompleted", {"door"}, false},
        {"Completed", {"lock"}, false},
        {"NotCompleted", {"lock"}, true},
        {"GetData", {"k", "v"}, true},
        {"GetData", {"k", "V"}, false},
        {"GetGlobal", {"g", "5"}, true},
        {"GetGlobal", {"unset", ""}, true},
        {"GetGlobal", {"g", "5", "extra"}, true},
        {"IsEditor", {}, false},
        {"hasItem", {"key"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Condition::Execute(c.name, c.args), c.result) << c.name;
    // One line for the whole table: of these cases just the misspelt predicate logs, so reading an
    // unset global is silent.
    EXPECT_EQ(log.Lines(), (Strings{"No exist condition: hasItem"}));

    // The current item that is no longer held is not in use.
    Puzzle::Player::RemoveItem("key");
    EXPECT_FALSE(Condition::Execute("UsingItem", Strings{"key"}));
}

TEST_F(ConditionTest, GetDataOfAnUnsetVariableComparesAsEmptyAndLogs) {
    Begin(SceneData{});
    log.Clear();
    // The unset value reads as empty and equals the expected empty string. Unlike an unset global,
    // it leaves a line in the log.
    EXPECT_TRUE(Puzzle::Core::Condition::Execute("GetData", Strings{"k", ""}));
    EXPECT_EQ(log.Lines(), (Strings{"Key[k] not found."}));
}

TEST_F(ConditionTest, MissingArgumentMakesTheConditionFalseWithOneLine) {
    Begin(SceneData{});
    log.Clear();
    // Mere negation could make this true; the missing argument decides first and gives false.
    EXPECT_FALSE(Puzzle::Core::Condition::Execute("NotCompleted", Strings{}));
    // Arguments are counted from 1 in the message: "k" is the first, so the second is reported.
    EXPECT_FALSE(Puzzle::Core::Condition::Execute("GetData", Strings{"k"}));
    EXPECT_EQ(log.Lines(),
              (Strings{"NotCompleted: argument 1 (puzzle) is missing; the condition is false.",
                       "GetData: argument 2 (value) is missing; the condition is false."}));
}

TEST_F(ConditionTest, EntriesAreTheSevenInOrder) {
    Strings names;
    for (const auto& entry : Puzzle::Core::Condition::Entries())
        names.emplace_back(entry.name);
    // The exact list is compared, so adding or reordering a predicate means changing this line as
    // well.
    EXPECT_EQ(names, (Strings{"HasItem", "UsingItem", "Completed", "NotCompleted", "GetData",
                              "GetGlobal", "IsEditor"}));
}

}  // namespace
}  // namespace ScriptTest
