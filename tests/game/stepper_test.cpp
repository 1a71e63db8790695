// Steppers, the sequencer token and the knob in a level template played headless: taps and
// drags as pointer events, frames stepped, the variables and groups they report read back.
#include "elements/stepper.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/game.h"
#include "elements/irotator.h"
#include "elements/knob.h"
#include "elements/stepper_mover.h"
#include "engine/registry.h"
#include "engine/widgets.h"
#include "game/register_types.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using Engine::HeadlessDriver;
using Engine::SceneObject;
using Engine::Vec2;
using Puzzle::Elements::CircleStepper;
using Puzzle::Elements::LineStepper;
using Puzzle::Elements::SliderStepper;
using Puzzle::Elements::Stepper;

// A sequencer stand-in: hands itself to its token and keeps the cells the token reports.
class TokenTrack : public Puzzle::Core::Puzzler {
public:
    // Filled in from the template, where "Track/Token" names the object that carries the
    // StepperMover.
    Engine::Ref<Puzzle::Elements::StepperMover> mover;
    // Indexes into cells in the order the token reported them, so a test can check both which
    // cells were reached and which moves went unreported.
    std::vector<int> reached;

    void Start() override {
        Puzzler::Start();
        // The token is given this track as its owner once the base class has started. An
        // unresolved reference is skipped, so a track without a token still starts.
        if (auto* token = mover.Get()) token->InitMover(*this);
    }
    void OnClickCell(Puzzle::Elements::Cell& cell) override {
        // The token hands over a cell object, while the tests compare numbers, so the cell is
        // looked up by address. A cell that is not in cells leaves no entry.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i] == &cell) reached.push_back(static_cast<int>(i));
        }
    }
};

// A dial stand-in that records what the knob passes on.
class TurnRecorder : public Puzzle::Core::Puzzler, public Puzzle::Elements::IRotator {
public:
    // One entry per Rotate call, kept apart rather than summed so that a test can check the size
    // of the single steps as well as their total.
    std::vector<float> angles;
    int starts = 0;
    int ends = 0;
    void Rotate(float angle) override { angles.push_back(angle); }
    void OnEndRotate() override { ++ends; }
    void OnStartRotate() override { ++starts; }
    float Total() const {
        float sum = 0;
        for (float a : angles)
            sum += a;
        return sum;
    }
};

// The registry is one instance shared by the tests in this process, so both types are looked up
// first and registered once. This has to happen before a template naming Test.TokenTrack or
// Test.TurnRecorder is instantiated.
void RegisterTestTypes() {
    Puzzle::RegisterGameTypes();
    auto& registry = Engine::TypeRegistry::Instance();
    if (!registry.Find("Test.TokenTrack")) {
        registry.Register<TokenTrack>("Test.TokenTrack")
            .Base<Puzzle::Core::Puzzler>()
            .Field("mover", &TokenTrack::mover);
    }
    // No field is registered here: the templates set just puzzlerName on this type, which is not
    // declared in it.
    if (!registry.Find("Test.TurnRecorder")) {
        registry.Register<TurnRecorder>("Test.TurnRecorder").Base<Puzzle::Core::Puzzler>();
    }
}

// Wraps the groups in otherwise default level data. Called without arguments it gives a script
// with no groups, for tests that read variables or positions alone.
SceneData Script(std::vector<ExecGroup> groups = {}) {
    SceneData data;
    data.execs = std::move(groups);
    return data;
}

// A group that only notes it ran.
ExecGroup Mark(const std::string& name) {
    // Tests count the log line of the run, as built by Ran, and not the variable last. The names
    // join an element name and a step, such as "lock3", which is how a stepper's arrival finds its
    // group.
    return Group(name, {Cmd("SetData", {"last", name})});
}

// Must match the engine's log line to the letter, since Count and the tests compare text.
std::string Ran(const std::string& group) {
    return "Run action [" + group + "]";
}

// The dial's angle within one turn.
float Turned(const SceneObject& object) {
    // fmod keeps the sign of its input and clockwise turns are negative, so a turn of -72 degrees
    // comes out as -72 and is lifted to 288. An angle a hair below zero reads just under 360,
    // which callers expecting 0 have to allow for.
    float z = std::fmod(object.Rect().LocalRotation(), 360.0f);
    return z < 0 ? z + 360.0f : z;
}

