// Leaving a level half done and coming back: the walkthrough is played up to a step, the
// player goes Back to the level list, and a second run of the game opens the level again on
// the same save. What the level keeps (its completed-puzzle marks, read by its "init") is
// there, and the rest of the walkthrough, without the steps already done, finishes the level.
#include "support/game_run.h"

namespace {

using namespace GameRun;

struct KeptStep {
    int level;
    const char* until;   // the first command of the walkthrough played after the return
    int skip;            // how many earlier commands starting so to pass over
    const char* mark;    // a completed-puzzle mark the first part leaves in save.bin
    const char* answer;  // a log line of the return that only the kept state gives
};

const KeptStep kKept[] = {
    {2, "tap @Packet", 0, "Level_2_plant", "Run action [packet]"},
    {3, "drag @Piece1 @Cell5", 0, "Level_3_valve", "Run action [win]"},
    {4, "tap @Clock", 1, "Level_4_tune", "Run action [clockLamp]"},
    {5, "tap @Scrap", 1, "Level_5_power", "Playing Sounds/pickup"},
    {7, "down 522.6", 0, "Level_7_wound", "Run action [clock0]"},
    {8, "tap @LedgerOpen", 0, "Level_8_ledger", "Run action [ledgerPage]"},
};

// The walkthrough's commands without comments and blank lines.
std::vector<std::string> Commands(const std::string& replay) {
    std::vector<std::string> out;
    for (std::string line : Lines(replay)) {
        line = line.substr(0, line.find('#'));
        const auto end = line.find_last_not_of(" \t\r");
        if (end == std::string::npos) continue;
        out.push_back(line.substr(0, end + 1));
    }
    return out;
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
    std::string before, after = "wait 1\n";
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
