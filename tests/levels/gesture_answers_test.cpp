// Every level, tapped at a point of its walkthrough on something that looks touchable but
// does not move the room on: a prop of its picture, an object already used, a piece that is
// there to be dragged; and drags that are refused. Each answers with a sound (and where it
// says why, a line of text, whose group is named): the gesture adds its answer to the log of
// the same run without it.
#include "support/game_run.h"

namespace {

using namespace GameRun;

struct Answer {
    int level;
    const char* until;   // the tap comes before the walkthrough's first command starting so
    const char* tap;     // the tap (or drag), by name or at a point of the canvas
    const char* answer;  // the log line it adds
};

const Answer kAnswers[] = {
    {1, "tap @Lamp", "tap @Painting", "Playing Sounds/click"},  // moved aside
    {1, "tap @Door", "tap 550 950", "Run action [bookcase]"},   // the vase on the bookcase
    {1, "drag @Slot_0", "drag @Slot_0 540 1400 0.5", "Playing Sounds/locked"},  // on the floor
    {2, "tap @WateringCan", "tap @Vine", "Playing Sounds/click"},
    {3, "tap @Boiler", "tap @Crate1", "Playing Sounds/slide"},
    {3, "tap @ValveWheel", "tap @Hatch", "Playing Sounds/click"},
    {3, "drag @Piece1 @Cell5", "drag @Piece1 @Cell0 0.5", "Playing Sounds/locked"},  // bolted
    {4, "tap @WindKey", "tap @Sheets", "Playing Sounds/slide"},
    {5, "drag @Piece1", "tap @Piece1", "Playing Sounds/slide"},
    {6, "tap @Drawer", "tap 580 1230", "Playing Sounds/flutter"},  // the open book on the desk
    {6, "tap @Drawer", "tap @RedBooks", "Playing Sounds/slide"},
    {6, "drag @ShelfCell_0", "drag @ShelfCell_3 @ShelfCell_0 0.4", "Playing Sounds/locked"},
    {7, "tap @Face", "tap 190 1380", "Run action [sideDrawer]"},
    {8, "tap @Ledger", "tap @Box4", "Playing Sounds/click"},
    {9, "tap @Light_6", "tap @Locker", "Playing Sounds/click"},
    {9, "tap @Lantern", "tap 760 1432", "Playing Sounds/flutter"},  // the keeper's log
    {10, "tap @Case", "tap @Telescope", "Playing Sounds/locked"},
    {11, "tap @Cupboard", "tap 500 850", "Playing Sounds/clank"},  // the pans
    {11, "tap @Cupboard", "tap @Jar0", "Playing Sounds/slide"},
    {12, "tap @Hatch", "tap @Bunk", "Playing Sounds/creak"},
    {13, "tap @Window", "tap 220 1650", "Run action [newspaper]"},
    {13, "tap @Window", "tap 890 1605", "Run action [bag]"},
    {14, "tap @Flask", "tap 710 1520", "Playing Sounds/flutter"},      // the note on the bench
    {14, "drag @Piece1 @Cell5", "tap @Beaker", "Playing Sounds/pop"},  // funnel on, no path
    {15, "tap @Gate", "tap @HedgeLow", "Playing Sounds/slide"},
    {15, "tap @Fountain_7", "tap @Gate", "Playing Sounds/click"},  // open
    {15, "tap @Gate", "tap 940 450", "Playing Sounds/flutter"},    // a bush
    {16, "tap @Bust", "tap @Handle", "Playing Sounds/locked"},
    {17, "tap @Door", "tap @BlockRed", "Playing Sounds/slide"},
    {17, "tap @Door", "tap 760 1610", "Playing Sounds/pop"},  // a candy jar
    {18, "tap @Chest", "tap 160 1120", "Run action [deskDrawers]"},
    {18, "tap @SignalCard", "tap @Chronometer", "Playing Sounds/tock"},  // the chest is open
    {19, "tap @Slab", "tap 715 780", "Run action [landing]"},            // a step, before the token
    {19, "drag @Token", "tap @Token", "Run action [tokenTap]"},
    {20, "tap @Door", "tap 540 430", "Playing Sounds/flutter"},  // a banner
    {20, "tap @Key", "tap @Tapestry", "Playing Sounds/click"},   // moved aside
};

void PrintTo(const Answer& a, std::ostream* out) {
    *out << "Level_" << a.level << ": " << a.tap << " before " << a.until;
}

class GestureAnswers : public LevelRun, public testing::WithParamInterface<Answer> {};

TEST_P(GestureAnswers, ATapOnWhatLooksTouchableAnswers) {
    const Answer a = GetParam();
    const std::string level = "Level_" + std::to_string(a.level);
    // Earlier lines and sounds have ended before the tap.
    const std::string before = WalkthroughUntil(a.level, a.until) + "wait 2.5\n";
    const std::string plain = PlayLevel(level, "plain", before + "wait 1\n");
    const std::string tapped = PlayLevel(level, "tapped", before + a.tap + "\nwait 1\n");
    EXPECT_EQ(Count(tapped, a.answer), Count(plain, a.answer) + 1) << tapped;
}

INSTANTIATE_TEST_SUITE_P(Bundled, GestureAnswers, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<Answer>& info) {
                             return "Level_" + std::to_string(info.param.level) + "_" +
                                    std::to_string(info.index);
                         });

}  // namespace
