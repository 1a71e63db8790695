// The greenhouse and the workshop as a player meets them: nothing is solved by waiting, and
// the wrong tries a player makes on the way are answered and leave the room solvable.
#include "support/game_run.h"

namespace {

using namespace GameRun;

// The groups the level's script ran, in order, from the log.
std::vector<std::string> Groups(const std::string& log) {
    std::vector<std::string> groups;
    for (const std::string& line : Lines(log)) {
        if (line.starts_with("[script] Run action [")) groups.push_back(line.substr(21));
    }
    return groups;
}

TEST_F(LevelRun, RoomsAreNotSolvedByWaiting) {
    // A pipe board authored already joined, or a bed already in bloom, would end the level
    // as it opens.
    for (const std::string level : {"Level_2", "Level_3"}) {
        fs::remove_all(dir / "data");
        fs::remove(dir / "log.txt");
        const Result run = Play({"--level", level, "--seconds", "6"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(Completed(dir / "data" / "save.bin").empty()) << level;
        const std::vector<std::string> groups = Groups(ReadText(dir / "log.txt"));
        for (const char* done : {"pipesDone]", "bedDone]", "win]"})
            EXPECT_EQ(std::count(groups.begin(), groups.end(), done), 0)
                << level << " ran " << done;
    }
}

TEST_F(LevelRun, WorkshopAnswersWrongTriesAndStaysSolvable) {
    // Pieces dropped before the parts box opens stay in it; a piece in the wrong socket is
    // lifted back; the valve is refused as a tap; the last piece then joins the line and the
    // level is won even though the valve came first.
    const fs::path replay = dir / "tries.replay";
    std::ofstream(replay) << "wait 0.8\n"
                             "drag @Hatch @Cell3 0.4\n"  // the lid does not move
                             "wait 0.4\n"
                             "tap @Cell9\n"  // an empty socket
                             "wait 0.4\n"
                             "drag @Crate1 150 1060 0.4\n"
                             "wait 0.3\n"
                             "drag @Crate3 980 1060 0.4\n"
                             "wait 1.2\n"
                             "drag @Piece0 @Cell9 0.4\n"  // the straight piece, wrong socket
                             "wait 0.4\n"
                             "tap @Cell9\n"  // back into the box
                             "wait 0.8\n"
                             "drag @Piece0 @Cell3 0.4\n"
                             "wait 0.4\n"
                             "drag @Piece1 @Cell9 0.4\n"
                             "wait 0.4\n"
                             "drag @Piece2 @Cell5 0.4\n"  // joined, but no valve yet
                             "wait 0.6\n"
                             "tap @Drawer\n"
                             "wait 0.7\n"
                             "tap @ValveWheel\n"
                             "wait 0.6\n"
                             "drag @Slot_0 @Boiler 0.4\n"
                             "wait 5\n";
    const Result run = Play({"--level", "Level_3", "--replay", replay.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> groups = Groups(ReadText(dir / "log.txt"));
    const auto at = [&](const std::string& group) {
        return std::find(groups.begin(), groups.end(), group) - groups.begin();
    };
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "lift9]"), 2);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "pipesDone]"), 1);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "win]"), 1);
    EXPECT_LT(at("cratesDone]"), at("pipeDropped]"));
    EXPECT_LT(at("pipesDone]"), at("wheel]"));
    // A group is logged when it has run, so the win it ran comes just before the boiler.
    EXPECT_EQ(at("win]") + 1, at("boiler]"));
    const std::vector<std::string> done = Completed(dir / "data" / "save.bin");
    EXPECT_NE(std::find(done.begin(), done.end(), "Level_3"), done.end());
}

}  // namespace
