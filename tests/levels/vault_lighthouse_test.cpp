// The vault opens on its one combination only, and the lighthouse forgives a broken light
// path and a ship steered off course: both puzzles start over and can still be finished.
#include <fstream>

#include "support/game_run.h"

namespace {

using namespace GameRun;

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

// Sets the vault's dial (taps), reel (figures dragged up) and lever (notch), then tries the
// wheel. A figure of the reel is 72 canvas pixels, a notch of the lever 105.
std::string VaultTry(int dial, int reel, int lever) {
    std::string replay = "wait 0.5\n";
    for (int i = 0; i < dial; ++i)
        replay += "tap @Dial\nwait 0.3\n";
    replay += "drag 880 775 880 " + std::to_string(775 - 72 * reel) + " 0.6\nwait 0.6\n";
    replay += "drag 350 965 " + std::to_string(350 + 105 * lever) + " 965 0.6\nwait 0.6\n";
    return replay + "tap @Wheel\nwait 1.0\n";
}

TEST_F(LevelRun, VaultOpensOnlyOnDialFiveReelFourLeverThree) {
    struct Case {
        int dial, reel, lever;
        bool opens;
    };
    const Case cases[] = {
        {5, 4, 3, true},  {5, 4, 2, false},  // one notch short
        {5, 3, 3, false},                    // reel one figure short
        {6, 4, 3, false},                    // dial one mark past
        {0, 0, 0, false},                    // untouched
    };
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.dial) + std::to_string(c.reel) + std::to_string(c.lever);
        const std::string log = PlayLevel("Level_8", name, VaultTry(c.dial, c.reel, c.lever));
        ASSERT_TRUE(Has(log, "Run action [wheel]")) << name << "\n" << log;
        EXPECT_EQ(Has(log, "Run action [vault0]"), c.opens) << "dial, reel, lever " << name;
        if (c.reel > 0) {
            EXPECT_TRUE(Has(log, "Run action [reel" + std::to_string(c.reel) + "]"))
                << "the reel did not come to rest on " << c.reel << "\n"
                << log;
        }
    }
}

TEST_F(LevelRun, VaultLeverTappedOnItsTrackSnapsToTheNotchTheSafeReads) {
    // The slider jumps to a tapped point; without a snap the lever would show notch three
    // while the safe still read notch nought. A tap on the reel only says how to turn it, and
    // a drag on the door face below its window (where the strip runs on, hidden) is no turn.
    std::string replay = "wait 0.5\n";
    for (int i = 0; i < 5; ++i)
        replay += "tap @Dial\nwait 0.3\n";
    replay +=
        "tap 880 775\nwait 0.3\n"
        "drag 880 1000 880 700 0.6\nwait 0.8\n"
        "drag 880 775 880 487 0.6\nwait 0.6\n"
        "tap 668 965\nwait 0.6\n"
        "tap @Wheel\nwait 1.0\n";
    Write(dir / "tap.replay", replay);
    const Result run = Play({"--level", "Level_8", "--replay", (dir / "tap.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_TRUE(Has(log, "Run action [reelTap]")) << log;
    EXPECT_TRUE(Has(log, "Run action [lever3]")) << log;
    EXPECT_TRUE(Has(log, "Run action [vault0]")) << log;
}

TEST_F(LevelRun, LighthouseStartsOverAfterAWrongLightOrCourseAndCanStillBeWon) {
    // The bulb, a wrong first light (green after red), the right path, the green glass; then
    // the ship is tapped (it only says to drag it), runs past the bell buoy (off course),
    // glides home, and goes in the right way.
    std::string replay =
        "wait 0.8\n"
        "tap @Locker\nwait 1.0\ntap @NewBulb\nwait 0.6\n"
        "drag @Slot_0 @Lantern 0.5\nwait 0.6\n"
        "tap @Light_10\nwait 1.6\n";
    for (int cell : {6, 7, 8, 5, 4, 1, 2})
        replay += "tap @Light_" + std::to_string(cell) + "\nwait 0.5\n";
    replay += "wait 0.3\ntap @Filter_green\nwait 0.8\ntap @Ship\nwait 0.5\n";
    const auto step = [](int spot) {
        return "drag @Ship " + std::to_string(520 + 118 * spot) + " 1160 0.3\nwait 0.5\n";
    };
    for (int spot : {1, 2, 3})
        replay += step(spot);
    replay += "wait 1.0\n";
    for (int spot : {1, 2, 1, 2, 3, 4})
        replay += step(spot);
    replay += "wait 1.0\n";
    Write(dir / "lighthouse.replay", replay);

    const Result run =
        Play({"--level", "Level_9", "--replay", (dir / "lighthouse.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_TRUE(Has(log, "Run action [panelWrong]")) << log;
    EXPECT_TRUE(Has(log, "Run action [panelDone]")) << "the panel did not take a new path\n" << log;
    EXPECT_TRUE(Has(log, "Run action [shipTap]")) << log;
    EXPECT_TRUE(Has(log, "Run action [routeWrong]")) << log;
    EXPECT_TRUE(Has(log, "Run action [routeDone]")) << "the ship did not come home to start over\n"
                                                    << log;
}

}  // namespace