// Fixture for the tests below: Play builds a level from JSON and a script, and Settle then runs a
// glide to its end. Play also sets scene, so script groups and elements can be reached only after
// it has been called.
class StepperLevel : public ScriptLevel {
protected:
    // Instantiates a level whose children are given as JSON, with this script.
    SceneObject& Play(const std::string& children, const SceneData& data) {
        // Types and script data both have to be in place before InstantiateJson, because the
        // template refers to them by name.
        RegisterTestTypes();
        // The key is the same one that configAsset names in the JSON below; changing one without
        // the other leaves the level without its script.
        world.GetResources().AddData("Test/Steppers",
                                     VantorLib::Order::Serializer::WriteFile(data, "Level"));
        const std::string json = R"({"name": "Level", "rect": {"anchorMin": [0, 0],
            "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Steppers"}],
            "children": [)" + children +
                                 "]}";
        SceneObject* root = world.InstantiateJson(json, *level, "Steppers.json");
        EXPECT_NE(root, nullptr) << ::testing::PrintToString(log.Lines());
        // One frame passes before the active scene is read and the level is used, so components
        // have had their first frame by the time a test sends input.
        driver.StepFrames(1);
        scene = Puzzle::Game::ActiveScene();
        return *root;
    }
    // Steps frames until the stepper rests; the number of frames it glided.
    int Settle(const Stepper& stepper, int limit = 400) {
        // The count doubles as a measure of speed: callers compare it with the number of frames a
        // glide may take. A stepper already at rest gives 0.
        int frames = 0;
        // The limit turns a glide that does not end into a failed expectation instead of a hanging
        // test.
        while (stepper.IsMoving() && frames < limit) {
            driver.StepFrames(1);
            ++frames;
        }
        EXPECT_FALSE(stepper.IsMoving()) << "still gliding after " << limit << " frames";
        return frames;
    }
};

TEST_F(StepperLevel, DialTapsStepRoundTheCycleReportingEachStepAndScriptsPresetIt) {
    // With 5 steps one step is 72 degrees, and clockwise is negative, so step 1 reads 360 - 72 =
    // 288 and step 2 reads 216. There is one marker group per step, so every report shows up in
    // the log under its own name.
    SceneObject& root = Play(
        R"({"name": "Dial", "rect": {"sizeDelta": [200, 200]},
        "components": [{"type": "Engine.Image"},
          {"type": "Puzzle.Elements.CircleStepper", "elementName": "lock", "step": 5,
           "loop": true, "speed": 0.04, "direction": "Forward"}]})",
        Script({Mark("lock1"), Mark("lock2"), Mark("lock3"), Mark("lock4"), Mark("lock5"),
                Group("preset",
                      {Cmd("SetData", {"lock", "2"}), Cmd("CallElement", {"lock", "SetValue"})})}));
    SceneObject& dial = *root.FindChild("Dial");
    auto& stepper = *dial.GetComponent<CircleStepper>();
    const Vec2 at = HeadlessDriver::CenterOf(dial);

    // From rest (angle 0 reads a full cycle) each tap turns a fifth clockwise; the fifth tap
    // reports the full cycle as 5, and the next starts over at 1. Fifths read back from the
    // angle a hair below the step they were set to, and each tap still moves on.
    const std::vector<std::pair<int, float>> steps{{1, 288}, {2, 216}, {3, 144},
                                                   {4, 72},  {5, 0},   {1, 288}};
    for (const auto& [reached, angle] : steps) {
        driver.Tap(at);
        EXPECT_TRUE(stepper.IsMoving());
        Settle(stepper);
        EXPECT_EQ(Var("lock"), std::to_string(reached));
        // Adding 1 before fmod and taking it off again moves the seam away from zero. For the full
        // cycle an angle of 359.999 becomes 360.999, then 0.999, then -0.001, which is near 0;
        // compared directly it would be off by almost 360.
        EXPECT_NEAR(std::fmod(Turned(dial) + 1.0f, 360.0f) - 1.0f, angle, 1e-2f);
    }
    EXPECT_EQ(stepper.Step(), 1);
    // Six taps went 1, 2, 3, 4, 5, 1, so step 1 ran its group twice and the others once.
    EXPECT_EQ(Count(Ran("lock1")), 2);
    EXPECT_EQ(Count(Ran("lock2")), 1);
    EXPECT_EQ(Count(Ran("lock5")), 1);

    // A preset shows step 2 at once without a report; the next tap starts from there.
    scene->Run("preset");
    // Step 2 of 5 is 360 - 2 * 72 = 216 degrees, reached without stepping a frame.
    EXPECT_NEAR(Turned(dial), 216, 1e-2f);
    EXPECT_FALSE(stepper.IsMoving());
    driver.Tap(at);
    Settle(stepper);
    EXPECT_EQ(Var("lock"), "3");
    // Still 1, from the first round: neither the preset nor the tap that left step 2 ran its
    // group. Step 3 has now been reached twice, once in each round.
    EXPECT_EQ(Count(Ran("lock2")), 1);
    EXPECT_EQ(Count(Ran("lock3")), 2);
}

