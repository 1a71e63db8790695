// The observatory's telescope shows the sight only with the dome turned east, the tube at its
// fourth notch and the kite on the chart, and its hatch opens on the sight's stars only.
#include <cmath>

#include "support/game_run.h"

namespace {

using namespace GameRun;

std::string Point(double x, double y) {
    return std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Turns the knob (screen centre 200, 1200) clockwise from its top by the given degrees.
std::string TurnKnob(int degrees) {
    const double pi = std::acos(-1.0);
    std::string replay = "down " + Point(200, 1120);
    for (int a = 5; a <= degrees; a += 5) {
        const double rad = (a - 90) * pi / 180;
        replay += "move " + Point(200 + 80 * std::cos(rad), 1200 + 80 * std::sin(rad));
    }
    const double rad = (degrees - 90) * pi / 180;
    return replay + "up " + Point(200 + 80 * std::cos(rad), 1200 + 80 * std::sin(rad)) +
           "wait 3.0\n";
}

// The eyepiece into the telescope, then the dome, the tube's notch (80 pixels each) and the
// chart's figure (64 pixels each), then a look through it.
std::string Look(int domeDegrees, int notch, int figure) {
    std::string replay =
        "wait 0.5\ntap @Case\nwait 0.8\ntap @Eyepiece\nwait 0.8\n"
        "drag @Slot_0 @Telescope 0.5\nwait 2.6\n";
    if (domeDegrees > 0) replay += TurnKnob(domeDegrees);
    replay += "drag 380 840 " + std::to_string(380 + 80 * notch) + " 840 0.6\nwait 0.6\n";
    replay += "drag 850 1070 850 " + std::to_string(1070 - 64 * figure) + " 0.6\nwait 0.8\n";
    return replay + "tap @Telescope\nwait 1.0\n";
}

std::string TryHatch(int gold, int blue, int rose) {
    std::string replay = "wait 0.5\n";
    for (const auto& [dial, taps] : {std::pair{"Gold", gold}, {"Blue", blue}, {"Rose", rose}})
        for (int i = 0; i < taps; ++i)
            replay += std::string("tap @Dial") + dial + "\nwait 0.4\n";
    return replay + "tap @HatchHandle\nwait 1.0\n";
}

TEST_F(LevelRun, ObservatorySightNeedsTheDomeTheTubeAndTheChartSet) {
    struct Case {
        int dome, notch, figure;
        bool sight;
    };
    const Case cases[] = {
        {90, 3, 2, true},   {0, 3, 2, false},  // the dome never turned
        {180, 3, 2, false},                    // turned past east: the dome stays shut
        {90, 2, 2, false},                     // one notch short
        {90, 3, 1, false},                     // the wrong figure
    };

    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.dome) + "_" + std::to_string(c.notch) + std::to_string(c.figure);
        const std::string log = PlayLevel("Level_10", name, Look(c.dome, c.notch, c.figure));
        EXPECT_EQ(Has(log, "Run action [dome0]"), c.dome == 90) << name << "\n" << log;
        ASSERT_TRUE(Has(log, "Run action [chart" + std::to_string(c.figure) + "]")) << name << "\n"
                                                                                    << log;
        EXPECT_EQ(Has(log, "Playing Sounds/chime"), c.sight) << name << "\n" << log;
    }
}

TEST_F(LevelRun, ObservatoryHatchOpensOnlyOnTwoFiveThreeStars) {
    struct Case {
        int gold, blue, rose;
        bool opens;
    };
    const Case cases[] = {
        {1, 4, 2, true}, {1, 4, 1, false}, {2, 4, 2, false}, {0, 0, 0, false},  // untouched
        {7, 4, 2, true},  // a full turn and one more reads as one
    };

    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.gold) + std::to_string(c.blue) + std::to_string(c.rose);
        const std::string log = PlayLevel("Level_10", name, TryHatch(c.gold, c.blue, c.rose));
        ASSERT_TRUE(Has(log, "Run action [handle]")) << name << "\n" << log;
        EXPECT_EQ(Has(log, "Run action [hatch0]"), c.opens) << name << "\n" << log;
    }
}

}  // namespace
