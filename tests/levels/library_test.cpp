// The library's tray of sliding blocks is a close-up the player may leave at any time: the
// blocks stay where they were pushed, and the drawer opens the same tray again.
#include <fstream>

#include "support/game_run.h"

namespace {

using namespace GameRun;

// The bundled walkthrough up to and including its first line that starts with `last`.
std::string WalkthroughUpTo(const std::string& last) {
    std::string out;
    for (const std::string& line : Lines(ReadText(Content / "Replays" / "Level_6.replay"))) {
        out += line + "\n";
        if (line.rfind(last, 0) == 0) return out;
    }
    ADD_FAILURE() << "no line starting with " << last;
    return out;
}

TEST_F(LevelRun, LibraryTrayKeepsItsBlocksWhenLeftAndOpenedAgain) {
    // Two blocks pushed, the close-up left by a tap beside the tray, the drawer tapped
    // again, and only the rest of the moves made: the red book gets out only if the first
    // two blocks stayed where they were pushed.
    std::ofstream(dir / "tray.replay") << WalkthroughUpTo("drag @Slot_0 @Drawer") +
                                              "wait 1.2\n"
                                              "drag @TrayCell_14 @TrayCell_13 0.4\n"
                                              "wait 0.3\n"
                                              "drag @TrayCell_7 @TrayCell_11 0.4\n"
                                              "wait 0.3\n"
                                              "tap 540 1800\n"
                                              "wait 0.5\n"
                                              "tap @Drawer\n"
                                              "wait 0.5\n"
                                              "drag @TrayCell_12 @TrayCell_8 0.4\n"
                                              "wait 0.3\n"
                                              "drag @TrayCell_13 @TrayCell_12 0.4\n"
                                              "wait 0.3\n"
                                              "drag @TrayCell_6 @TrayCell_10 0.4\n"
                                              "wait 0.3\n"
                                              "drag @TrayCell_4 @TrayCell_6 0.7\n"
                                              "wait 3\n";
    const Result run = Play({"--level", "Level_6", "--replay", (dir / "tray.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    const auto closed = log.find("Run action [closeTray]");
    ASSERT_NE(closed, std::string::npos) << "the tap beside the tray did not leave it\n" << log;
    EXPECT_NE(log.find("Run action [drawer]", closed), std::string::npos) << log;
    EXPECT_NE(log.find("Run action [traySolved]", closed), std::string::npos)
        << "the red book did not get out after the tray was opened again\n"
        << log;
}

}  // namespace