TEST_F(StepperLevel, DirectionRulesPickTheStepAndLoopDecidesAtTheEnds) {
    // One row sets a starting position, asks for a single move and gives the step it must end on
    // and how long it may take. Positions are fractions of a cycle, so 0.9 with 4 steps lies at
    // step 3.6.
    struct Case {
        const char* type;
        int step;
        bool loop;
        const char* direction;
        float from;  // position before the input
        float speed;
        int target;
        int maxFrames;  // glide frames allowed before it rests
    };
    // The frame bounds take speed as a share of a cycle per frame, with one frame to spare.
    // Backward from 1.0 to step 3 of 4 is 0.25, or 5 frames at 0.05, so 6 are allowed. Nearby from
    // 0.97 with 10 steps rounds 9.7 up to 10, and 0.03 at 0.01 is 3 frames. Backward from 0 stays
    // at 0 without loop and wraps to 3 with it.
    const std::vector<Case> cases{
        {"CircleStepper", 4, false, "Forward", 1.0f, 0.05f, 4, 1},  // reports 4 unmoved
        {"CircleStepper", 4, true, "Backward", 1.0f, 0.05f, 3, 6},
        {"CircleStepper", 10, false, "Nearby", 0.97f, 0.01f, 10, 4},
        {"LineStepper", 4, false, "Backward", 0.0f, 0.05f, 0, 1},
        {"LineStepper", 4, true, "Backward", 0.0f, 0.05f, 3, 6},
        {"LineStepper", 4, true, "Forward", 0.9f, 0.05f, 4, 3},
        {"CircleStepper", 4, true, "Forward", 1.0f, 2.0f, 1, 1},  // snaps in one frame
    };
    // The boxes lie on top of one another and have no image. That does no harm here, because the
    // moves are started through the script by element name and not by taps.
    std::string children;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (i) children += ",";
        children +=
            R"({"name": "s)" + std::to_string(i) +
            R"(", "rect": {"sizeDelta": [100, 500]}, "components": [{"type": "Puzzle.Elements.)" +
            c.type + R"(", "elementName": "s)" + std::to_string(i) + R"(", "step": )" +
            std::to_string(c.step) + R"(, "loop": )" + (c.loop ? "true" : "false") +
            R"(, "direction": ")" + c.direction + R"(", "speed": )" + std::to_string(c.speed) +
            "}]}";
    }
    // Only the expected target of a row gets a marker: row 1 has "s13", for element s1 and step 3.
    // A stepper that reports another step leaves that count at 0. Row numbers stay below 10, so
    // two names cannot run together into the same text.
    std::vector<ExecGroup> groups;
    for (std::size_t i = 0; i < cases.size(); ++i)
        groups.push_back(Mark("s" + std::to_string(i) + std::to_string(cases[i].target)));
    SceneObject& root = Play(children, Script(groups));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string name = "s" + std::to_string(i);
        SCOPED_TRACE(name + " " + c.type + " " + c.direction);
        auto& stepper = *root.FindChild(name)->GetComponent<Stepper>();
        // Places the stepper at a fraction of its cycle, which may lie between steps, before the
        // move is asked for.
        stepper.SetValue(c.from);
        scene->CallElement(name, {"StartMove"});
        // An upper bound, so a row whose stepper is already in place passes with 0 frames and must
        // still report its step below.
        EXPECT_LE(Settle(stepper), c.maxFrames);
        EXPECT_EQ(stepper.Target(), c.target);
        EXPECT_EQ(Var(name), std::to_string(c.target));
        EXPECT_EQ(Count(Ran(name + std::to_string(c.target))), 1);
        // The difference is measured round the cycle. With 1 expected and 0 read back, 0 - 1 + 1.5
        // = 0.5, and taking off 0.5 leaves 0; with 0 expected and 1 read back, 2.5 wraps to 0.5
        // and gives 0 too. The added 1.5 keeps the input of fmod positive for the values that
        // occur.
        const float expected = static_cast<float>(c.target) / static_cast<float>(c.step);
        const float got = stepper.GetValue();
        // 0 and a full cycle are the same place on a dial or a reel.
        EXPECT_NEAR(std::fmod(got - expected + 1.5f, 1.0f) - 0.5f, 0.0f, 1e-4f);
    }
}

