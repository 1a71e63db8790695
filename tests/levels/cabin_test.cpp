// The tilted cabin: the clock counts no hours while its case is locked, counts them from
// the opening on, and the level is marked started so the twelfth hour is celebrated.
#include <algorithm>
#include <fstream>
#include <span>

#include "support/game_run.h"

namespace {

using namespace GameRun;

// The bundled walkthrough up to and including its first line that starts with `last`.
std::string WalkthroughUpTo(const std::string& last) {
    std::string out;
    for (const std::string& line : Lines(ReadText(Content / "Replays" / "Level_12.replay"))) {
        out += line + "\n";
        if (line.rfind(last, 0) == 0) return out;
    }
    ADD_FAILURE() << "no line starting with " << last;
    return out;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(LevelRun, CabinClockCountsOnlyOnceItsCaseIsOpen) {
    // Tipped over for longer than four hours while locked, then opened and tipped for two:
    // the hours before the opening must not count toward the four.
    std::ofstream(dir / "early.replay")
        << "wait 0.5\naccel 0 1 0\nwait 12\naccel 0 -1 0\n" +
               WalkthroughUpTo("drag @Slot_0 @Clock") +
               "wait 1.5\naccel 0 1 0\nwait 5\naccel 0 -1 0\nwait 2\n";
    const Result run = Play({"--level", "Level_12", "--replay", (dir / "early.replay").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_EQ(log.find("Run action [complete]"), std::string::npos) << log;
    const std::vector<std::string> done = Completed(dir / "data" / "save.bin");
    EXPECT_TRUE(Has(done, "Level_12_Started"));
    EXPECT_FALSE(Has(done, "Level_12"));
}

}  // namespace
