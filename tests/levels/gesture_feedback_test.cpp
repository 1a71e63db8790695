// Gestures that used to go nowhere in silence answer now: a token dragged on past the end of
// its steps shakes with the "locked" sound (Level 9's ship at the channel posts, Level 19's
// token on the top stair), and a fountain that cannot come next says where to go on.
#include "support/game_run.h"

namespace {

using namespace GameRun;

using GestureFeedback = LevelRun;

TEST_F(GestureFeedback, ATokenDraggedPastItsLastStepShakesWithASound) {
    struct Case {
        int level;
        const char* until;  // the first drag of the token
        const char* drag;   // on past the first step's end
    };
    const Case cases[] = {
        {9, "drag @Ship", "drag @Ship 60 1160 0.4"},
        {19, "drag @Token", "drag @Token 60 770 0.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string level = "Level_" + std::to_string(c.level);
        const std::string before = WalkthroughUntil(c.level, c.until) + "wait 0.5\n";
        const std::string plain = PlayLevel(level, "plain" + level, before);
        const std::string refused =
            PlayLevel(level, "refused" + level, before + c.drag + "\nwait 0.5\n");
        EXPECT_EQ(Count(refused, "Playing Sounds/locked"),
                  Count(plain, "Playing Sounds/locked") + 1)
            << refused;
    }
}

TEST_F(GestureFeedback, AFountainThatCannotComeNextSaysWhereToGoOn) {
    const std::string log =
        PlayLevel("Level_15", "fountain",
                  WalkthroughUntil(15, "tap @Fountain_") +
                      "wait 0.5\ntap @Fountain_6\nwait 0.3\ntap @JetsStart\nwait 0.5\n");
    EXPECT_TRUE(Has(log, "Run action [jetRefused]")) << log;
}

}  // namespace