TEST_F(StepperLevel, BadAuthoringStaysStillOrArrivesInsteadOfGlidingForEver) {
    // The first dial leaves out step and the second leaves out speed. They stand 600 apart and are
    // 200 wide, so a tap on one cannot land on the other.
    SceneObject& root = Play(R"(
        {"name": "NoSteps", "rect": {"anchoredPosition": [-300, 0], "sizeDelta": [200, 200]},
         "components": [{"type": "Engine.Image"},
           {"type": "Puzzle.Elements.CircleStepper", "elementName": "none", "speed": 0.1}]},
        {"name": "NoSpeed", "rect": {"anchoredPosition": [300, 0], "sizeDelta": [200, 200]},
         "components": [{"type": "Engine.Image"},
           {"type": "Puzzle.Elements.CircleStepper", "elementName": "slow", "step": 4,
            "loop": true}]})",
                             Script({Mark("slow1"),
                                     Group("word", {Cmd("SetData", {"slow", "two"}),
                                                    Cmd("CallElement", {"slow", "SetValue"})}),
                                     Group("none", {Cmd("CallElement", {"none", "SetValue"})})}));
    SceneObject& noSteps = *root.FindChild("NoSteps");
    SceneObject& noSpeed = *root.FindChild("NoSpeed");
    const std::string inert = "Stepper [none]: step 0 is below 1; it stays still.";
    // The message is there before the first tap, so it comes from loading the level and not from
    // use.
    EXPECT_EQ(Count(inert), 1);

    driver.Tap(HeadlessDriver::CenterOf(noSteps));
    driver.Tap(HeadlessDriver::CenterOf(noSteps));
    scene->Run("none");
    driver.StepFrames(5);
    EXPECT_FALSE(noSteps.GetComponent<Stepper>()->IsMoving());
    EXPECT_EQ(noSteps.Rect().LocalRotation(), 0.0f);
    // Two taps and a preset later the count is unchanged: the warning is given once per stepper,
    // not once per input.
    EXPECT_EQ(Count(inert), 1);
    EXPECT_EQ(Count(Ran("none0")) + Count(Ran("none1")), 0);

    // No speed: the glide arrives in its first frame.
    driver.Tap(HeadlessDriver::CenterOf(noSpeed));
    // A missing speed must not leave the dial gliding without getting nearer, which would run
    // Settle into its limit.
    EXPECT_LE(Settle(*noSpeed.GetComponent<Stepper>()), 1);
    EXPECT_EQ(Var("slow"), "1");
    EXPECT_EQ(Count(Ran("slow1")), 1);
    // Step 1 of 4 is a quarter turn clockwise, 360 - 90 = 270.
    EXPECT_NEAR(Turned(noSpeed), 270, 1e-3f);

    // A preset that is no whole number changes nothing and says why.
    scene->Run("word");
    EXPECT_NEAR(Turned(noSpeed), 270, 1e-3f);
    // The whole message is compared, including the element, the variable and the rejected text,
    // which a level's author needs to find the mistake.
    EXPECT_EQ(Count("Stepper [slow]: SetValue needs a whole number in the variable slow, not "
                    "\"two\"; nothing changes."),
              1);
}

