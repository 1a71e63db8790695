// The inspector drawn over a level, switched on by a replay's key command as F1 does in a
// window: outlines in the tap colour over the level and the dark panel at the left.
#include "support/game_run.h"

namespace {

using namespace GameRun;

TEST_F(LevelRun, KeyF1DrawsTheInspectorOverTheLevel) {
    auto shot = [&](const std::string& name, const std::string& replay) {
        const fs::path file = dir / (name + ".replay");
        std::ofstream(file) << replay;
        const Result run = Play({"--level", "Level_1", "--replay", file.string(), "--screenshot",
                                 (dir / (name + ".png")).string()});
        EXPECT_EQ(run.status, 0) << run.output;
        return dir / (name + ".png");
    };
    const Picture plain(shot("plain", "wait 0.5\n"));
    const Picture inspected(shot("inspected", "wait 0.5\nkey F1\nwait 0.1\n"));
    ASSERT_TRUE(plain.Loaded() && inspected.Loaded());

    auto yellow = [](const Picture& p) {
        int n = 0;
        for (int y = 0; y < p.Height(); y += 2)
            for (int x = 0; x < p.Width(); ++x) {
                const Rgb c = p.At(x, y);
                n += c.r > 230 && c.g > 190 && c.b < 90;
            }
        return n;
    };
    EXPECT_GT(yellow(inspected), yellow(plain) + 200) << "no outlines of what catches taps";
    // The panel's backing darkens the level under it.
    const Rgb under = plain.At(700, 185), over = inspected.At(700, 185);
    EXPECT_LT(over.r + over.g + over.b, (under.r + under.g + under.b) / 2 + 10);
}

}  // namespace
