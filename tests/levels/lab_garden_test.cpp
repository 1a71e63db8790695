// The laboratory takes its funnel before or after the tubes are joined, and the garden's
// fountains stay behind the locked gate until the maze has given up its key.
#include <fstream>

#include "support/game_run.h"

namespace {

using namespace GameRun;

TEST_F(LevelRun, LabFillsWhenTheFunnelComesAfterTheTubesAreJoined) {
    // The tubes first: the liquid spills over the bare neck and nothing is poured. The
    // funnel dragged on afterwards must fill the beaker and start the bubbles all the same.
    const std::string replay =
        "wait 0.8\n"
        "tap @Drawer\nwait 0.7\ntap @Funnel\nwait 0.6\n"
        "drag @Piece1 @Cell2 0.5\nwait 0.4\n"
        "drag @Piece0 @Cell5 0.5\nwait 1.0\n"
        "drag @Slot_0 @Beaker 0.5\n"
        // From here on as the walkthrough: four rounds repeated on the valves.
        "wait 3.6\ntap @Tap1\n"
        "wait 3.0\ntap @Tap1\nwait 0.25\ntap @Tap2\n"
        "wait 3.8\ntap @Tap1\nwait 0.25\ntap @Tap2\nwait 0.25\ntap @Tap0\n"
        "wait 4.6\ntap @Tap1\nwait 0.25\ntap @Tap2\nwait 0.25\ntap @Tap0\nwait 0.25\ntap @Tap2\n"
        "wait 1.0\n";
    std::ofstream(dir / "run.replay") << replay;
    const Result run = Play({"--level", "Level_14", "--replay", (dir / "run.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    const auto joined = log.find("Run action [pipesDone]");
    const auto filled = log.find("Run action [fill]");
    ASSERT_NE(joined, std::string::npos) << log;
    ASSERT_NE(filled, std::string::npos) << "the funnel came after the tubes: no fill\n" << log;
    EXPECT_LT(joined, filled) << "the beaker filled before its funnel was on";
    EXPECT_TRUE(Has(log, "Run action [seqDone]")) << log;
    EXPECT_NE(ReadText(dir / "data" / "save.bin").find("Level_14"), std::string::npos);
}

TEST_F(LevelRun, GardenFountainsCannotBeTappedThroughTheLockedGate) {
    // The whole right path tapped while the gate is shut: every tap belongs to the gate.
    std::string replay = "wait 0.8\n";
    for (const char* f : {"Fountain_3", "Fountain_4", "Fountain_5", "Fountain_2"})
        replay += std::string("tap @") + f + "\nwait 0.8\n";
    std::ofstream(dir / "run.replay") << replay;
    const Result run = Play({"--level", "Level_15", "--replay", (dir / "run.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_FALSE(Has(log, "Run action [jetsDone]")) << log;
    EXPECT_FALSE(Has(log, "Run action [jetWrong]")) << log;
    size_t gateTaps = 0;
    for (auto at = log.find("Run action [gate]"); at != std::string::npos;
         at = log.find("Run action [gate]", at + 1))
        ++gateTaps;
    EXPECT_EQ(gateTaps, 4u) << log;
    EXPECT_EQ(ReadText(dir / "data" / "save.bin").find("Level_15"), std::string::npos);
}

}  // namespace