TEST_F(StepperLevel, ReelFollowsTheFingerAcrossTheTopOfItsCycleAndSnapsOnRelease) {
    SceneObject& root = Play(R"({"name": "Reel", "rect": {"sizeDelta": [100, 500]},
        "components": [{"type": "Engine.Image"},
          {"type": "Puzzle.Elements.LineStepper", "elementName": "reel", "step": 4,
           "speed": 0.05, "sound": "click"}]})",
                             Script());
    SceneObject& reel = *root.FindChild("Reel");
    auto& stepper = *reel.GetComponent<LineStepper>();
    // Heights are compared with this starting point. With 4 steps in a cycle of 400, one step is
    // 100 units.
    const float start = reel.Rect().WorldPosition().y;  // one cycle is 400 of its 500
    const Vec2 at = HeadlessDriver::CenterOf(reel);

    // The reel moves by the finger's way from where it took hold, not from the press: 300 - 20 =
    // 280, and 470 - 20 = 450, which less one cycle of 400 leaves 50.
    driver.Down(at);
    driver.Move(at + Vec2{0, 20});  // takes hold here
    EXPECT_NEAR(reel.Rect().WorldPosition().y, start, 1e-3f);
    driver.Move(at + Vec2{0, 300});
    EXPECT_NEAR(reel.Rect().WorldPosition().y, start + 280, 1e-3f);
    driver.Move(at + Vec2{0, 470});  // 450 up: past the top, one cycle down
    EXPECT_NEAR(reel.Rect().WorldPosition().y, start + 50, 1e-3f);
    driver.Up(at + Vec2{0, 470});

    // Let go at 50, halfway between step 0 and step 1, the reel is not on a step and has to glide
    // on to 100.
    EXPECT_TRUE(stepper.IsMoving());
    Settle(stepper);
    EXPECT_NEAR(reel.Rect().WorldPosition().y, start + 100, 1e-2f);  // step 1 of 4
    EXPECT_EQ(Var("reel"), "1");
    int clicks = 0;
    // Each comparison adds 0 or 1. The clip is authored as "click" and played as "Sound/click",
    // and the whole drag with its snap must give a single play.
    for (const auto& e : audioOut.Events())
        clicks += e.what == "play" && e.clip == "Sound/click";
    EXPECT_EQ(clicks, 1);
}

TEST_F(StepperLevel, SliderSnapsToTheNearestNotchAndLoopingAtAnEndStillArrives) {
    SceneObject& root = Play(R"(
        {"name": "Near", "rect": {"anchoredPosition": [0, 300], "sizeDelta": [400, 60]},
         "components": [{"type": "Engine.Image"}, {"type": "Engine.Slider"},
           {"type": "Puzzle.Elements.SliderStepper", "elementName": "near", "step": 4,
            "speed": 0.02, "direction": "Nearby"}]},
        {"name": "Wrap", "rect": {"anchoredPosition": [0, -300], "sizeDelta": [400, 60]},
         "components": [{"type": "Engine.Image"}, {"type": "Engine.Slider", "value": 1},
           {"type": "Puzzle.Elements.SliderStepper", "elementName": "wrap", "step": 4,
            "speed": 0.02, "loop": true}]})",
                             Script());
    SceneObject& near = *root.FindChild("Near");
    auto& nearStepper = *near.GetComponent<SliderStepper>();
    auto& nearSlider = *near.GetComponent<Engine::Slider>();
    // The slider is 400 wide, so 200 left of its centre is its left edge and 280 from there is 280
    // / 400 = 0.7.
    const Vec2 left = HeadlessDriver::CenterOf(near) - Vec2{200, 0};
    driver.Drag(left + Vec2{10, 0}, left + Vec2{280, 0});  // to about 0.7
    EXPECT_TRUE(nearStepper.IsMoving());
    Settle(nearStepper);
    // 0.7 of 4 steps is 2.8, the nearest whole step is 3, and 3 / 4 = 0.75.
    EXPECT_NEAR(nearSlider.Value(), 0.75f, 1e-4f);
    EXPECT_EQ(Var("near"), "3");

    // Forward past the top wraps to step 1; the slider cannot wrap, so it glides back down.
    SceneObject& wrap = *root.FindChild("Wrap");
    auto& wrapStepper = *wrap.GetComponent<SliderStepper>();
    // The slider starts at value 1, which is step 4. The step after it is 1 because loop is set,
    // so the value has to travel from 1 down to 0.25, against the direction of the step.
    wrapStepper.StartMove();
    EXPECT_EQ(wrapStepper.Target(), 1);
    Settle(wrapStepper);
    EXPECT_NEAR(wrap.GetComponent<Engine::Slider>()->Value(), 0.25f, 1e-4f);
    EXPECT_EQ(Var("wrap"), "1");

    // Switched off with its slider: drags move neither.
    wrapStepper.SetEnable(false);
    // Disabling the stepper also disables the Engine.Slider on the same object, which would
    // otherwise go on taking drags by itself.
    EXPECT_FALSE(wrap.GetComponent<Engine::Slider>()->IsEnabled());
}

