// The attic's torn photograph keeps its progress in the player's save: a piece placed and a
// piece found in one run are there in the next, so that the next run can finish the picture
// without finding them again.
#include <fstream>

#include "support/game_run.h"

namespace {

using namespace GameRun;

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

TEST_F(LevelRun, AtticPhotographPiecesOutlastARestart) {
    // First run: piece 1 found in the trunk and placed, piece 2 found in the hat box and
    // left where it lies; the fuse goes to the inventory bar.
    Write(dir / "first.replay",
          "wait 0.5\n"
          "tap @Trunk\n"
          "wait 0.8\n"
          "tap @Fuse\n"
          "wait 0.6\n"
          "drag @Piece1 @Place1 0.6\n"
          "wait 0.5\n"
          "tap @Hatbox\n"
          "wait 1.0\n");
    // Second run: only piece 2 (where it was found) and piece 3 (blown off the beam) are
    // dragged in; the picture can only be whole if piece 1 stayed in place.
    Write(dir / "second.replay",
          "wait 0.5\n"
          "drag @Piece2 @Place2 0.6\n"
          "wait 0.5\n"
          "drag @Slot_0 @FuseBox 0.5\n"
          "wait 2.5\n"
          "tap @Scrap\n"
          "wait 0.6\n"
          "drag @Piece3 @Place3 0.6\n"
          "wait 1.0\n");
    const auto play = [&](const std::string& replay, const std::string& log) {
        return RunGame({"--headless", "--content", Content.string(), "--data-dir",
                        (dir / "data").string(), "--log", (dir / log).string(), "--level",
                        "Level_5", "--replay", (dir / replay).string()});
    };

    const Result first = play("first.replay", "first.txt");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(ReadText(dir / "first.txt").find("Run action [photoDone]"), std::string::npos);

    const Result second = play("second.replay", "second.txt");
    ASSERT_EQ(second.status, 0) << "piece 2 or the fuse did not come back\n" << second.output;
    EXPECT_NE(ReadText(dir / "second.txt").find("Run action [photoDone]"), std::string::npos)
        << "the photograph was not completed: piece 1 was lost\n"
        << ReadText(dir / "second.txt");
}

}  // namespace
