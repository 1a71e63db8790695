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

TEST_F(BoundsTest, WorkPastTheFrameBoundRunsInTheNextFramesInOrder) {
    SceneData data;
    data.execs = {
        Group("init", {Cmd("SetData", {"x", "{{i}}"}, 0, 120000), Cmd("RunAction", {"tail"})}),
        Group("tail", {Cmd("SetData", {"after", "{{x}}"})}),
        Group("huge", {Cmd("SetData", {"y", "{{i}}"}, 0, 2147483647)})};
    Begin(data);
    EXPECT_EQ(Var("x"), std::to_string(Scene::kMaxCommandsPerFrame - 1));
    EXPECT_EQ(Var("after"), "");
    EXPECT_EQ(CountContaining(log.Lines(),
                              "group \"init\", executor 0, command 0: SetData: more "
                              "than 50000 commands in one frame; the rest runs in "
                              "the next frames, in order."),
              1);
    driver.StepFrames(1);
    EXPECT_EQ(Var("x"), std::to_string(2 * Scene::kMaxCommandsPerFrame - 1));
    driver.StepFrames(1);
    EXPECT_EQ(Var("x"), "119999");
    EXPECT_EQ(Var("after"), "119999");  // the command after it, then the group it ran

    // A range of 2^31 costs a frame's bound per frame, not one frame for all.
    scene->Run("huge");
    const long before = std::stol(Var("y"));
    driver.StepFrames(1);
    EXPECT_EQ(std::stol(Var("y")) - before, Scene::kMaxCommandsPerFrame);
}

}  // namespace
}  // namespace ScriptTest