// Five cells stand 200 apart in a row, numbered 0 to 4 by their order among the children. POSITION
// is a placeholder and no valid JSON, so the text has to go through Track before use.
const char* kTrack = R"(
    {"name": "Track", "components": [{"type": "Test.TokenTrack", "puzzlerName": "track",
                                      "mover": "Track/Token"}],
     "children": [
       {"name": "c0", "rect": {"anchoredPosition": [-400, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c1", "rect": {"anchoredPosition": [-200, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c2", "rect": {"anchoredPosition": [0, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c3", "rect": {"anchoredPosition": [200, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "c4", "rect": {"anchoredPosition": [400, 0]}, "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "Token", "rect": {"sizeDelta": [80, 80]},
        "components": [{"type": "Engine.Image"},
          {"type": "Puzzle.Elements.StepperMover", "elementName": "token", "duration": 0.2,
           "position": POSITION}]}]})";

std::string Track(int position) {
    std::string text = kTrack;
    // The search is case-sensitive, so it passes over "anchoredPosition" and the key "position"
    // and finds the placeholder. The 8 is the length of the word POSITION.
    text.replace(text.find("POSITION"), 8, std::to_string(position));
    return text;
}

TEST_F(StepperLevel, TokenGoesToANeighbourOnceTheFingerCoversTwoThirdsOfTheWay) {
    SceneObject& root =
        Play(Track(3), Script({Group("reset", {Cmd("CallElement", {"token", "Reset"})})}));
    SceneObject& token = *root.FindChild("Track")->FindChild("Token");
    auto& track = *root.FindChild("Track")->GetComponent<TokenTrack>();
    auto& mover = *token.GetComponent<Puzzle::Elements::StepperMover>();
    // Looked up at each call from the cells themselves, so the expected places follow the layout
    // instead of repeating its numbers.
    auto cellX = [&](int i) {
        return root.FindChild("Track")
            ->FindChild("c" + std::to_string(i))
            ->Rect()
            .WorldPosition()
            .x;
    };
    EXPECT_FLOAT_EQ(token.Rect().WorldPosition().x, cellX(3));  // stands on its start cell
    auto drag = [&](float dx) {
        // The centre is read anew for each drag, because the token has moved since the last one.
        // The 0.3 s afterwards outlast the authored duration of 0.2 s, so the token is at rest
        // when its place is checked.
        const Vec2 at = HeadlessDriver::CenterOf(token);
        driver.Drag(at, at + Vec2{dx, 0});
        driver.Advance(0.3f);
    };

    // Two thirds of the 200 between cells is about 133, so 120 falls back to cell 3 while 140 goes
    // on to cell 4.
    drag(120);  // 60 % of the way
    EXPECT_FLOAT_EQ(token.Rect().WorldPosition().x, cellX(3));
    drag(140);  // 70 %
    EXPECT_FLOAT_EQ(token.Rect().WorldPosition().x, cellX(4));
    drag(200);  // no sixth cell
    EXPECT_FLOAT_EQ(token.Rect().WorldPosition().x, cellX(4));
    // 150 is beyond the 133 needed, so the token goes one cell left. It is back on its start cell
    // 3, and this move adds nothing to reached.
    drag(-150);
    EXPECT_FLOAT_EQ(token.Rect().WorldPosition().x, cellX(3));
    drag(-150);
    EXPECT_EQ(mover.position, 2);
    // Five drags leave two entries: the first fell short, the third had nowhere to go, and the
    // fourth ended on the start cell.
    EXPECT_EQ(track.reached, (std::vector<int>{4, 2}));  // the start cell is no input

    scene->Run("reset");
    driver.Advance(0.3f);
    // Reset brings the token from cell 2 back to its authored cell 3 and sets position to match,
    // without reporting a cell to the track.
    EXPECT_FLOAT_EQ(token.Rect().WorldPosition().x, cellX(3));
    EXPECT_EQ(mover.position, 3);
    EXPECT_EQ(track.reached, (std::vector<int>{4, 2}));
}

TEST_F(StepperLevel, TokenOutsideTheTrackOrWithoutOneStaysWhereItIs) {
    // The token is told to start at 7, while the cells run from 0 to 4. The loose mover belongs to
    // no track, so InitMover is not called on it by a TokenTrack. Both must take a Reset without
    // moving.
    SceneObject& root = Play(
        Track(7) +
            R"(, {"name": "Loose", "rect": {"anchoredPosition": [0, 500], "sizeDelta": [80, 80]},
            "components": [{"type": "Engine.Image"},
              {"type": "Puzzle.Elements.StepperMover", "elementName": "loose"}]})",
        Script({Group("reset", {Cmd("CallElement", {"token", "Reset"}),
                                Cmd("CallElement", {"loose", "Reset"})})}));
    SceneObject& token = *root.FindChild("Track")->FindChild("Token");
    // Taken before any input and compared exactly afterwards, so even a small shift from the drag
    // or the reset fails the test.
    const Engine::Vec3 before = token.Rect().WorldPosition();
    const Vec2 at = HeadlessDriver::CenterOf(token);
    driver.Drag(at, at - Vec2{200, 0});
    scene->Run("reset");
    driver.Advance(0.5f);
    EXPECT_EQ(token.Rect().WorldPosition(), before);
    EXPECT_TRUE(root.FindChild("Track")->GetComponent<TokenTrack>()->reached.empty());
    EXPECT_FALSE(
        root.FindChild("Loose")->GetComponent<Puzzle::Elements::StepperMover>()->IsMoving());
}

// The knob looks for its puzzle by name, and the recorder is called "dial". PUZZLE stands inside
// quotes and is replaced by KnobFor; a name that matches no puzzler gives a knob without one.
const char* kKnob = R"(
    {"name": "Dial", "components": [{"type": "Test.TurnRecorder", "puzzlerName": "dial"}]},
    {"name": "Knob", "rect": {"anchoredPosition": [0, -300], "sizeDelta": [400, 400]},
     "components": [{"type": "Engine.Image"},
       {"type": "Puzzle.Elements.Knob", "puzzleName": "PUZZLE", "rotateFactor": 0.5}]})";

