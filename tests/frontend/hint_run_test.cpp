// The hint of the first level behind a rewarded video, played headless with each answer of
// the desktop stand-in (--ads): the picture after a granted reward and after a restart, the
// notice when there is no video or the player skips it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

using namespace GameRun;

// Where the first step's hint picture crosses out the painting (canvas pixels, y down).
constexpr int kCrossX = 616, kCrossY = 849;
constexpr Rgb kCross = {224, 80, 60};

class HintRun : public LevelRun {
protected:
    std::vector<std::string> Completed() { return GameRun::Completed(dir / "data" / "save.bin"); }
    // The bundled hint replay, then lines of its own.
    fs::path Replay(const std::string& name, const std::string& more, bool hint = true) {
        fs::path file = dir / name;
        std::ofstream(file) << (hint ? ReadText(Content / "Replays" / "Hint.replay") : "") << more;
        return file;
    }
    Result Run(const std::string& ads, const fs::path& replay, const std::string& shot) {
        return Play({"--level", "Level_1", "--ads", ads, "--replay", replay.string(),
                     "--screenshot", (dir / shot).string()});
    }
};

TEST_F(HintRun, AGrantedVideoShowsThePictureAndItStaysUnlockedAfterARestart) {
    Result run = Run("grant", Replay("grant.replay", ""), "granted.png");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[ads] The video was watched to its end."), std::string::npos);
    EXPECT_EQ(Completed(), std::vector<std::string>{"Ad_1"});
    {
        Picture shot(dir / "granted.png");
        ASSERT_TRUE(shot.Loaded());
        ExpectNear(shot.At(kCrossX, kCrossY), kCross, "the picture after the reward");
    }

    // A new start, no video this time: the hint opens unlocked, without the video button.
    const fs::path open =
        Replay("open.replay", "wait 0.2\ntap @Help\nwait 0.5\ntap @ShowPicture\nwait 0.3\n", false);
    run = Run("none", open, "again.png");
    ASSERT_EQ(run.status, 0) << run.output;
    Picture again(dir / "again.png");
    ASSERT_TRUE(again.Loaded());
    ExpectNear(again.At(kCrossX, kCrossY), kCross, "the picture after a restart");
    run = Run("none", Replay("ask.replay", "tap @ShowAd\n"), "asked.png");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("no active object named 'ShowAd'"), std::string::npos) << run.output;
}

TEST_F(HintRun, NoVideoOrASkippedOneShowsTheNoticeAndUnlocksNothing) {
    for (const char* mode : {"none", "refuse", "error"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(dir / "data");
        // The notice is shown: @NoAd finds it; the picture stays hidden.
        const Result run = Run(mode, Replay("no.replay", "tap @NoAd\n"), "no.png");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(Completed().empty());
        Picture shot(dir / "no.png");
        ASSERT_TRUE(shot.Loaded());
        const Rgb got = shot.At(kCrossX, kCrossY);
        EXPECT_GT(std::abs(got.r - kCross.r) + std::abs(got.b - kCross.b), 40) << "no picture";
    }
}

}  // namespace

namespace {

// Back while the video plays closes the video, not the level under it: no reward, the hint
// panel still open on its notice that the hint stays locked.
TEST_F(HintRun, BackDuringTheVideoClosesTheVideoFirst) {
    const Result run = Run("grant",
                           Replay("back.replay",
                                  "wait 0.2\ntap @Help\nwait 0.5\ntap @ShowPicture\nwait 0.3\n"
                                  "tap @ShowAd\nwait 0.5\n"
                                  "back\nwait 0.2\n"  // too early to skip: nothing moves
                                  "tap @Countdown\nwait 3.2\nback\nwait 0.3\ntap @NoAd\n"
                                  "tap @Close\nwait 0.5\ntap @Help\n",
                                  false),
                           "back.png");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "[ads] The video was closed before its end.")) << run.output;
    EXPECT_TRUE(Completed().empty());
    EXPECT_FALSE(Has(ReadText(dir / "log.txt"), "Loaded Prefab/Level/Level_0"));
}

}  // namespace
