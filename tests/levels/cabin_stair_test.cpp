// The ship's cabin and the tower stair each chain two puzzles: the cabin's spyglass sights
// land only once the flags fly in the card's order, and the chest opens only at the logbook's
// hour; the stair's token climbs only in the carved order.
#include <cmath>

#include "support/game_run.h"

namespace {

using namespace GameRun;

// Turns the chronometer's crown clockwise from just left of its top by `degrees`; four hours
// a turn, so 232 (a little is lost as the crown takes hold) lets go at half past two.
std::string TurnCrown(int degrees) {
    std::vector<int> angles;
    for (int a = -5; a < degrees; a += 5)
        angles.push_back(a);
    angles.push_back(degrees);
    std::string replay;
    for (size_t i = 0; i < angles.size(); ++i) {
        const double t = angles[i] * M_PI / 180;
        replay += (i == 0 ? "down " : "move ") + std::to_string(290 + 80 * std::sin(t)) + " " +
                  std::to_string(1370 - 80 * std::cos(t)) + "\n";
    }
    const double t = degrees * M_PI / 180;
    return replay + "up " + std::to_string(290 + 80 * std::sin(t)) + " " +
           std::to_string(1370 - 80 * std::cos(t)) + "\nwait 2.5\n";
}

struct Case {
    const char* name;
    std::string replay;
    std::vector<std::string> present, absent;
};

std::string Replay(const Case& c) {
    return "wait 0.5\n" + c.replay + "wait 5\n";
}

void ExpectLines(const Case& c, const std::string& text) {
    for (const std::string& line : c.present)
        EXPECT_TRUE(Has(text, line)) << c.name << ": " << line;
    for (const std::string& line : c.absent)
        EXPECT_FALSE(Has(text, line)) << c.name << ": " << line;
}

TEST_F(LevelRun, ShipsCabinChestNeedsTheLoggedHourAndTheSpyglassNeedsTheSignal) {
    const std::string open = TurnCrown(232) + "tap @Spyglass\nwait 0.8\n";
    const std::string glass = "drag @Slot_0 @Porthole 0.5\nwait 1.0\n";
    const Case cases[] = {
        {"wrong_hour", TurnCrown(190), {}, {"Run action [chrono0]"}},
        // Spyglass first: the ship on the horizon cannot see an unflagged cabin.
        {"glass_before_flags",
         open + glass,
         {"Run action [chrono0]", "Run action [porthole]"},
         {"Run action [flagsDone]", "Loaded Prefab/Level/Level_19"}},
        {"one_flag_moved",
         open + "drag @FlagRed 150 830 0.5\nwait 0.6\n" + glass,
         {"Run action [flagDrop]"},
         {"Run action [flagsDone]", "Loaded Prefab/Level/Level_19"}},
        {"signal_then_glass",
         open + "drag @FlagRed 150 830 0.5\nwait 0.6\ndrag @FlagBlue 1000 830 0.5\nwait 2\n" +
             glass,
         {"Run action [flagsDone]", "Loaded Prefab/Level/Level_19"},
         {}},
    };
    for (const Case& c : cases)
        ExpectLines(c, PlayLevel("Level_18", c.name, Replay(c)));
}

// The flags are hidden until the chest opens but known to the level from its start, so the
// signal, once up, holds them still.
TEST_F(LevelRun, ShipsCabinFlagsStayPutOnceTheSignalFlies) {
    const std::string signal = TurnCrown(232) +
                               "drag @FlagRed 150 830 0.5\nwait 0.6\n"
                               "drag @FlagBlue 1000 830 0.5\nwait 2\n";
    const std::string log =
        PlayLevel("Level_18", "flags_after_signal",
                  "wait 0.5\n" + signal + "drag @FlagRed 1000 830 0.5\nwait 1\n");
    EXPECT_TRUE(Has(log, "Run action [flagsDone]"));
    EXPECT_EQ(Count(log, "Run action [flagDrop]"), 2) << "a flag moved after the signal";
}

TEST_F(LevelRun, TowerStairTokenClimbsOnlyInTheCarvedOrder) {
    const std::string token =
        "wait 0.5\ntap @Tile_3\nwait 0.6\ntap @Tile_4\nwait 0.6\ntap @Tile_5\nwait 0.6\n"
        "tap @Tile_2\nwait 3\ntap @TokenItem\nwait 0.8\ndrag @Slot_0 @Landing 0.5\nwait 1\n";
    auto climb = [](const std::vector<int>& cells) {
        const int xs[] = {190, 365, 540, 715, 890};
        std::string replay;
        for (int c : cells)
            replay += "drag @Token " + std::to_string(xs[c]) + " 770 0.3\nwait 0.6\n";
        return replay;
    };
    const Case cases[] = {
        // The landing without the token only shows its hollow.
        {"no_token",
         "tap @Landing\nwait 1\n",
         {"Run action [landing]"},
         {"Run action [stairDone]"}},
        {"straight_up",
         token + climb({1, 2, 3, 4}),
         {"Run action [stepWrong]"},
         {"Run action [stairDone]"}},
        {"carved_order",
         token + climb({1, 2, 3, 2, 3, 4}),
         {"Run action [stairDone]"},
         {"Run action [stepWrong]"}},
    };
    for (const Case& c : cases)
        ExpectLines(c, PlayLevel("Level_19", c.name, Replay(c)));
}

}  // namespace