std::string KnobFor(const std::string& puzzle) {
    std::string text = kKnob;
    // 6 is the length of PUZZLE. The key "puzzleName" is in lower case and is not matched.
    text.replace(text.find("PUZZLE"), 6, puzzle);
    return text;
}

// The point at a clockwise angle from straight above the centre.
Vec2 Around(Vec2 centre, float degrees, float radius) {
    // Sine gives x and cosine gives y, the other way round from the usual formula, so 0 degrees is
    // straight up and 90 degrees lies to the right, with y pointing up.
    const float a = degrees * 3.1415927f / 180.0f;
    return centre + Vec2{std::sin(a) * radius, std::cos(a) * radius};
}

TEST_F(StepperLevel, KnobTurnedOnceRoundPassesAFullTurnInSmallClockwiseSteps) {
    SceneObject& root = Play(KnobFor("dial"), Script());
    SceneObject& knob = *root.FindChild("Knob");
    auto& dial = *root.FindChild("Dial")->GetComponent<TurnRecorder>();
    const Vec2 centre = HeadlessDriver::CenterOf(knob);

    driver.Down(Around(centre, 0, 150));
    // There are 37 moves, 10 degrees apart. The one at 10 sets the reference, and the other 36
    // pass on 10 * 0.5 = 5 degrees each, 180 in all, while the knob itself makes a full turn.
    for (int a = 10; a <= 370; a += 10) {
        driver.Move(Around(centre, static_cast<float>(a), 150));
        if (a == 190) {
            // From 10 to 190 the finger has covered 180 degrees, and the knob turns by all of it:
            // rotateFactor scales what is passed on, not the knob's own rotation.
            EXPECT_NEAR(Turned(knob), 180, 1e-2f);  // follows the finger
        }
    }
    driver.Up(Around(centre, 370, 150));

    EXPECT_EQ(dial.starts, 1);
    EXPECT_EQ(dial.ends, 1);
    ASSERT_EQ(dial.angles.size(), 36u);  // the first drag event only takes hold
    // Positive although the knob's own angle falls when turned clockwise. Checking each step also
    // catches a jump of nearly 360 where the finger crosses the seam of its angle.
    for (float a : dial.angles)
        EXPECT_NEAR(a, 5.0f, 1e-2f);
    EXPECT_NEAR(dial.Total(), 180.0f, 0.1f);
    // The knob ends where it began, perhaps a hair below 0. The added 1 brings 359.999 to 0.999
    // instead of leaving it a turn away.
    EXPECT_NEAR(std::fmod(Turned(knob) + 1.0f, 360.0f), 1.0f, 1e-2f);
}

