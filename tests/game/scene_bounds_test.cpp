// Scripts that ask for ever more work: each bound holds, the game goes on, and the bound is
// logged once with the group and command.
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using BoundsTest = ScriptLevel;
using Puzzle::Core::Scene;

int CountContaining(const Strings& lines, const std::string& text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

TEST_F(BoundsTest, SelfDoublingDelayedRunsStayBoundedAndAreLoggedOnce) {
    SceneData data;
    data.execs = {
        Group("init", {Cmd("RunAction", {"init"}, 0.001f), Cmd("RunAction", {"init"}, 0.001f)})};
    Begin(data);
    driver.StepFrames(40);  // 2^40 commands unbounded
    const std::string bound =
        "group \"init\", executor 0, command 1: RunAction: more than 10000 "
        "delayed commands are waiting";
    EXPECT_EQ(CountContaining(log.Lines(), bound), 1);
    for (const std::string& line : log.Lines())
        if (line.find("Run action") == std::string::npos && line.find(bound) == std::string::npos)
            ADD_FAILURE() << line;
}

TEST_F(BoundsTest, AVariableThatDoublesItselfStopsAtItsBound) {
    SceneData data;
    data.execs = {
        Group("init", {Cmd("SetData", {"v", "ab"}), Cmd("RunAction", {"grow"})}),
        Group("grow", {Cmd("SetData", {"v", "{{v}}{{v}}"}), Cmd("RunAction", {"grow"}, 0.001f)})};
    Begin(data);
    driver.StepFrames(30);
    EXPECT_EQ(Var("v").size(), Scene::kMaxVariableBytes);
    EXPECT_EQ(CountContaining(log.Lines(),
                              "group \"grow\", executor 0, command 0: SetData: an "
                              "argument filled to more than 65535 bytes"),
              1);
    // Set whole past the bound, a variable keeps its old value.
    scene->SetData("v", std::string(Scene::kMaxVariableBytes + 1, 'x'));
    EXPECT_EQ(Var("v")[0], 'a');
}

// Five runs due in one frame, each short of a run's bound: the fifth gets what is left of
// the frame's and goes on in the next frame, where it left off.
TEST_F(BoundsTest, WorkPastTheFrameBoundRunsInTheNextFramesInOrder) {
    static_assert(Scene::kMaxCommandsPerFrame < 5 * 60001);
    SceneData data;
    data.execs = {
        Group("init", {Cmd("SetData", {"done", "-"}), Cmd("RunAction", {"work"}, 0.001f, 5)}),
        Group("work",
              {Cmd("SetData", {"x", "{{i}}"}, 0, 60000), Cmd("SetData", {"done", "{{done}}+"})})};
    Begin(data);
    for (int frame = 0; frame < 10 && Var("done") == "-"; ++frame)
        driver.StepFrames(1);
    EXPECT_EQ(Var("done"), "-++++");
    const long cut = std::stol(Var("x"));
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, 59999);
    EXPECT_EQ(CountContaining(log.Lines(),
                              "group \"work\", executor 0, command 0: SetData: more "
                              "than 262144 commands in one frame; the rest runs in "
                              "the next frames, in order."),
              1);
    driver.StepFrames(1);
    EXPECT_EQ(Var("x"), "59999");
    EXPECT_EQ(Var("done"), "-+++++");
}

// A run the frame's bound put off still counts toward a run's bound where it goes on, and
// stops there whole: the lists it left waiting on the way out are dropped with it.
TEST_F(BoundsTest, ARunPutOffStillStopsAtItsBoundWithItsWaitingParts) {
    SceneData data;
    data.execs = {
        Group("init", {Cmd("RunAction", {"fill"}, 0.001f, 4), Cmd("RunAction", {"outer"}, 0.001f)}),
        Group("fill", {Cmd("SetData", {"x", "{{i}}"}, 0, 60000)}),
        Group("outer", {Cmd("RunAction", {"inner"}), Cmd("SetData", {"tail", "yes"})}),
        Group("inner", {Cmd("SetData", {"z", "{{i}}"}, 0, 2147483647)}),
        Group("after", {Cmd("SetData", {"after", "yes"})})};
    Begin(data);
    for (int frame = 0; frame < 10 && Var("z").empty(); ++frame)
        driver.StepFrames(1);
    ASSERT_FALSE(Var("z").empty());
    EXPECT_LT(std::stol(Var("z")), Scene::kMaxCommandRuns - 2);  // put off inside inner
    driver.StepFrames(2);
    EXPECT_EQ(Var("z"), std::to_string(Scene::kMaxCommandRuns - 2));  // RunAction counts one
    EXPECT_EQ(Var("tail"), "");
    EXPECT_EQ(CountContaining(log.Lines(), "commands run at once"), 1);
    EXPECT_EQ(CountContaining(log.Lines(),
                              "group \"inner\", executor 0, command 0: more than "
                              "65536 commands run at once"),
              1);
    scene->Run("after");  // the next run is whole again
    EXPECT_EQ(Var("after"), "yes");
}

}  // namespace
}  // namespace ScriptTest
