// The clock room's tall clock: its wheel is latched until the clock is wound, and only the
// time of the stopped pocket watch (twenty to five) opens it, to the five minutes.
#include <cmath>
#include <fstream>

#include "support/game_run.h"

namespace {

using namespace GameRun;

// The setting wheel's centre on the canvas (y down) and a radius well clear of its hub.
constexpr double kWheelX = 540, kWheelY = 900, kRadius = 100;

std::string Point(double degrees) {
    const double a = degrees * 3.14159265358979 / 180.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f", kWheelX + kRadius * std::sin(a),
                  kWheelY - kRadius * std::cos(a));
    return text;
}

// A finger turning the wheel clockwise by `degrees` from its top, then letting go.
std::string Turn(double degrees) {
    std::string out = "down " + Point(-10) + "\nmove " + Point(0) + "\n";
    for (double a = 10; a < degrees; a += 10)
        out += "move " + Point(a) + "\n";
    return out + "move " + Point(degrees) + "\nup " + Point(degrees) + "\nwait 0.5\n";
}

// The bundled walkthrough up to and including its first line that starts with `last`.
std::string WalkthroughUpTo(const std::string& last) {
    std::string out;
    for (const std::string& line : Lines(ReadText(Content / "Replays" / "Level_7.replay"))) {
        out += line + "\n";
        if (line.rfind(last, 0) == 0) return out;
    }
    ADD_FAILURE() << "no line starting with " << last;
    return out;
}

TEST_F(LevelRun, ClockRoomWheelIsLatchedUntilTheClockIsWound) {
    // The key taken but not used: the full turn that solves a wound clock does nothing.
    std::ofstream(dir / "latched.replay")
        << WalkthroughUpTo("tap @Key") + "wait 0.8\n" + Turn(420) + "wait 1\n";
    const Result run = Play({"--level", "Level_7", "--replay", (dir / "latched.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_EQ(log.find("Run action [clockRight]"), std::string::npos) << log;
    EXPECT_EQ(log.find("Run action [clock0]"), std::string::npos) << log;
}

TEST_F(LevelRun, ClockRoomOpensOnlyAtTheTimeOfTheWatch) {
    // Wound, the hands set to 4:35 (a turn four hours a revolution), then five minutes on.
    std::ofstream(dir / "near.replay")
        << WalkthroughUpTo("drag @Slot_0 @Face") + "wait 1.5\n" + Turn(412.5) + "wait 1\n";
    const Result near = Play({"--level", "Level_7", "--replay", (dir / "near.replay").string()});
    ASSERT_EQ(near.status, 0) << near.output;
    const std::string nearLog = ReadText(dir / "log.txt");
    EXPECT_EQ(nearLog.find("Run action [clock0]"), std::string::npos) << "4:35 opened the clock\n"
                                                                      << nearLog;

    fs::remove_all(dir / "data");
    std::ofstream(dir / "on.replay") << WalkthroughUpTo("drag @Slot_0 @Face") + "wait 1.5\n" +
                                            Turn(412.5) + Turn(7.5) + "wait 1\n";
    const Result on = Play({"--level", "Level_7", "--replay", (dir / "on.replay").string()});
    ASSERT_EQ(on.status, 0) << on.output;
    EXPECT_NE(ReadText(dir / "log.txt").find("Run action [clock0]"), std::string::npos)
        << "4:40, reached in two turns, did not open the clock\n"
        << ReadText(dir / "log.txt");
}

}  // namespace
