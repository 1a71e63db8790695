// The Museum's mosaic is the clue for its display case, so a player who leaves the level
// half way must find the pieces where they left them: placed ones in the frame, a found
// one where it was found. Two runs share one data directory, as a restart of the game does.
#include "support/game_run.h"

namespace {

using namespace GameRun;

class MuseumRestart : public LevelRun {
protected:
    // Plays `input` in Level_16 on the shared save and returns the log.
    std::string Play(const std::string& name, const std::string& input) {
        return PlayLevel("Level_16", name, input, dir / "data");
    }
};

TEST_F(MuseumRestart, PlacedAndFoundPiecesComeBackAndFinishTheMosaic) {
    // One piece placed, one found and left lying by the amphora.
    const std::string first = Play("first",
                                   "wait 0.5\n"
                                   "tap @Bust\nwait 0.8\n"
                                   "drag @Piece0 @Place0 0.6\nwait 0.5\n"
                                   "tap @Amphora\nwait 0.8\n");
    EXPECT_EQ(first.find("Run action [mosaicDone]"), std::string::npos) << first;

    // After the restart only the last piece is found; the lying one is dragged from where it
    // was found. Had either been lost, the mosaic would not complete.
    const std::string second = Play("second",
                                    "wait 0.5\n"
                                    "tap @Shards\nwait 0.8\n"
                                    "drag @Piece2 @Place2 0.6\nwait 0.5\n"
                                    "drag @Piece1 @Place1 0.6\nwait 1.0\n");
    EXPECT_NE(second.find("Run action [mosaicDone]"), std::string::npos) << second;
}

}  // namespace
