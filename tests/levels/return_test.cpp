// Leaving a level half done and coming back: the walkthrough is played up to a step, the
// player goes Back to the level list, and a second run of the game opens the level again on
// the same save. What the level keeps (its completed-puzzle marks, read by its "init") is
// there, and the rest of the walkthrough, without the steps already done, finishes the level.
#include "support/game_run.h"

namespace {

using namespace GameRun;

struct KeptStep {
    int level;
    const char* until;        // the first command of the walkthrough played after the return
    int skip;                 // how many earlier commands starting so to pass over
    const char* mark;         // a completed-puzzle mark the first part leaves in save.bin
    const char* answer;       // a log line of the return that only the kept state gives
    const char* resume = "";  // what a player does first on the return, where a view closed
};

constexpr const char* kHint = "tap @Help\nwait 0.6\ntap @Close\nwait 0.6\n";

const KeptStep kKept[] = {
    {1, "tap @Key", 0, "Level_1_safe", "Run action [key]"},
    {2, "tap @Packet", 0, "Level_2_plant", "Run action [packet]"},
    {3, "drag @Piece1 @Cell5", 0, "Level_3_valve", "Run action [win]"},
    {4, "tap @Clock", 1, "Level_4_tune", "Run action [clockLamp]"},
    {5, "tap @Scrap", 1, "Level_5_power", "Playing Sounds/pickup"},
    {6, "drag @TrayCell_14", 0, "Level_6_drawer", "Run action [traySolved]",
     "tap @Drawer\nwait 1\n"},
    {7, "down 522.6", 0, "Level_7_wound", "Run action [clock0]"},
    {8, "tap @LedgerOpen", 0, "Level_8_ledger", "Run action [ledgerPage]"},
    {9, "drag @Ship", 0, "Level_9_fog", "level_9.hint_ship", kHint},
    {10, "drag 380 840", 0, "Level_10_dome", "Playing Sounds/chime"},
    {11, "tap @Burner0", 0, "Level_11_stove", "Run action [stoveDone]"},
    {12, "accel 0 1 0", 0, "Level_12_case", "Run action [complete]"},
    {13, "accel 0 1 0", 0, "Level_13_blind", "Playing Sounds/tock", "tap @Window\nwait 0.5\n"},
    {14, "drag @Piece1 @Cell5", 0, "Level_14_funnelOn", "Run action [fill]"},
    {15, "tap @Fountain_7", 0, "Level_15_gate", "Run action [jetsDone]"},
    {16, "tap @Key", 0, "Level_16_case", "Run action [key]"},
    {17, "tap @Button2", 0, "Level_17_band", "Playing Sounds/tock"},
    {18, "drag @Slot_0 @Porthole", 0, "Level_18_flags", "Playing Sounds/whistle"},
    {19, "drag @Token", 0, "Level_19_placed", "Run action [stairDone]"},
    {20, "tap @Key", 0, "Level_20_tapestry", "Run action [key]"},
};

void PrintTo(const KeptStep& step, std::ostream* out) {
    *out << "Level_" << step.level << " from " << step.until;
}

class ReturnKeeps : public LevelRun, public testing::WithParamInterface<KeptStep> {};

TEST_P(ReturnKeeps, WhatIsDoneAndTheRestStillSolves) {
    const KeptStep step = GetParam();
    const std::string level = "Level_" + std::to_string(step.level);
    const std::vector<std::string> commands =
        Commands(ReadText(Content / "Replays" / (level + ".replay")));
    std::size_t at = 0;
    for (int passed = 0; at < commands.size(); ++at) {
        if (commands[at].starts_with(step.until) && passed++ == step.skip) break;
    }
    ASSERT_LT(at, commands.size()) << step.until;
    std::string before, after = std::string("wait 1\n") + step.resume;
    for (std::size_t i = 0; i < commands.size(); ++i)
        (i < at ? before : after) += commands[i] + "\n";
    before += "wait 1.5\ntap @Back\nwait 1.4\n";

    const fs::path data = dir / "data";
    const std::string left = PlayLevel(level, "left", before, data);
    EXPECT_TRUE(Has(left, "Playing Music/Menu")) << "Back did not leave the level\n" << left;
    const std::vector<std::string> marks = Completed(data / "save.bin");
    EXPECT_NE(std::find(marks.begin(), marks.end(), step.mark), marks.end()) << step.mark;
    EXPECT_EQ(std::find(marks.begin(), marks.end(), level), marks.end()) << "solved too early";

    const std::string back = PlayLevel(level, "back", after, data);
    EXPECT_TRUE(Has(back, step.answer)) << back;
    const std::vector<std::string> done = Completed(data / "save.bin");
    EXPECT_NE(std::find(done.begin(), done.end(), level), done.end())
        << "the rest of the walkthrough no longer solves " << level << "\n"
        << back;
}

INSTANTIATE_TEST_SUITE_P(Bundled, ReturnKeeps, testing::ValuesIn(kKept),
                         [](const testing::TestParamInfo<KeptStep>& info) {
                             return "Level_" + std::to_string(info.param.level);
                         });

}  // namespace