TEST_F(StepperLevel, KnobLetsGoNearItsCentreAndTakesHoldAgainWithoutAJump) {
    SceneObject& root = Play(KnobFor("dial"), Script());
    SceneObject& knob = *root.FindChild("Knob");
    auto& dial = *root.FindChild("Dial")->GetComponent<TurnRecorder>();
    const Vec2 centre = HeadlessDriver::CenterOf(knob);

    // The moves run down through the centre to the opposite side. Without a fresh hold on the way
    // out, the change from 0 to 180 degrees would count as half a turn.
    driver.Down(Around(centre, 0, 150));
    driver.Move(Around(centre, 0, 120));    // takes hold above
    driver.Move(Around(centre, 0, 20));     // in the dead zone (radius 100)
    driver.Move(Around(centre, 180, 150));  // out below: takes hold, no half turn
    EXPECT_TRUE(dial.angles.empty());
    EXPECT_EQ(knob.Rect().LocalRotation(), 0.0f);
    driver.Move(Around(centre, 190, 150));
    driver.Up(Around(centre, 190, 150));
    ASSERT_EQ(dial.angles.size(), 1u);
    // Turning from 180 to 190 is 10 degrees, and the factor of 0.5 makes it 5, measured from the
    // new hold.
    EXPECT_NEAR(dial.angles[0], 5.0f, 1e-2f);
}

TEST_F(StepperLevel, KnobWithoutItsPuzzleStillTurnsAndOutlivesIt) {
    // The first knob names a puzzle that does not exist and the second names the recorder. They
    // stand 800 apart and are 400 wide, so they do not share any touch.
    SceneObject& root = Play(KnobFor("nothing") + "," + R"(
        {"name": "Other", "rect": {"anchoredPosition": [0, 500], "sizeDelta": [400, 400]},
         "components": [{"type": "Engine.Image"},
           {"type": "Puzzle.Elements.Knob", "puzzleName": "dial", "rotateFactor": 1}]})",
                             Script());
    SceneObject& knob = *root.FindChild("Knob");
    const Vec2 centre = HeadlessDriver::CenterOf(knob);
    driver.Down(Around(centre, 0, 150));
    driver.Move(Around(centre, 20, 150));
    driver.Move(Around(centre, 50, 150));
    driver.Up(Around(centre, 50, 150));
    // Hold is taken at 20 and the finger goes on to 50, so the knob turns 30 degrees clockwise to
    // 330, with its factor of 0.5 playing no part.
    EXPECT_NEAR(Turned(knob), 330, 1e-2f);

    // The second knob finds its puzzle, which then goes away between two drags.
    SceneObject& other = *root.FindChild("Other");
    auto& dial = *root.FindChild("Dial")->GetComponent<TurnRecorder>();
    const Vec2 c2 = HeadlessDriver::CenterOf(other);
    driver.Down(Around(c2, 0, 150));
    driver.Move(Around(c2, 20, 150));
    driver.Move(Around(c2, 40, 150));
    driver.Up(Around(c2, 40, 150));
    // The move to 20 takes hold and the move to 40 gives the single entry.
    EXPECT_EQ(dial.angles.size(), 1u);
    // The reference dial must not be used after this. A frame passes before the next drag, so the
    // knob meets a puzzle that has already gone.
    root.FindChild("Dial")->Destroy();
    driver.StepFrames(1);
    driver.Down(Around(c2, 40, 150));
    driver.Move(Around(c2, 60, 150));
    driver.Move(Around(c2, 80, 150));
    driver.Up(Around(c2, 80, 150));
    // Each drag adds 20 degrees past its hold, 40 in all, so the second one turned the knob
    // although nobody was left to receive the angle.
    EXPECT_NEAR(Turned(other), 320, 1e-2f);
}

}  // namespace
}  // namespace ScriptTest
